// The Verify workflow: the attempts that can match, first match wins, verdict in colour and
// status text.
#include "workflows/verify.h"

#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/checksum_line.h"
#include "workflows/checksum_text.h"
#include "workflows/file_digest.h"
#include "workflows/file_fields.h"
#include "workflows/generate.h"
#include "workflows/verdict.h"
#include "workflows/verify_attempts.h"
#include "workflows/verify_notes.h"

void OnCheck() {
    // The latest request wins over a pass still running.
    CancelChecksumJob();
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    // The file shown on this tab; the Create tab's field shows the same one.
    const ShownFile file = CurrentFile();
    const std::u16string& path = file.text;
    if (path.empty()) {
        ShowMessageBox(u"No file", u"Select a file to check");
        return;
    }
    const std::u16string noMatch = u"This checksum does not match for " + path;
    const std::u16string given = GetWidgetText(StringExpected);
    const std::u16string expected = ChecksumToCompare(given);
    // A digest text is hexadecimal of its algorithm's fixed length, so only the attempts of the
    // checksum's length can match it, and a text of no such length or with other characters
    // matches none: its verdict needs no read of the file.
    const std::vector<VerifyAttempt> ofItsLength = AttemptsOfLength(expected.size());
    const std::vector<VerifyAttempt> attempts =
        IsHexadecimalText(expected) ? ofItsLength : std::vector<VerifyAttempt>();
    if (attempts.empty()) {
        ShowVerifyResult(noMatch, VERIFY_COLOR_MISMATCH);
        // A text of a digest's length was still compared as that digest, and is said to be.
        SetStatusText(GetStatusText() +
                      VerifyStatusNotes(given, path, false, !ofItsLength.empty()));
        return;
    }
    std::vector<DigestRequest> requests;
    for (const VerifyAttempt& attempt : attempts)
        requests.push_back({attempt.algorithm, attempt.bits});
    StartChecksumJob(
        FileToOpen(file.native), std::move(requests), u"Checking",
        [attempts, expected, given, path, noMatch](const DigestMultiResult& result) {
            bool matched = false;
            for (std::size_t i = 0; i < attempts.size() && i < result.digests.size(); ++i) {
                matched = VerifyWith(WidenAscii(attempts[i].name), expected,
                                     WidenAscii(result.digests[i]));
                if (matched)
                    break;
            }
            if (!matched)
                ShowVerifyResult(noMatch, VERIFY_COLOR_MISMATCH);
            if (FileWasUnreadable(result)) {
                const std::u16string reason = UnreadableReason(result);
                SetStatusText(GetStatusText() + u" (cannot read it" +
                              (reason.empty() ? std::u16string() : u": " + reason) + u")");
            }
            SetStatusText(GetStatusText() +
                          VerifyStatusNotes(given, path, matched, result.outcome == DIGEST_DONE));
        });
}

void OnExpectedChanged() {
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
}

void OnBrowseCheckFile() {
    SetStatusText(std::u16string());
    // Asking for another file is a new request: the running pass is not waited for.
    CancelChecksumJob();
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
