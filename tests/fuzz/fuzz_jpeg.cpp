// libFuzzer target for the JPEG loader: decode the bytes into the internet editor's preview
// (260 × 223). A damaged file may only end in our Error or load as damaged.
//
// A picture that declares millions of pixels is decoded whole even when its data ends at once
// (the rest comes out grey), which takes a thousand times as long as a small one and teaches the
// fuzzer nothing more: the loader takes the same paths for 1 000 × 1 000 pixels. Such inputs are
// left out (and kept out of the corpus); sizes beyond what the loader accepts still reach it, so
// its refusal is fuzzed too.
#include "platform/base/errors.h"
#include "platform/pictures/jpeg.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr long long kMaxFuzzedPixels = 1000LL * 1000;

// The width × height of the first frame header, found by walking the segments as they are laid
// out; 0 when there is none before the first scan or the walk goes astray.
long long declaredPixels(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 2;   // after SOI
    while (i + 4 <= size) {
        if (data[i] != 0xFF)
            return 0;
        const std::uint8_t marker = data[i + 1];
        if (marker == 0xFF) {   // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {   // no length
            i += 2;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(data[i + 2] << 8 | data[i + 3]);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > size)
                return 0;
            const long long height = data[i + 5] << 8 | data[i + 6];
            const long long width = data[i + 7] << 8 | data[i + 8];
            return width * height;
        }
        if (marker == 0xDA || marker == 0xD9)
            return 0;
        i += 2 + length;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const long long pixels = declaredPixels(data, size);
    if (pixels > kMaxFuzzedPixels && pixels <= kMaxJpegPixels)
        return -1;
    try {
        const JpegImage jpeg = decodeJpeg(std::string_view(reinterpret_cast<const char*>(data), size), QSize(260, 223),
                                          "fuzz.jpg");
        if (jpeg.image.size() != QSize(260, 223))
            std::abort();
    } catch (const Error&) {
    }
    return 0;
}
