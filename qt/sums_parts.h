// What the sums results window and the Create Sums File dialog share over Qt: their parts made
// from their tables' rows and laid out by the rows' lines, and the keys of the tables as Qt reads
// them.
#pragma once

#include <array>
#include <cstddef>

#include <QKeySequence>

#include "app/sums_windows_table.h"

class QWidget;

// A part's widget, named for tests and screen readers as its row says.
QWidget* MakePart(const SumsPartRow& row, QWidget* parent);
// Lays out the parts of `rows` (at their part's index in `parts`): each line a row of the
// layout, the lines one under the other; a group's rows inside their group.
void LayOutParts(const SumsPartRow* rows, std::size_t count, QWidget* const* parts,
                 QWidget* window);

// Every part of a table, made and laid out in `window`; the parts stand at their part's index.
template <std::size_t N>
std::array<QWidget*, N> BuildParts(const SumsPartRow (&rows)[N], QWidget* window) {
    std::array<QWidget*, N> parts{};
    for (const SumsPartRow& row : rows) {
        QWidget* parent = row.group == NO_GROUP ? window : parts[std::size_t(row.group)];
        parts[std::size_t(row.part)] = MakePart(row, parent);
    }
    LayOutParts(rows, N, parts.data(), window);
    return parts;
}

template <typename T, std::size_t N> T* PartAs(const std::array<QWidget*, N>& parts, int part) {
    return static_cast<T*>(parts[std::size_t(part)]);
}

// A key of a window's table ("Ctrl+C", "Esc") as Qt reads it.
QKeySequence KeyOf(const char* key);
