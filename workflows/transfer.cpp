// Clipboard report, drag-out and drop-in.
#include "workflows/transfer.h"

#include "ui/checksum_rows.h"
#include "ui/field_text.h"
#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/checksum_text.h"
#include "workflows/field_refusal.h"
#include "workflows/file_digest.h"
#include "workflows/file_fields.h"
#include "workflows/generate.h"
#include "workflows/sums_actions.h"
#include "workflows/verdict.h"
#include "workflows/verify.h"

std::u16string BuildChecksumReport() {
    std::u16string report;
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        if (!GetCheckState(row.check))
            continue;
        report += WidenAscii(row.reportLabel) + GetWidgetText(row.result) + PLATFORM_LINE_END;
    }
    return report;
}

std::u16string NothingToCopyReason() {
    bool ticked = false;
    bool anyValue = false;
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        if (!GetCheckState(row.check))
            continue;
        ticked = true;
        anyValue = anyValue || !GetWidgetText(row.result).empty();
    }
    if (!ticked)
        return u"Tick the checksums to copy first";
    if (anyValue)
        return std::u16string();
    if (ChecksumJobRunning())
        return u"Nothing copied: the checksums are still being computed";
    if (ResultsEmptyForUnreadableFile())
        return u"Nothing copied: the file could not be read, so there are no checksums";
    return std::u16string();
}

void OnCopySelected() {
    // A report without a checksum in it would only replace what the user has on the clipboard
    // with nothing of use, so it is not copied, and the status says why.
    const std::u16string reason = NothingToCopyReason();
    if (!reason.empty()) {
        SetStatusText(reason);
        return;
    }
    const std::u16string report = BuildChecksumReport();
    SetClipboardText(report);
    ShowMessageBox(u"Clipboard Content",
                   report + PLATFORM_LINE_END + u"Use Ctrl + V in your application");
}

void OnDragChecksum(WidgetId image) {
    const ChecksumRow* row = ChecksumRowByDragImage(image);
    if (row == nullptr)
        return;
    const std::u16string text = GetWidgetText(row->result);
    if (text.empty())
        return;
    StartTextDrag(image, text);
}

void OnDrop(const DropData& drop) {
    // Dropped text goes into the checksum field; text too long for it is refused whole, before
    // anything changes, as the field refuses it when pasted there.
    if (drop.files.empty() && TrimChecksumText(drop.text).size() > FIELD_TEXT_LIMIT) {
        OnFieldTextRefused();
        return;
    }
    // A sums file dropped on the checksum field is checked in a window of its own, and the main
    // window stays as it was.
    if (drop.onChecksumField && drop.files.size() == 1 &&
        CheckDroppedSumsFile(drop.nativeFiles.size() == 1 ? drop.nativeFiles[0]
                                                          : LocalFilePath(drop.files[0])))
        return;
    // File managers offer a dropped file as text too (its URL); the files are what was meant.
    // A file drop starts over as New Checksum does, with the dropped file shown at once.
    if (!drop.files.empty()) {
        // The paths are not trimmed: the file manager gives exact names, and here a name may end
        // in a space, so trimming could checksum a different file than the one dropped.
        if (drop.files.size() == 1) {
            StartNewChecksum(drop.files[0], drop.nativeFiles.size() == 1
                                                ? drop.nativeFiles[0]
                                                : LocalFilePath(drop.files[0]));
            OnGenerate();
            return;
        }
        // Several files: the fields show their names joined by line feeds, and nothing is
        // computed. The joined text names no file, even where a file of that name exists, so the
        // user never sees the checksums of a file they did not drop.
        std::u16string paths;
        for (std::size_t i = 0; i < drop.files.size(); ++i) {
            if (i > 0)
                paths += u'\n';
            paths += drop.files[i];
        }
        StartNewChecksum(paths, std::filesystem::path());
        MarkSeveralFiles();
        EnableWidget(ButtonCopySelected, true);
        SetStatusText(SEVERAL_FILES_NOTE);
        return;
    }
    // Dropped text is the expected checksum, verified at once (which clears the verdict first).
    if (!drop.text.empty()) {
        SetWidgetText(StringExpected, TrimChecksumText(drop.text));
        OnCheck();
        return;
    }
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    SetWidgetText(StringExpected, std::u16string());
}
