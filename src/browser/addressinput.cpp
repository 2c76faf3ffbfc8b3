/*
 * Turns typed text into an address and works out the width of the parents' address box, with the
 * level-up button placed from the result.
 */
#include "browser/addressinput.h"

namespace zoobrix {

std::string AddressInput::childGoAddress(std::string_view typed)
{
    if (typed.starts_with(webPrefix)) {
        return std::string{typed};
    }
    std::string address{webPrefix};
    address += typed;
    return address;
}

AddressInput::ParentsBarLayout AddressInput::parentsBarLayout(int stripWidth, int addressWidth)
{
    constexpr int wideStrip = 800;
    constexpr int besideAddress = 429;
    constexpr int levelUpGap = 50;
    ParentsBarLayout layout;
    // A strip of 1000 gives width 571 and the button at 621; one of exactly 800 keeps the given
    // width.
    layout.addressWidth = stripWidth > wideStrip ? stripWidth - besideAddress : addressWidth;
    layout.levelUpLeft = layout.addressWidth + levelUpGap;
    return layout;
}

} // namespace zoobrix
