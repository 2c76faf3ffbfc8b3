/*
 * Makes a small bevelled picture from a spot in a captured image, and draws the movable frame that
 * marks such a spot. favouritePictureAt runs the chain: cut a square around the point, bevel its
 * edges, shrink it. SelectionFrame draws by inverting pixels straight in the picture, so drawing
 * twice at one place restores it.
 */
#include "themes/picturecut.h"

#include "themes/manipulatebitmaps.h"

#include <algorithm>
#include <cstdint>

namespace zoobrix {
namespace {

constexpr int cutSize = 100;
constexpr int bevelEdge = 5;
constexpr int bevelStrength = 150;
constexpr int favouriteSize = 70;

std::uint32_t byteAt(std::uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFFu;
}

std::uint32_t clampByte(long value)
{
    // Strengths up to 255 stay in range by themselves; a larger one can overshoot, as darkening
    // 255 by 300 gives -45, which becomes 0.
    return static_cast<std::uint32_t>(std::clamp(value, 0L, 255L));
}

std::uint32_t eachByte(std::uint32_t argb, long (*change)(long, long), long strength)
{
    std::uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        out |= clampByte(change(static_cast<long>(byteAt(argb, shift)), strength)) << shift;
    }
    return out;
}

long lightenByte(long v, long s)
{
    // Moves v towards 255 by s/255 of the distance: 100 at strength 150 gains 91 and becomes 191.
    return v + (s * (255 - v)) / 255;
}

long darkenByte(long v, long s)
{
    // Moves v towards 0 by the same share: 100 at strength 150 loses 58 and becomes 42.
    return v - (s * v) / 255;
}

} // namespace

void bevelPicture(Bitmap& picture, int edge, int strength)
{
    const int w = picture.width();
    const int h = picture.height();
    // Converted to 24 bits: every pixel opaque.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            picture.setPixel(x, y, picture.pixel(x, y) | 0xFF000000u);
        }
    }
    if (edge <= 0) {
        return;
    }
    const long s = strength;
    const auto lighten = [&](int x, int y) {
        picture.setPixel(x, y, eachByte(picture.pixel(x, y), lightenByte, s));
    };
    const auto darken = [&](int x, int y) {
        picture.setPixel(x, y, eachByte(picture.pixel(x, y), darkenByte, s));
    };
    // The bound is inclusive, so an edge of 5 gives a bevel 6 pixels wide.
    for (int r = 0; r <= edge; ++r) {
        const int top = r;
        const int bottom = h - 1 - r;
        for (int c = r; c <= w - 1 - r; ++c) {
            lighten(c, top);
            darken(c, bottom);
        }
        // Fills the side parts of these rows. At c == r it meets pixels the loop above has already
        // changed, so the diagonals are treated twice: a top left corner of 100 goes to 191 and
        // then to 228.
        for (int c = 0; c <= r; ++c) {
            lighten(c, top);
            darken(w - 1 - c, top);
            lighten(c, bottom);
            darken(w - 1 - c, bottom);
        }
    }
    // The rows between the two bands: 6 to 93 for a height of 100 and an edge of 5.
    for (int r = edge + 1; r <= h - edge - 2; ++r) {
        for (int c = 0; c <= edge; ++c) {
            lighten(c, r);
            darken(w - 1 - c, r);
        }
    }
}

Bitmap cutSquare(const Bitmap& picture, int x, int y, int size)
{
    if (size <= 0) {
        return {};
    }
    // Parts of the square outside the picture stay white. With x = 30 and size 100, left is -20,
    // so columns 0 to 19 keep the fill.
    Bitmap square(size, size, 0xFFFFFFFFu);
    const int left = x - size / 2;
    const int top = y - size / 2;
    for (int row = 0; row < size; ++row) {
        const int sy = top + row;
        if (sy < 0 || sy >= picture.height()) {
            continue;
        }
        for (int column = 0; column < size; ++column) {
            const int sx = left + column;
            if (sx >= 0 && sx < picture.width()) {
                square.setPixel(column, row, picture.pixel(sx, sy));
            }
        }
    }
    return square;
}

Bitmap favouritePictureAt(const Bitmap& captured, int x, int y)
{
    Bitmap square = cutSquare(captured, x, y, cutSize);
    // Bevelled before shrinking, so the 6 pixel bevel ends up about 4 pixels wide.
    bevelPicture(square, bevelEdge, bevelStrength);
    return shrinkPicture(square, favouriteSize, favouriteSize);
}

void SelectionFrame::drawInverted(Bitmap& picture, int left, int top)
{
    // Only the white outline changes anything: black combined by exclusive-or leaves a pixel as it is.
    const int fromY = std::max(top, 0);
    const int toY = std::min(top + size, picture.height());
    const int fromX = std::max(left, 0);
    const int toX = std::min(left + size, picture.width());
    for (int y = fromY; y < toY; ++y) {
        const int fy = y - top;
        // One pass with a combined test inverts a corner pixel once; separate passes for rows and
        // columns would invert it twice and leave it unchanged.
        const bool rowOnPen = fy < pen || fy >= size - pen;
        for (int x = fromX; x < toX; ++x) {
            const int fx = x - left;
            if (rowOnPen || fx < pen || fx >= size - pen) {
                picture.setPixel(x, y, picture.pixel(x, y) ^ 0x00FFFFFFu);
            }
        }
    }
}

void SelectionFrame::moveTo(Bitmap& picture, int newX, int newY)
{
    // Inverting again at the old position erases the old frame, which works only if those pixels
    // have not been redrawn since.
    drawInverted(picture, m_x - half, m_y - half);
    m_x = newX;
    m_y = newY;
    drawInverted(picture, m_x - half, m_y - half);
}

void SelectionFrame::reset()
{
    // Forgets the position without erasing, so a frame already drawn stays in its picture.
    m_x = offScreen;
    m_y = offScreen;
}

} // namespace zoobrix
