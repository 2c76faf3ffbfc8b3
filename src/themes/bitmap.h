#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// A picture in memory, free of any window system: width × height pixels, rows from top to bottom,
// each pixel 0xAARRGGBB. Copies share their pixels until one of them is changed, so a favourite
// picture can be handed around cheaply.
class Bitmap
{
public:
    Bitmap() = default;
    // A picture of one colour. Negative sizes give an empty picture.
    Bitmap(int width, int height, std::uint32_t argb = 0xFF000000u);
    // A picture from its pixels, row by row from the top; throws std::invalid_argument when the
    // number of pixels is not width × height.
    Bitmap(int width, int height, std::vector<std::uint32_t> pixels);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width == 0 || m_height == 0; }

    // The pixel at column x of row y (0 outside the picture).
    std::uint32_t pixel(int x, int y) const;
    // Changes one pixel; a point outside the picture is ignored.
    void setPixel(int x, int y, std::uint32_t argb);
    std::span<const std::uint32_t> pixels() const;

    bool operator==(const Bitmap& other) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<std::vector<std::uint32_t>> m_pixels;
};

// Limits of what the reader accepts; a favourite picture is 70 by 70 pixels, so these only keep
// damaged or hostile files from eating the memory.
inline constexpr int maxBitmapSide = 16384;
inline constexpr std::int64_t maxBitmapPixels = 4096 * 4096;
inline constexpr std::uintmax_t maxBitmapFileBytes = 80u * 1024u * 1024u;

// Decodes the bytes of a BMP file with the image library's BMP reader. Any BMP it can read is
// accepted. Nothing when the bytes are not a BMP, are truncated, claim more pixels than they hold,
// or exceed the limits above.
std::optional<Bitmap> decodeBmp(std::string_view bytes);

// Reads a BMP file (see decodeBmp). Nothing when the file is missing, not a regular file, empty or
// larger than maxBitmapFileBytes.
std::optional<Bitmap> readBmpFile(const std::filesystem::path& path);

// The BMP form of a picture: BITMAPFILEHEADER and BITMAPINFOHEADER, 32 bits per pixel (blue, green,
// red and a fourth byte that is 0), uncompressed, rows from the bottom up. Empty for an empty picture
// and for one of more than maxBitmapPixels pixels.
std::string encodeBmp(const Bitmap& picture);

// Writes encodeBmp(picture) atomically. False when there is nothing to write or the file cannot be
// written.
[[nodiscard]] bool writeBmpFile(const std::filesystem::path& path, const Bitmap& picture);

} // namespace zoobrix
