// The Generate workflow: every run takes the file both tabs work on afresh.
#include "workflows/generate.h"

#include "ui/checksum_rows.h"
#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/file_digest.h"
#include "workflows/file_fields.h"
#include "workflows/verdict.h"

void OnGenerate() {
    const ShownFile shown = CurrentFile();
    const std::u16string& path = shown.text;
    if (path.empty())
        return;
    const std::filesystem::path& file = shown.native;
    // The ten digests come from one pass over the file, off the window's thread; the fields are
    // filled all at once when it ends. Until then none shows a checksum of another file.
    std::vector<DigestRequest> requests;
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        SetWidgetText(row.result, std::u16string());
        requests.push_back({row.algorithm, row.bits});
    }
    EnableWidget(ButtonCopySelected, true);
    StartChecksumJob(FileToOpen(file), std::move(requests), u"Computing checksums",
                     [path](const DigestMultiResult& result) {
                         for (std::size_t i = 0; i < CHECKSUM_ROWS.size(); ++i) {
                             SetWidgetText(CHECKSUM_ROWS[i].result,
                                           i < result.digests.size() ? WidenAscii(result.digests[i])
                                                                     : std::u16string());
                         }
                         SetStatusText(FileWasUnreadable(result)
                                           ? CannotReadText(path, UnreadableReason(result))
                                           : std::u16string());
                     });
}

void StartNewChecksum(const std::u16string& text, const std::filesystem::path& native) {
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    ShowFilePath(text, native);
    SetWidgetText(StringExpected, std::u16string());
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        SetWidgetText(row.result, std::u16string());
    // The check boxes and "To Clipboard" keep their state on purpose. A pass still running is
    // about what was just cleared.
    CancelChecksumJob();
}

void OnNewChecksum() {
    StartNewChecksum(std::u16string(), std::filesystem::path());
}

void OnBrowseCreateFile() {
    SetStatusText(std::u16string());
    // Asking for another file is a new request: the running pass is not waited for.
    CancelChecksumJob();
    std::filesystem::path native;
    const std::u16string path = AskOpenFileName(&native);
    if (path.empty())
        return;
    ShowFilePath(path, native);
    OnGenerate();
}
