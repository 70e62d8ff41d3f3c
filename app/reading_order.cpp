// The order in which Tab walks a page.
#include "app/reading_order.h"

#include <algorithm>
#include <utility>

std::vector<const WidgetRow*> ReadingOrder(std::vector<const WidgetRow*> rows) {
    // Sorts by vertical centre, doubled to stay in integers: y 10, h 20 gives 40, ahead of y 12, h
    // 30 at 54.
    std::stable_sort(rows.begin(), rows.end(), [](const WidgetRow* a, const WidgetRow* b) {
        return 2 * a->y + a->h < 2 * b->y + b->h;
    });
    std::vector<std::pair<int, const WidgetRow*>> lines;
    int line = -1;
    int line_bottom = 0;
    for (const WidgetRow* row : rows) {
        if (line < 0 || row->y >= line_bottom) {
            ++line;
            // Only a line's first widget sets line_bottom, so a taller widget later on the line
            // does not stretch it.
            line_bottom = row->y + row->h;
        }
        lines.emplace_back(line, row);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->x < b.second->x;
    });
    std::vector<const WidgetRow*> ordered;
    for (const auto& entry : lines)
        ordered.push_back(entry.second);
    return ordered;
}
