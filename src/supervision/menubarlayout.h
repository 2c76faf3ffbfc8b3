#pragma once

#include <vector>

namespace zoobrix {

// Where the entries of the parents' menu bar stand: each a 16-pixel icon with its label on one line, the
// first icon 8 pixels from the left, each label 21 pixels right of its icon's left edge, and the next icon's
// left edge at the previous icon's left edge plus the previous label's width plus 36 pixels (so 15 pixels
// after the end of that label). Positions in pixels from the bar's top-left corner.
class MenuBarLayout
{
public:
    static constexpr int barHeight = 25;
    static constexpr int iconSize = 16;
    static constexpr int firstIconLeft = 8;
    static constexpr int iconTop = 4;
    static constexpr int labelTop = 6;
    static constexpr int labelFromIcon = 21;
    static constexpr int gapAfterLabel = 36;

    struct Place
    {
        int iconLeft = 0;
        int labelLeft = 0;

        bool operator==(const Place&) const = default;
    };

    // The places of the entries whose labels are labelWidths wide, left to right.
    static std::vector<Place> place(const std::vector<int>& labelWidths);
};

} // namespace zoobrix
