// Button actions of the text tools: editors by id, the clipboard as Unicode text.
#include "texttools/actions.h"

#include "shell/widget_ops.h"
#include "texttools/transforms.h"

void OnStrike() {
    const QString input = GetWidgetText(EditorStrikeInput);
    SetWidgetText(EditorStrikeOutput, QString());
    if (input.isEmpty()) {
        ShowMessageBox(QStringLiteral("Error"), QStringLiteral("Nothing to encode"));
        // Carry on: the struck empty text is still shown (and copied).
    }
    const QString result = StrikeText(input);
    SetWidgetText(EditorStrikeOutput, result);
    if (GetCheckState(CheckAutoClipboard)) SetClipboardText(result);
}

void OnNewText() {
    SetWidgetText(EditorStrikeInput, QString());
    SetWidgetText(EditorStrikeOutput, QString());
}

void OnStrikeFromClipboard() {
    // The previous result stays visible, unlike on the ROT13 tab.
    SetWidgetText(EditorStrikeInput, GetClipboardText());
}

void OnStrikeToClipboard() {
    SetClipboardText(GetWidgetText(EditorStrikeOutput));
}

void Rot13Text(const QString& text) {
    SetWidgetText(EditorRot13Output, Rot13(text));
}

void OnRot13() {
    Rot13Text(GetWidgetText(EditorRot13Input));
}

void OnRot13FromClipboard() {
    SetWidgetText(EditorRot13Input, GetClipboardText());
    SetWidgetText(EditorRot13Output, QString());
}

void OnRot13ToClipboard() {
    SetClipboardText(GetWidgetText(EditorRot13Output));
}

void OnRot13Clear() {
    SetWidgetText(EditorRot13Input, QString());
    SetWidgetText(EditorRot13Output, QString());
}
