/*
 * Holds pictures as 32-bit pixels and turns them into BMP bytes and back. Reading goes from the
 * file to its bytes, through the header checks and then GdkPixbuf, whose result is copied into a
 * Bitmap; a failure at any stage gives nothing, so later stages can build on what earlier ones
 * checked. Writing builds the complete file in a string before it goes to disk. Copies of a Bitmap
 * share one pixel vector, which setPixel replaces with a private one before it writes.
 */
#include "themes/bitmap.h"

#include "base/glibptr.h"
#include "base/log.h"
#include "common/atomicfile.h"

#include <algorithm>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdexcept>
#include <system_error>

namespace zoobrix {
namespace {

constexpr std::size_t fileHeaderBytes = 14;
constexpr std::uint32_t infoHeaderBytes = 40;
constexpr std::uint32_t coreHeaderBytes = 12;
constexpr std::uint32_t largestHeaderBytes = 124; // BITMAPV5HEADER
constexpr std::uint32_t compressionRgb = 0;
constexpr std::uint32_t compressionRle8 = 1;
constexpr std::uint32_t compressionRle4 = 2;
constexpr std::uint32_t compressionBitfields = 3;
constexpr std::uint32_t compressionAlphaBitfields = 6;

// Reads two bytes, low byte first: 0x36 0x04 gives 0x0436, which is 1078. The casts through
// unsigned char keep a byte above 0x7F from spreading its sign into the upper bits. The range is
// not checked here, so callers must have made sure that at + 1 lies inside the bytes.
std::uint32_t readU16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t readU32(std::string_view bytes, std::size_t at)
{
    return readU16(bytes, at) | readU16(bytes, at + 2) << 16;
}

// The step through int32_t restores the sign, so 0xFFFFFFFF becomes -1. The 64-bit result leaves
// room to negate even the smallest 32-bit value, as the height check does.
std::int64_t readI32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::int32_t>(readU32(bytes, at));
}

void putU16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The low half goes first, the order in which readU32 puts the value together again.
void putU32(std::string& out, std::uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// Whether a run-length encoded picture reaches its end (the end-of-picture mark, or past its last
// row) within the bytes. The image library shows a cut-off stream as a partly empty picture instead
// of refusing it.
bool rleComplete(std::string_view bytes, std::size_t at, std::int64_t rows, std::uint32_t bitCount)
{
    // Only finished rows are counted; the column is not tracked, because the row count and the end
    // mark alone decide the result.
    std::int64_t row = 0;
    while (row < rows) {
        if (at + 2 > bytes.size()) {
            return false;
        }
        const std::uint32_t count = static_cast<unsigned char>(bytes[at]);
        const std::uint32_t code = static_cast<unsigned char>(bytes[at + 1]);
        at += 2;
        if (count > 0) {
            continue; // a run of one colour
        }
        if (code == 0) {
            ++row; // end of line
        } else if (code == 1) {
            return true; // end of picture
        } else if (code == 2) {
            if (at + 2 > bytes.size()) {
                return false;
            }
            row += static_cast<unsigned char>(bytes[at + 1]); // move right and up
            at += 2;
        } else {
            // With 4 bits per pixel two pixels share a byte, so a code of 5 takes 3 bytes, padded
            // to 4; with 8 bits it takes 5, padded to 6. Pixels that run past the end are noticed
            // by the length test of the next round.
            const std::size_t literal = bitCount == 4 ? (code + 1) / 2 : code;
            at += (literal + 1) / 2 * 2; // literal pixels, padded to a 16-bit boundary
        }
    }
    return true;
}

// Checks the headers before the bytes reach the image library: the library should only ever see a
// file whose size and pixel count are sane and, for uncompressed pictures, that holds every row it
// claims to have.
bool plausibleBmp(std::string_view bytes)
{
    // 14 + 12 = 26 bytes is the least that lets the header size and all fields of the shortest
    // header be read.
    if (bytes.size() < fileHeaderBytes + coreHeaderBytes || bytes.size() > maxBitmapFileBytes ||
        bytes.substr(0, 2) != "BM") {
        return false;
    }
    const std::uint64_t pixelOffset = readU32(bytes, 10);
    const std::uint32_t headerSize = readU32(bytes, fileHeaderBytes);
    // Sizes 13 to 15 are refused because the bit count of the longer headers ends at their byte
    // 16. Together with the test against the real length, this keeps the field reads below within
    // the bytes.
    if (headerSize < coreHeaderBytes || headerSize > largestHeaderBytes ||
        (headerSize > coreHeaderBytes && headerSize < 16) || fileHeaderBytes + headerSize > bytes.size()) {
        return false;
    }
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = compressionRgb;
    std::uint64_t colourCount = 0;
    if (headerSize == coreHeaderBytes) {
        width = readU16(bytes, fileHeaderBytes + 4);
        height = readU16(bytes, fileHeaderBytes + 6);
        bitCount = readU16(bytes, fileHeaderBytes + 10);
    } else {
        width = readI32(bytes, fileHeaderBytes + 4);
        height = readI32(bytes, fileHeaderBytes + 8);
        bitCount = readU16(bytes, fileHeaderBytes + 14);
        // A short header may end before the later fields: the compression needs 20 header bytes,
        // the colour count 36. Where they are absent, the defaults stand: uncompressed, and a
        // colour count of 0.
        if (headerSize >= 20) {
            compression = readU32(bytes, fileHeaderBytes + 16);
        }
        if (headerSize >= 36) {
            colourCount = readU32(bytes, fileHeaderBytes + 32);
        }
    }
    height = height < 0 ? -height : height; // a negative height marks a top-down picture
    // Both limits are needed: 16384 by 16384 passes the side test but has 16 times the pixels
    // allowed.
    if (width <= 0 || height <= 0 || width > maxBitmapSide || height > maxBitmapSide ||
        width * height > maxBitmapPixels) {
        return false;
    }
    if (bitCount == 0 || bitCount > 32) {
        return false;
    }
    // The palette (pictures of up to 8 bits per pixel) or the colour masks lie between the headers
    // and the pixels; a colour count beyond what the pixels can address is damage.
    std::uint64_t tableBytes = 0;
    if (bitCount <= 8) {
        const std::uint64_t addressable = std::uint64_t{1} << bitCount;
        if (colourCount > addressable) {
            return false;
        }
        // A colour count of 0 stands for the full palette. With 8 bits that is 256 entries of 4
        // bytes, 1024 in all, so after a 40-byte header the pixels can start no earlier than 14 +
        // 40 + 1024 = 1078. The shortest header goes with entries of 3 bytes.
        tableBytes = (colourCount == 0 ? addressable : colourCount) * (headerSize == coreHeaderBytes ? 3 : 4);
    } else if (colourCount > 256) {
        return false;
    } else if (compression == compressionBitfields && headerSize == infoHeaderBytes) {
        // Three masks of 4 bytes follow a 40-byte header; the longer headers hold the masks
        // themselves.
        tableBytes = 12;
    }
    // The pixels may not start inside the headers or the table, nor at or past the end, so the row
    // check and the run-length walk both begin at a byte that exists.
    if (pixelOffset < fileHeaderBytes + headerSize + tableBytes || pixelOffset >= bytes.size()) {
        return false;
    }
    if (compression == compressionRgb || compression == compressionBitfields ||
        compression == compressionAlphaBitfields) {
        // Rows are padded to 4 bytes: 3 pixels of 24 bits make 72 bits, (72 + 31) / 32 = 3 words,
        // so 12 bytes. The 64-bit arithmetic keeps the sum below from wrapping.
        const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
        if (pixelOffset + rowBytes * static_cast<std::uint64_t>(height) > bytes.size()) {
            return false;
        }
    } else if (compression == compressionRle8 || compression == compressionRle4) {
        return rleComplete(bytes, pixelOffset, height, bitCount);
    }
    return true;
}

// Feeds the bytes to the BMP loader; the loader is always closed, as the library asks.
GdkPixbuf* loadPixbuf(GdkPixbufLoader* loader, std::string_view bytes)
{
    GErrorPtr writeError;
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                                 bytes.size(), outPtr(writeError)) != FALSE;
    GErrorPtr closeError;
    // After a failed write the loader is closed all the same, without asking for its error.
    const bool closed = (written ? gdk_pixbuf_loader_close(loader, outPtr(closeError))
                                 : gdk_pixbuf_loader_close(loader, nullptr)) != FALSE;
    // A good write is not enough, because the loader may report incomplete data only when it is
    // closed.
    if (!written || !closed || writeError || closeError) {
        logDebug("a picture is no readable BMP: %s", messageOf(writeError ? writeError : closeError));
        return nullptr;
    }
    // The pixbuf still belongs to the loader and no reference is taken, so it is valid only as
    // long as the loader lives. It can be null, which the caller tests.
    return gdk_pixbuf_loader_get_pixbuf(loader);
}

// Copies the pixels out, so the result no longer depends on the pixbuf. Only RGB with 8 bits per
// sample and 3 or 4 channels is taken, because the loop below reads exactly that layout.
std::optional<Bitmap> fromPixbuf(GdkPixbuf* pixbuf)
{
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    if (width <= 0 || height <= 0 || width > maxBitmapSide || height > maxBitmapSide ||
        gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (alpha ? 4 : 3)) {
        return std::nullopt;
    }
    const std::size_t rowStride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Each row starts from the stride and not from where the last one ended, since rows may
        // have padding behind them.
        const guchar* p = data + static_cast<std::size_t>(y) * rowStride;
        for (int x = 0; x < width; ++x, p += channels) {
            const std::uint32_t a = alpha ? p[3] : 0xFFu;
            // Without an alpha channel the pixel is opaque: red 0x12, green 0x34 and blue 0x56
            // give 0xFF123456.
            pixels.push_back(a << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        }
    }
    return Bitmap(width, height, std::move(pixels));
}

} // namespace

