#include "workflows/file_fields.h"

#include "ui/checksum_rows.h"
#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/verdict.h"

namespace {

ShownFile g_file;

// Makes `file` the file of both tabs. What was computed for another file goes with it: a pass
// still reading that file is cancelled as by Esc, and Generate's ten checksums are emptied, so
// that they and the report they make are only ever shown for the file now in the fields.
void SetShownFile(ShownFile file) {
    const bool changed = file.text != g_file.text || file.native.native() != g_file.native.native();
    g_file = std::move(file);
    if (!changed)
        return;
    ChecksumJobInputChanged(ChecksumJobInput::File);
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        SetWidgetText(row.result, std::u16string());
}

} // namespace

const ShownFile& CurrentFile() {
    return g_file;
}

void ShowFilePath(const std::u16string& text, const std::filesystem::path& native) {
    SetShownFile({text, native});
    SetWidgetText(StringCreateFile, text);
    SetWidgetText(StringCheckFile, text);
}

void MarkSeveralFiles() {
    g_file.severalFiles = true;
}

void OnFileFieldEdited(WidgetId field) {
    const WidgetId other = field == StringCreateFile ? StringCheckFile : StringCreateFile;
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    const std::u16string text = GetWidgetText(field);
    SetShownFile({text, LocalFilePath(text)});
    SetWidgetText(other, text);
}
