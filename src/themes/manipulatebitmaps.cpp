/*
 * Shrinks a bitmap by averaging the source pixels under each target pixel. spanFor turns one
 * target column or row into a range of source indexes with a weight at both ends, and
 * shrinkPicture multiplies column and row weights to get the share of a source pixel. The colour
 * sums are divided by the sum of those same weights, so the spans need not add up to an exact
 * area.
 */
#include "themes/manipulatebitmaps.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace zoobrix {
namespace {

// Which source pixels one target pixel covers along an axis, and the weights of the first and the last.
struct Span
{
    // Both ends are inclusive; pixels strictly between them count in full.
    int first = 0;
    int last = 0;
    double wFirst = 1.0;
    double wLast = 1.0;

    double weight(int i) const
    {
        if (i == first) {
            return wFirst;
        }
        return i == last ? wLast : 1.0;
    }
};

// For 100 pixels onto 70, k = 1 covers 1.43 to 2.86: pixel 1 weighs 0.57 and pixel 2 weighs 0.86.
Span spanFor(int k, int target, int source)
{
    // The bounds are worked out in extended precision and then rounded to double.
    const double start =
        static_cast<double>(static_cast<long double>(k) / static_cast<long double>(target) * source);
    const double end =
        static_cast<double>(static_cast<long double>(k + 1) / static_cast<long double>(target) * source);
    Span span;
    const double startWhole = std::trunc(start);
    span.first = static_cast<int>(startWhole);
    span.wFirst = 1.0 - (start - startWhole);
    const double endWhole = std::trunc(end);
    // An end on a pixel boundary belongs to the pixel before it: k = 6 of 70 ends at 10.0, so the
    // last pixel is 9, with full weight.
    if (end != endWhole) {
        span.last = static_cast<int>(endWhole);
        span.wLast = end - endWhole;
    } else {
        span.last = static_cast<int>(endWhole) - 1;
        span.wLast = 1.0;
    }
    // With both ends inside one pixel, the weight is the covered width: 0.33 to 0.67 gives 0.67 -
    // (1 - 0.67) = 0.33.
    if (span.first == span.last) {
        span.wFirst = span.wFirst - (1.0 - span.wLast);
        span.wLast = span.wFirst;
    }
    // Rounding at the far edge never reaches past the source.
    if (span.last > source - 1) {
        span.last = source - 1;
    }
    if (span.first > span.last) {
        span.first = span.last;
    }
    return span;
}

std::uint32_t channel(std::uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFFu;
}

} // namespace

Bitmap shrinkPicture(const Bitmap& source, int width, int height)
{
    if (source.isEmpty() || width < 1 || height < 1) {
        return {};
    }
    // Column spans are the same for every row, so they are worked out once.
    std::vector<Span> columns;
    columns.reserve(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        columns.push_back(spanFor(x, width, source.width()));
    }
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const Span rows = spanFor(y, height, source.height());
        for (int x = 0; x < width; ++x) {
            const Span& cols = columns[static_cast<std::size_t>(x)];
            double blue = 0.0;
            double green = 0.0;
            double red = 0.0;
            double weights = 0.0;
            for (int j = rows.first; j <= rows.last; ++j) {
                const double wy = rows.weight(j);
                for (int i = cols.first; i <= cols.last; ++i) {
                    const double w = cols.weight(i) * wy;
                    const std::uint32_t p = source.pixel(i, j);
                    blue += w * channel(p, 0);
                    green += w * channel(p, 8);
                    red += w * channel(p, 16);
                    weights += w;
                }
            }
            // Rounded to the nearest whole number, ties to the even one (the default rounding mode).
            const auto mean = [weights](double sum) {
                return weights > 0.0 ? static_cast<std::uint32_t>(std::nearbyint(sum / weights)) & 0xFFu : 0u;
            };
            pixels.push_back(0xFF000000u | mean(red) << 16 | mean(green) << 8 | mean(blue));
        }
    }
    return Bitmap(width, height, std::move(pixels));
}

} // namespace zoobrix