// If either side is 0 or less, both stay 0 and no vector is made. Every point then counts as
// outside, so pixel() and setPixel() return before they follow the null pointer.
Bitmap::Bitmap(int width, int height, std::uint32_t argb)
{
    if (width > 0 && height > 0) {
        m_width = width;
        m_height = height;
        m_pixels = std::make_shared<std::vector<std::uint32_t>>(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb);
    }
}

Bitmap::Bitmap(int width, int height, std::vector<std::uint32_t> pixels)
{
    // A side of 0 or less gives a count of 0, so only an empty vector fits it. The test comes
    // before the move and before any member is set.
    const std::size_t count =
        width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    if (pixels.size() != count) {
        throw std::invalid_argument("Bitmap: pixel count does not match the size");
    }
    if (count > 0) {
        m_width = width;
        m_height = height;
        m_pixels = std::make_shared<std::vector<std::uint32_t>>(std::move(pixels));
    }
}

std::uint32_t Bitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    // Rows lie one after the other: in a picture 70 wide, column 3 of row 2 is element 2 * 70 + 3
    // = 143.
    return (*m_pixels)[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                       static_cast<std::size_t>(x)];
}

void Bitmap::setPixel(int x, int y, std::uint32_t argb)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    // Other pictures may share the vector, so it is copied before the write; otherwise the change
    // would show in them too. A sole owner writes in place.
    if (m_pixels.use_count() > 1) {
        m_pixels = std::make_shared<std::vector<std::uint32_t>>(*m_pixels);
    }
    (*m_pixels)[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                static_cast<std::size_t>(x)] = argb;
}

