#pragma once

#include "themes/bitmap.h"

namespace zoobrix {

// The favourite editor's work on a picture of the browser screen, free of any window system.

// Gives a picture a raised edge edge + 1 pixels wide: the bands along the top and left edges are lightened,
// those along the bottom and right edges darkened, each colour byte v by strength s (lighten: v + s × (255 −
// v) div 255; darken: v − s × v div 255, limited to 0..255). Where the bands meet some pixels change twice,
// in a fixed order. The picture becomes opaque (24-bit colour); with edge 0 nothing else changes.
void bevelPicture(Bitmap& picture, int edge, int strength);

// The square of side size whose centre is (x, y) in picture: from (x − size/2, y − size/2), right and bottom
// edges excluded. Where it reaches beyond the picture it is white.
Bitmap cutSquare(const Bitmap& picture, int x, int y, int size);

// A favourite picture from a captured screen and the point clicked: the 100 × 100 square around the point,
// with a raised edge (5, 150), shrunk to 70 × 70.
Bitmap favouritePictureAt(const Bitmap& captured, int x, int y);

// The frame that follows the mouse over the captured screen: 110 × 110 pixels, black with a white outline
// 4 pixels wide along its edges, drawn by exclusive-or into the picture, so that only the outline shows
// (inverted) and drawing it twice at the same place restores the picture.
class SelectionFrame
{
public:
    static constexpr int size = 110;
    static constexpr int half = 55;
    static constexpr int pen = 4;
    static constexpr int offScreen = -100; // the last point after a new capture

    // The frame drawn centred on (x, y) before: it is wiped out, and drawn centred on (newX, newY).
    void moveTo(Bitmap& picture, int newX, int newY);
    // A new capture: the frame is not in the picture.
    void reset();

    int x() const { return m_x; }
    int y() const { return m_y; }

    // Draws the frame in invert mode with its top left corner at (left, top).
    static void drawInverted(Bitmap& picture, int left, int top);

private:
    int m_x = offScreen;
    int m_y = offScreen;
};

} // namespace zoobrix
