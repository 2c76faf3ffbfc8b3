#pragma once

#include "themes/bitmap.h"

namespace zoobrix {

// Scales a picture down to width × height by area averaging: each target pixel is the mean of the source
// pixels under it, each weighted by the part of it that the target pixel covers. Blue, green and red are
// averaged; the source's alpha is not used and the result is opaque (its BMP form stores a fourth byte of
// 0). An empty source or a size below 1 gives an empty picture. Meant for reductions (a 100 × 100 square to
// a 70 × 70 favourite picture); a target larger than the source on an axis repeats source pixels.
Bitmap shrinkPicture(const Bitmap& source, int width, int height);

} // namespace zoobrix
