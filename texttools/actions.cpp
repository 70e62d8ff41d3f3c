// Button actions of the text tools: editors by id, the clipboard as Unicode text.
#include "texttools/actions.h"

#include "texttools/transforms.h"
#include "ui/widget_ops.h"

void OnStrike() {
    const std::u16string input = GetWidgetText(EditorStrikeInput);
    SetWidgetText(EditorStrikeOutput, std::u16string());
    if (input.empty()) {
        ShowMessageBox(u"Error", u"Nothing to encode");
        // Carry on: the struck empty text is still shown (and copied).
    }
    const std::u16string result = StrikeText(input);
    SetWidgetText(EditorStrikeOutput, result);
    if (GetCheckState(CheckAutoClipboard))
        SetClipboardText(result);
}

void OnNewText() {
    SetWidgetText(EditorStrikeInput, std::u16string());
    SetWidgetText(EditorStrikeOutput, std::u16string());
}

void OnStrikeFromClipboard() {
    // The previous result stays visible, unlike on the ROT13 tab.
    SetWidgetText(EditorStrikeInput, GetClipboardText());
}

void OnStrikeToClipboard() {
    SetClipboardText(GetWidgetText(EditorStrikeOutput));
}

void Rot13Text(const std::u16string& text) {
    SetWidgetText(EditorRot13Output, Rot13(text));
}

void OnRot13() {
    Rot13Text(GetWidgetText(EditorRot13Input));
}

void OnRot13FromClipboard() {
    SetWidgetText(EditorRot13Input, GetClipboardText());
    SetWidgetText(EditorRot13Output, std::u16string());
}

void OnRot13ToClipboard() {
    SetClipboardText(GetWidgetText(EditorRot13Output));
}

void OnRot13Clear() {
    SetWidgetText(EditorRot13Input, std::u16string());
    SetWidgetText(EditorRot13Output, std::u16string());
}
