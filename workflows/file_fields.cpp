/*
 * Holds the shared file in a record only this file writes; each write also puts its text into the
 * file fields.
 */
#include "workflows/file_fields.h"

#include "ui/widget_ops.h"
#include "workflows/verdict.h"

namespace {

ShownFile g_file;

} // namespace

const ShownFile& CurrentFile() {
    return g_file;
}

void ShowFilePath(const std::u16string& text, const std::filesystem::path& native) {
    g_file = {text, native};
    SetWidgetText(StringCreateFile, text);
    SetWidgetText(StringCheckFile, text);
}

void OnFileFieldEdited(WidgetId field) {
    const WidgetId other = field == StringCreateFile ? StringCheckFile : StringCreateFile;
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    const std::u16string text = GetWidgetText(field);
    // Typed text is named through LocalFilePath, replacing any byte-exact name that a drop or
    // dialog gave.
    g_file = {text, LocalFilePath(text)};
    SetWidgetText(other, text);
}
