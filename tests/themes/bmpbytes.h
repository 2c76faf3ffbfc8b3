#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix::test {

// Little-endian fields for hand-made BMP files.
inline void putLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// BITMAPFILEHEADER + BITMAPINFOHEADER followed by palette and pixel bytes as given. fileSize and
// pixelOffset are filled in from the parts unless the caller wants them to lie.
struct BmpParts
{
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::string palette;
    std::string pixels;
    std::int64_t pixelOffset = -1;
    std::int64_t colourCount = -1; // biClrUsed; from the palette unless set

    std::string bytes() const
    {
        std::string out = "BM";
        const std::uint32_t offset = pixelOffset >= 0 ? static_cast<std::uint32_t>(pixelOffset)
                                                      : static_cast<std::uint32_t>(54 + palette.size());
        putLe(out, static_cast<std::uint32_t>(54 + palette.size() + pixels.size()), 4);
        putLe(out, 0, 4);
        putLe(out, offset, 4);
        putLe(out, 40, 4);
        putLe(out, static_cast<std::uint32_t>(width), 4);
        putLe(out, static_cast<std::uint32_t>(height), 4);
        putLe(out, 1, 2);
        putLe(out, bitCount, 2);
        putLe(out, compression, 4);
        putLe(out, static_cast<std::uint32_t>(pixels.size()), 4);
        putLe(out, 0, 4);
        putLe(out, 0, 4);
        putLe(out,
              static_cast<std::uint32_t>(colourCount >= 0 ? colourCount : std::int64_t(palette.size() / 4)),
              4);
        putLe(out, 0, 4);
        return out + palette + pixels;
    }
};

// A 2 by 2, 24-bit picture: rows of 6 pixel bytes padded to 8. Bottom-up unless topDown.
// Top row red, green; bottom row blue, white.
inline std::string smallBmp24(bool topDown = false)
{
    const std::string top("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    const std::string bottom("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
    BmpParts parts;
    parts.height = topDown ? -2 : 2;
    parts.pixels = topDown ? top + bottom : bottom + top;
    return parts.bytes();
}

} // namespace zoobrix::test
