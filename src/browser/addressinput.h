#pragma once

#include <string>
#include <string_view>

namespace zoobrix {

// The two address boxes: the child's Edit1 with the Go button, and the parents' adresedit with go2.
class AddressInput
{
public:
    static constexpr std::string_view webPrefix = "http://";

    // The text of Edit1 after Go (and Enter): prefixed with "http://" unless it begins with exactly that,
    // letter case included, at its first character. The browser is sent to this text.
    static std::string childGoAddress(std::string_view typed);

    // The parents' go2 (and Enter in adresedit) sends the browser to the text as typed.
    static std::string parentsGoAddress(std::string_view typed) { return std::string{typed}; }

    // The parents' bar on the theme area's page: when its bottom strip is wider than 800 pixels,
    // adresedit is 429 pixels narrower than the strip; the one-level-up button stands at adresedit's
    // width + 50.
    struct ParentsBarLayout
    {
        int addressWidth = 0;
        int levelUpLeft = 0;
    };
    static ParentsBarLayout parentsBarLayout(int stripWidth, int addressWidth);
};

} // namespace zoobrix
