#pragma once

#include <cstddef>
#include <cstdint>

namespace zoobrix {

// The three URL lists of a theme, numbered as the compiled index numbers them.
enum class UrlListKind : std::uint8_t
{
    whitelist = 0, // theme + ".zvu"
    blacklist = 1, // theme + ".zou"
    popupList = 2  // theme + ".zpu"
};

inline constexpr std::size_t urlListCount = 3;

} // namespace zoobrix
