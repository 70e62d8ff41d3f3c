/*
 * Sets the Check tab's verdict label and the status text together; an attempt that matches shows
 * its verdict through it, in the match colour.
 */
#include "workflows/verdict.h"

#include "workflows/checksum_text.h"

void ShowVerifyResult(const std::u16string& text, Colour colour) {
    SetWidgetText(TextVerifyResult, text);
    SetWidgetBackground(TextVerifyResult, colour);
    SetStatusText(text);
}

bool VerifyWith(const std::u16string& name, std::u16string_view expected,
                std::u16string_view digest) {
    if (!ChecksumTextMatches(expected, digest))
        return false;
    ShowVerifyResult(u"OK - " + name + u" Match", VERIFY_COLOR_MATCH);
    // The status then reads only the name and "Match", without the "OK - " that the label keeps.
    SetStatusText(name + u" Match");
    return true;
}
