// The Verify workflow: the attempts that can match, first match wins, verdict in colour and
// status text.
#include "workflows/verify.h"

#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/file_digest.h"
#include "workflows/generate.h"

namespace {

bool IsEdgeSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

char16_t FoldHexLetter(char16_t c) {
    return (c >= u'A' && c <= u'F') ? char16_t(c - u'A' + u'a') : c;
}

bool IsHexadecimal(std::u16string_view text) {
    for (const char16_t c : text) {
        const char16_t folded = FoldHexLetter(c);
        if (!((folded >= u'0' && folded <= u'9') || (folded >= u'a' && folded <= u'f')))
            return false;
    }
    return true;
}

// Length of the digest text (two hexadecimal digits per byte) of an attempt.
std::size_t DigestTextLength(DigestAlgorithm algorithm, int32_t bits) {
    switch (algorithm) {
    case DIGEST_CRC32:
        return 8;
    case DIGEST_MD5:
        return 32;
    case DIGEST_SHA1:
        return 40;
    case DIGEST_SHA2:
    case DIGEST_SHA3:
        return std::size_t(bits == 0 ? 256 : bits) / 4;
    }
    return 0;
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

std::vector<VerifyAttempt> AttemptsOfTextLength(std::size_t length) {
    std::vector<VerifyAttempt> attempts;
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        if (DigestTextLength(attempt.algorithm, attempt.bits) == length)
            attempts.push_back(attempt);
    }
    return attempts;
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

bool VerifyWith(const std::u16string& name, std::u16string_view expected,
                std::u16string_view digest) {
    if (!ChecksumTextMatches(expected, digest))
        return false;
    ShowVerifyResult(u"OK - " + name + u" Match", VERIFY_COLOR_MATCH);
    SetStatusText(name + u" Match");
    return true;
}

void OnCheck() {
    // The latest request wins over a pass still running.
    CancelChecksumJob();
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    const std::u16string path = GetWidgetText(StringCreateFile);
    if (path.empty()) {
        ShowMessageBox(u"No file", u"Select a file to check");
        return;
    }
    const std::u16string noMatch = u"This checksum does not match for " + path;
    const std::u16string expected = TrimChecksumText(GetWidgetText(StringExpected));
    // A digest text is lowercase hexadecimal of its algorithm's fixed length, so only the
    // attempts of the expected text's length can match it, and a text of no such length or with
    // other characters matches none: its verdict needs no read of the file.
    std::vector<VerifyAttempt> attempts;
    if (IsHexadecimal(expected))
        attempts = AttemptsOfTextLength(expected.size());
    if (attempts.empty()) {
        ShowVerifyResult(noMatch, VERIFY_COLOR_MISMATCH);
        return;
    }
    std::vector<DigestRequest> requests;
    for (const VerifyAttempt& attempt : attempts)
        requests.push_back({attempt.algorithm, attempt.bits});
    StartChecksumJob(
        FileOfPathText(path), std::move(requests), u"Checking",
        [attempts, expected, noMatch](const DigestMultiResult& result) {
            for (std::size_t i = 0; i < attempts.size() && i < result.digests.size(); ++i) {
                if (VerifyWith(WidenAscii(attempts[i].name), expected,
                               WidenAscii(result.digests[i])))
                    return;
            }
            ShowVerifyResult(noMatch, VERIFY_COLOR_MISMATCH);
            if (FileWasUnreadable(result)) {
                const std::u16string reason = UnreadableReason(result);
                SetStatusText(noMatch + u" (cannot read it" +
                              (reason.empty() ? std::u16string() : u": " + reason) + u")");
            }
        });
}

void OnBrowseCheckFile() {
    SetStatusText(std::u16string());
    // Asking for another file is a new request: the running pass is not waited for.
    CancelChecksumJob();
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
