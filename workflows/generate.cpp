// The Generate workflow. The widgets are the state: every run reads the path afresh.
#include "workflows/generate.h"

#include "ui/checksum_rows.h"
#include "ui/widget_ops.h"
#include "workflows/file_digest.h"
#include "workflows/file_fields.h"
#include "workflows/verify.h"

void OnGenerate() {
    if (GetWidgetText(StringCreateFile).empty())
        return;
    const std::filesystem::path file = GetWidgetPath(StringCreateFile);
    // Each field is written as soon as its digest is done, so a failed digest empties its field.
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        SetWidgetText(row.result, DigestOfNamedFile(file, row.algorithm, row.bits));
    }
    EnableWidget(ButtonCopySelected, true);
}

void OnNewChecksum() {
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    ShowFilePath(std::u16string(), std::filesystem::path());
    SetWidgetText(StringExpected, std::u16string());
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        SetWidgetText(row.result, std::u16string());
    // The check boxes and "To Clipboard" keep their state on purpose.
}

void OnBrowseCreateFile() {
    SetStatusText(std::u16string());
    std::filesystem::path native;
    const std::u16string path = AskOpenFileName(&native);
    if (path.empty())
        return;
    ShowFilePath(path, native);
    OnGenerate();
}
