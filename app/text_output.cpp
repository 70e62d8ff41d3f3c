/*
 * Sends window-less output through a writer a front end registers when that writer takes it;
 * otherwise the raw UTF-8 bytes go to the stream.
 */
#include "app/text_output.h"

namespace {

StreamWriter g_writer = nullptr;

} // namespace

void SetStreamWriter(StreamWriter writer) {
    g_writer = writer;
}

bool WrittenByFrontEnd(std::FILE* stream, std::string_view utf8) {
    return g_writer != nullptr && g_writer(stream, utf8);
}

void WriteText(std::FILE* stream, std::string_view utf8) {
    if (!WrittenByFrontEnd(stream, utf8)) {
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
    }
}
