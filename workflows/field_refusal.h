// Text refused by a single-line field for its length (ui/field_text.h).
#pragma once

#include <string>

// "Text not taken: it is longer than the 32767 characters this field holds"
std::u16string FieldTextRefusedText();
// A text field refused a text too long for it and kept its own: the status text says why.
void OnFieldTextRefused();
