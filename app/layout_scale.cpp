#include "app/layout_scale.h"

#include <algorithm>
#include <cmath>

LayoutScale LayoutScale::ForCell(CharCell cell, double least, CharCell design) {
    least = std::max(least, 1.0);
    // A cell that could not be measured leaves the platform's own scale.
    const double across = cell.width > 0 ? cell.width / design.width : least;
    const double down = cell.height > 0 ? cell.height / design.height : least;
    return {std::max(across, least), std::max(down, least)};
}

int LayoutScale::X(int pixels) const {
    return int(std::lround(pixels * x_));
}

int LayoutScale::Y(int pixels) const {
    return int(std::lround(pixels * y_));
}

Place PlaceOnPage(const WidgetRow& row, int page_width, const LayoutScale& scale) {
    Place place = scale.Of(row.x, row.y, row.w, row.h);
    switch (row.follow) {
    case Follow::None:
        break;
    // The follow rules keep a widget's right edge a fixed distance before the page's: `by - w`
    // for one anchored on the right, `by - x` for one stretched. That distance is scaled as an
    // edge too.
    case Follow::Right:
        place.x = page_width - scale.X(row.by);
        place.w = scale.X(row.by) - scale.X(row.by - row.w);
        break;
    case Follow::Stretch:
        place.w = page_width - scale.X(row.by - row.x) - place.x;
        break;
    }
    return place;
}

Place PlaceOf(const AboutRow& row, const LayoutScale& scale) {
    return scale.Of(row.x, row.y, row.w, row.h);
}
