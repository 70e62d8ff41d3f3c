// The Verify workflow: eleven attempts, first match wins, verdict in colour and status text.
#include "workflows/verify.h"

#include "ui/widget_ops.h"
#include "workflows/file_digest.h"
#include "workflows/generate.h"

namespace {

// Set by VerifyWith when an attempt matched; cleared by OnCheck before the first attempt.
bool MatchFound = false;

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
    const std::u16string path = GetWidgetText(StringCreateFile);
    const std::u16string digest = DigestOfFile(path, algorithm, bits);
    const std::u16string expected = TrimChecksumText(GetWidgetText(StringExpected));
    if (!ChecksumTextMatches(expected, digest))
        return;
    ShowVerifyResult(u"OK - " + name + u" Match", VERIFY_COLOR_MATCH);
    SetStatusText(name + u" Match");
    MatchFound = true;
}

void OnCheck() {
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    const std::u16string path = GetWidgetText(StringCreateFile);
    if (path.empty()) {
        ShowMessageBox(u"No file", u"Select a file to check");
        return;
    }
    MatchFound = false;
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        if (MatchFound)
            break;
        VerifyWith(WidenAscii(attempt.name), attempt.algorithm, attempt.bits);
    }
    if (!MatchFound) {
        ShowVerifyResult(u"This checksum does not match for " + path, VERIFY_COLOR_MISMATCH);
    }
}

void OnBrowseCheckFile() {
    SetStatusText(std::u16string());
    const std::u16string path = AskOpenFileName();
    if (path.empty())
        return;
    // Check verifies the file of StringCreateFile; putting the choice there too makes Check act
    // on the file the user just picked, as it does after a drop. The verdict shown was about the
    // previous file, so it goes; the expected text stays, as users often paste it first.
    SetWidgetText(StringCheckFile, path);
    SetWidgetText(StringCreateFile, path);
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    OnGenerate();
}
