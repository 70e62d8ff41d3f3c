// The Verify workflow: eleven attempts, first match wins, verdict in colour and status text.
#include "workflows/verify.h"

#include "ui/widget_ops.h"
#include "workflows/checksum_line.h"
#include "workflows/file_digest.h"
#include "workflows/file_fields.h"
#include "workflows/generate.h"
#include "workflows/verify_notes.h"

namespace {

// Set by VerifyWith when an attempt matched; cleared by OnCheck before the first attempt.
bool MatchFound = false;
// Set by VerifyWith when it could make a digest of the file; cleared with MatchFound.
bool DigestMade = false;

bool IsEdgeSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

char16_t FoldHexLetter(char16_t c) {
    return (c >= u'A' && c <= u'F') ? char16_t(c - u'A' + u'a') : c;
}

} // namespace

std::u16string TrimChecksumText(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsEdgeSpace(text[begin]))
        ++begin;
    while (end > begin && IsEdgeSpace(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

bool ChecksumTextMatches(std::u16string_view expected, std::u16string_view digest) {
    if (digest.empty() || expected.size() != digest.size())
        return false;
    // Digests are lower case; a checksum published in capitals is the same checksum. Only the
    // letters a hexadecimal digest can hold are folded, so nothing else compares equal by accident.
    for (std::size_t i = 0; i < digest.size(); ++i) {
        if (FoldHexLetter(expected[i]) != digest[i])
            return false;
    }
    return true;
}

void ShowVerifyResult(const std::u16string& text, Colour colour) {
    SetWidgetText(TextVerifyResult, text);
    SetWidgetBackground(TextVerifyResult, colour);
    SetStatusText(text);
}

void VerifyWith(const std::u16string& name, DigestAlgorithm algorithm, int32_t bits) {
    const std::u16string digest =
        DigestOfNamedFile(GetWidgetPath(StringCheckFile), algorithm, bits);
    if (!digest.empty())
        DigestMade = true;
    const std::u16string expected = ChecksumToCompare(GetWidgetText(StringExpected));
    if (!ChecksumTextMatches(expected, digest))
        return;
    ShowVerifyResult(u"OK - " + name + u" Match", VERIFY_COLOR_MATCH);
    SetStatusText(name + u" Match");
    MatchFound = true;
}

void OnCheck() {
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    // The file shown on this tab; the Create tab's field shows the same one.
    const std::u16string path = GetWidgetText(StringCheckFile);
    if (path.empty()) {
        ShowMessageBox(u"No file", u"Select a file to check");
        return;
    }
    MatchFound = false;
    DigestMade = false;
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        if (MatchFound)
            break;
        VerifyWith(WidenAscii(attempt.name), attempt.algorithm, attempt.bits);
    }
    if (!MatchFound) {
        ShowVerifyResult(u"This checksum does not match for " + path, VERIFY_COLOR_MISMATCH);
    }
    SetStatusText(GetStatusText() + VerifyStatusNotes(GetWidgetText(StringExpected), path,
                                                      MatchFound, DigestMade));
}

void OnExpectedChanged() {
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
}

void OnBrowseCheckFile() {
    SetStatusText(std::u16string());
    std::filesystem::path native;
    const std::u16string path = AskOpenFileName(&native);
    if (path.empty())
        return;
    // The choice becomes the file of both tabs, so Generate and Check act on it, as after a drop.
    // The verdict shown was about the previous file, so it goes; the expected text stays, as
    // users often paste it first.
    ShowFilePath(path, native);
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    OnGenerate();
}
