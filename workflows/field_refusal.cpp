/*
 * Builds the status words for a field's refused overlong text, naming the limit FIELD_TEXT_LIMIT.
 */
#include "workflows/field_refusal.h"

#include <string>

#include "ui/field_text.h"
#include "ui/widget_ops.h"

std::u16string FieldTextRefusedText() {
    const std::string limit = std::to_string(FIELD_TEXT_LIMIT);
    // The digits are ASCII, so they are widened unit by unit.
    return u"Text not taken: it is longer than the " + std::u16string(limit.begin(), limit.end()) +
           u" characters this field holds";
}

void OnFieldTextRefused() {
    SetStatusText(FieldTextRefusedText());
}
