/*
 * Carries the icon's left edge from entry to entry: label widths 50 and 30 give icons at 8 and 94,
 * labels at 29 and 115.
 */
#include "supervision/menubarlayout.h"

namespace zoobrix {

std::vector<MenuBarLayout::Place> MenuBarLayout::place(const std::vector<int>& labelWidths)
{
    std::vector<Place> places;
    places.reserve(labelWidths.size());
    int iconLeft = firstIconLeft;
    for (const int width : labelWidths) {
        places.push_back({iconLeft, iconLeft + labelFromIcon});
        iconLeft += width + gapAfterLabel;
    }
    return places;
}

} // namespace zoobrix
