// Fuzz target for the BMP reader of the theme storage: whatever the bytes, decodeBmp must return
// a picture or nothing, never crash, hang or read out of bounds.
//
// Built and run by scripts/fuzz.sh; seeds in fuzz/corpus/bmp_fuzz.

#include "themes/bitmap.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const std::optional<zoobrix::Bitmap> picture = zoobrix::decodeBmp(bytes)) {
        // Every pixel of a decoded picture must be readable, and it must encode again.
        std::uint32_t sum = 0;
        for (const std::uint32_t pixel : picture->pixels()) {
            sum += pixel;
        }
        static_cast<void>(sum);
        static_cast<void>(zoobrix::encodeBmp(*picture));
    }
    return 0;
}
