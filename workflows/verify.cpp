// The Verify workflow: the attempts that can match, first match wins, verdict in colour and
// status text.
#include "workflows/verify.h"

#include <algorithm>

#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/checksum_line.h"
#include "workflows/checksum_text.h"
#include "workflows/file_digest.h"
#include "workflows/file_fields.h"
#include "workflows/generate.h"
#include "workflows/sums_actions.h"
#include "workflows/verdict.h"
#include "workflows/verify_attempts.h"
#include "workflows/verify_notes.h"

void OnCheck() {
    // The latest request wins over a pass still running.
    CancelChecksumJob();
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    // Several checksum lines are a sums file: they go to a results window of their own.
    if (CheckSumsLines(GetWidgetText(StringExpected)))
        return;
    // The file shown on this tab; the Create tab's field shows the same one.
    const ShownFile file = CurrentFile();
    const std::u16string& path = file.text;
    if (path.empty()) {
        ShowMessageBox(u"No file", u"Select a file to check");
        return;
    }
    const std::u16string noMatch = u"This checksum does not match for " + path;
    if (file.severalFiles) {
        // No digest can be made of joined names: the verdict is the no-match one, without a read.
        ShowVerifyResult(noMatch, VERIFY_COLOR_MISMATCH);
        SetStatusText(SEVERAL_FILES_NOTE);
        return;
    }
    const std::u16string given = GetWidgetText(StringExpected);
    // A checksum line is reduced to its checksum, and its tag, if any, names the one digest
    // that may match. Only the attempts of the checksum's length are made: a text of no such
    // length or with other characters matches none, and its verdict needs no read of the file.
    const CheckPlan plan = PlanCheck(given);
    if (plan.attempts.empty()) {
        ShowVerifyResult(noMatch, VERIFY_COLOR_MISMATCH);
        if (plan.tagged) {
            // A tagged line says which digest it means: the notes say why none was tried.
            const bool ofALength = !AttemptsOfLength(plan.checksum.size()).empty();
            SetStatusText(GetStatusText() + VerifyStatusNotes(given, path, false, ofALength));
        } else {
            // The verdict stays the no-match one; the status says why no digest was tried: an
            // invisible character inside the checksum by its name, else what is not a checksum.
            const std::u16string hidden = HiddenCharacterNote(given);
            SetStatusText(GetStatusText() + u" (" +
                          (hidden.empty() ? NotAChecksumNote(plan.checksum) : hidden) + u")");
        }
        return;
    }
    std::vector<DigestRequest> requests;
    for (const VerifyAttempt& attempt : plan.attempts)
        requests.push_back({attempt.algorithm, attempt.bits});
    StartChecksumJob(
        FileToOpen(file.native), std::move(requests), u"Checking",
        [plan, given, path, noMatch](const DigestMultiResult& result) {
            bool matched = false;
            std::vector<VerifyAttempt> matchedOthers;
            for (std::size_t i = 0; i < plan.attempts.size() && i < result.digests.size(); ++i) {
                const VerifyAttempt& attempt = plan.attempts[i];
                const bool allowed =
                    std::any_of(plan.allowed.begin(), plan.allowed.end(),
                                [&](const VerifyAttempt& a) { return a.id == attempt.id; });
                if (!allowed) {
                    if (ChecksumTextMatches(plan.checksum, WidenAscii(result.digests[i])))
                        matchedOthers.push_back(attempt);
                    continue;
                }
                if (!matched)
                    matched = VerifyWith(WidenAscii(attempt.verdictName), plan.checksum,
                                         WidenAscii(result.digests[i]));
            }
            if (!matched)
                ShowVerifyResult(noMatch, VERIFY_COLOR_MISMATCH);
            if (FileWasUnreadable(result)) {
                const std::u16string reason = UnreadableReason(result);
                SetStatusText(GetStatusText() + u" (cannot read it" +
                              (reason.empty() ? std::u16string() : u": " + reason) + u")");
            }
            SetStatusText(GetStatusText() + VerifyStatusNotes(given, path, matched,
                                                              result.outcome == DIGEST_DONE,
                                                              matchedOthers));
        },
        true);
}

void OnExpectedChanged() {
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    // A Check of the previous text would show its verdict beside this one.
    ChecksumJobInputChanged(ChecksumJobInput::ExpectedText);
}

void OnBrowseCheckFile() {
    SetStatusText(std::u16string());
    // A cancelled dialog leaves the running pass alone: it is still about the file shown. A file
    // chosen is a new input, and the pass of the previous one ends with it.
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
