// The Generate workflow. The widgets are the state: every run reads the path afresh.
#include "workflows/generate.h"

#include "ui/checksum_rows.h"
#include "ui/widget_ops.h"
#include "workflows/file_digest.h"
#include "workflows/verify.h"

void OnGenerate() {
    const std::u16string path = GetWidgetText(StringCreateFile);
    if (path.empty())
        return;
    // Each field is written as soon as its digest is done, so a failed digest empties its field.
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        SetWidgetText(row.result, DigestOfFile(path, row.algorithm, row.bits));
    }
    EnableWidget(ButtonCopySelected, true);
}

void OnNewChecksum() {
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    SetWidgetText(StringCreateFile, std::u16string());
    SetWidgetText(StringExpected, std::u16string());
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        SetWidgetText(row.result, std::u16string());
    // StringCheckFile, the check boxes and "To Clipboard" keep their state on purpose.
}

void OnBrowseCreateFile() {
    SetStatusText(std::u16string());
    const std::u16string path = AskOpenFileName();
    if (path.empty())
        return;
    SetWidgetText(StringCreateFile, path);
    OnGenerate();
}
