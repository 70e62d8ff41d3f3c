#include "workflows/file_fields.h"

#include "ui/widget_ops.h"
#include "workflows/verify.h"

void ShowFilePath(const std::u16string& text, const std::filesystem::path& native) {
    SetWidgetPath(StringCreateFile, text, native);
    SetWidgetPath(StringCheckFile, text, native);
}

void OnFileFieldChanged(WidgetId field) {
    const WidgetId other = field == StringCreateFile ? StringCheckFile : StringCreateFile;
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    const std::u16string text = GetWidgetText(field);
    const std::filesystem::path native = GetWidgetPath(field);
    // The other field's own change comes back here and finds both alike, which ends the echo.
    // Names are compared byte for byte: paths that compare equal part by part may still differ.
    if (GetWidgetText(other) == text && GetWidgetPath(other).native() == native.native())
        return;
    SetWidgetPath(other, text, native);
}