std::span<const std::uint32_t> Bitmap::pixels() const
{
    if (!m_pixels) {
        return {};
    }
    return {m_pixels->data(), m_pixels->size()};
}

bool Bitmap::operator==(const Bitmap& other) const
{
    // The sizes must be compared as well, because a 2 by 3 and a 3 by 2 picture can hold the same
    // row of values.
    return m_width == other.m_width && m_height == other.m_height &&
           std::ranges::equal(pixels(), other.pixels());
}

std::optional<Bitmap> decodeBmp(std::string_view bytes)
{
    if (!plausibleBmp(bytes)) {
        return std::nullopt;
    }
    GErrorPtr createError;
    // The loader is released when this function returns, by which time fromPixbuf has copied the
    // pixels it owns.
    const GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("bmp", outPtr(createError)));
    if (!loader) {
        logWarning("no BMP reader: %s", messageOf(createError));
        return std::nullopt;
    }
    GdkPixbuf* pixbuf = loadPixbuf(loader.get(), bytes);
    if (pixbuf == nullptr) {
        return std::nullopt;
    }
    return fromPixbuf(pixbuf);
}

std::optional<Bitmap> readBmpFile(const std::filesystem::path& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    // The size is tested before the file is read, so an oversized one does not get into memory.
    // decodeBmp tests the length again, on the bytes that were really read.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > maxBitmapFileBytes) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return decodeBmp(*bytes);
}

std::string encodeBmp(const Bitmap& picture)
{
    if (picture.isEmpty() ||
        static_cast<std::int64_t>(picture.width()) * picture.height() > maxBitmapPixels) {
        return {};
    }
    const std::uint32_t width = static_cast<std::uint32_t>(picture.width());
    const std::uint32_t height = static_cast<std::uint32_t>(picture.height());
    // This cannot overflow: at most 16777216 pixels of 4 bytes make 67108864 bytes, and the 54
    // header bytes still fit, also below maxBitmapFileBytes. Pixels of 4 bytes need no row
    // padding.
    const std::uint32_t imageBytes = width * height * 4;
    const std::uint32_t pixelOffset = fileHeaderBytes + infoHeaderBytes;

    std::string out;
    out.reserve(pixelOffset + imageBytes);
    // BITMAPFILEHEADER
    out += "BM";
    putU32(out, pixelOffset + imageBytes); // bfSize
    putU16(out, 0);                        // bfReserved1
    putU16(out, 0);                        // bfReserved2
    putU32(out, pixelOffset);              // bfOffBits
    // BITMAPINFOHEADER
    putU32(out, infoHeaderBytes); // biSize
    putU32(out, width);           // biWidth
    putU32(out, height);          // biHeight: positive, rows from the bottom up
    putU16(out, 1);               // biPlanes
    putU16(out, 32);              // biBitCount
    putU32(out, compressionRgb);  // biCompression
    putU32(out, imageBytes);      // biSizeImage
    putU32(out, 0);               // biXPelsPerMeter
    putU32(out, 0);               // biYPelsPerMeter
    putU32(out, 0);               // biClrUsed
    putU32(out, 0);               // biClrImportant
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t argb = picture.pixel(x, y);
            out.push_back(static_cast<char>(argb & 0xFF));         // blue
            out.push_back(static_cast<char>((argb >> 8) & 0xFF));  // green
            out.push_back(static_cast<char>((argb >> 16) & 0xFF)); // red
            out.push_back('\0');                                   // unused
        }
    }
    return out;
}

bool writeBmpFile(const std::filesystem::path& path, const Bitmap& picture)
{
    const std::string bytes = encodeBmp(picture);
    // An empty string means there was nothing to encode, and the path is then left untouched.
    return !bytes.empty() && writeFileAtomically(path, bytes);
}

} // namespace zoobrix
