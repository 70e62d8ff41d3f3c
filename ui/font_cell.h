// What a font's average character is measured over, the way dialog units measure it: the mean
// advance of the 52 Latin letters. One list for every front end and window that sizes itself by
// its font.
#pragma once

inline constexpr const char* CELL_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr int CELL_LETTER_COUNT = 52;
