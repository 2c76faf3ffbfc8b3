// Fuzz target for the BMP reader of the theme storage: whatever the bytes, decodeBmp must return
// a picture or nothing, never crash, hang or read out of bounds.
//
// Not part of the normal build. Build and run it by hand with clang and libFuzzer, for example:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I src \
//       fuzz/bmp_fuzz.cpp src/themes/bitmap.cpp src/common/atomicfile.cpp \
//       $(pkg-config --cflags --libs gdk-pixbuf-2.0) -o /tmp/bmp_fuzz
//   mkdir -p /tmp/bmp_corpus && /tmp/bmp_fuzz -max_len=4096 -max_total_time=300 /tmp/bmp_corpus
//
// A few real BMP files in the corpus folder (any picture saved by the program itself will do) help
// the fuzzer past the header checks quickly.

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
