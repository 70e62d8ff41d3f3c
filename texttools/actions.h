// The buttons of the "Strike Text" and "ROT13" tabs.
#pragma once

#include <string>

// Strikes EditorStrikeInput into EditorStrikeOutput (and onto the clipboard with Auto Clipboard
// ticked). An empty input is reported in the "Error" box and then struck all the same.
void OnStrike();
void OnNewText();
void OnStrikeFromClipboard();
void OnStrikeToClipboard();

// Puts the ROT13 of `text` into EditorRot13Output; the clipboard is not touched.
void Rot13Text(const std::u16string& text);
void OnRot13();
void OnRot13FromClipboard();
void OnRot13ToClipboard();
void OnRot13Clear();
