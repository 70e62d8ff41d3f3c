/*
 * Holds one FrontEnd, which InstallFrontEnd replaces whole.
 */
#include "app/front_end.h"

namespace {

FrontEnd g_front_end;

} // namespace

void InstallFrontEnd(const FrontEnd& front_end) {
    g_front_end = front_end;
}

const FrontEnd& InstalledFrontEnd() {
    return g_front_end;
}
