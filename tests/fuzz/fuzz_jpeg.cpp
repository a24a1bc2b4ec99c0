// libFuzzer target for the JPEG loader: decode the bytes into a target size, as the editors' previews
// do. A damaged file may only end in our Error or load as damaged.
//
// The target is one of three sizes, picked by the input's length: the internet editor's preview
// (260 × 223), a quarter and an eighth of it. Against the small targets, pictures of a few hundred
// pixels a side already take libjpeg's every reduced scale, down to 1/8, and the smooth scaling
// after it; against the preview alone, 1/8 needs a picture of millions of pixels, more than is
// fuzzed (see below).
//
// A picture that declares millions of pixels is decoded whole even when its data ends at once (the
// rest comes out grey): libjpeg clears and fills buffers of that size, a progressive file's
// coefficients for the whole picture among them, which takes a thousand times as long as a small
// one and teaches the fuzzer nothing more: the loader takes the same paths for 1 000 × 1 000
// pixels. Such inputs are left out (and kept out of the corpus); sizes beyond what the loader
// accepts still reach it, so its refusal is fuzzed too. The size is found as libjpeg finds it,
// stray bytes between segments skipped: a walk that gave up on them let the fuzzer through to
// pictures of any size, and most of its time went into clearing their buffers.
#include "platform/base/errors.h"
#include "platform/pictures/jpeg.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace {

constexpr long long kMaxFuzzedPixels = 1000LL * 1000;

const QSize kTargets[] = {QSize(260, 223), QSize(65, 56), QSize(33, 28)};

// The width × height of the first frame header, found as libjpeg's marker reader finds it: bytes
// up to the next 0xFF are skipped (libjpeg warns of them and reads on), as are fill bytes and a
// stuffed 0xFF 0x00; a segment is skipped by its length. 0 when the file has no frame header
// before its first scan or its end.
long long declaredPixels(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 2;   // after SOI
    for (;;) {
        while (i < size && data[i] != 0xFF)
            ++i;
        while (i < size && data[i] == 0xFF)
            ++i;
        if (i >= size)
            return 0;
        const std::uint8_t marker = data[i++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))   // no length
            continue;
        if (marker == 0xDA || marker == 0xD9)
            return 0;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 7 > size)
                return 0;
            const long long height = data[i + 3] << 8 | data[i + 4];
            const long long width = data[i + 5] << 8 | data[i + 6];
            return width * height;
        }
        if (i + 2 > size)
            return 0;
        i += static_cast<std::size_t>(data[i] << 8 | data[i + 1]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const long long pixels = declaredPixels(data, size);
    if (pixels > kMaxFuzzedPixels && pixels <= kMaxJpegPixels)
        return -1;
    try {
        const QSize target = kTargets[size % std::size(kTargets)];
        const JpegImage jpeg =
            decodeJpeg(std::string_view(reinterpret_cast<const char*>(data), size), target, "fuzz.jpg");
        if (jpeg.image.size() != target)
            std::abort();
    } catch (const Error&) {
    }
    return 0;
}
