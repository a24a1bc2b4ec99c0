// libFuzzer target for the JPEG loader: decode the bytes into the internet editor's preview
// (260 × 223). A damaged file may only end in our Error or load as damaged.
#include "platform/errors.h"
#include "platform/jpeg.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const JpegImage jpeg = decodeJpeg(std::string_view(reinterpret_cast<const char*>(data), size), QSize(260, 223),
                                          "fuzz.jpg");
        if (jpeg.image.size() != QSize(260, 223))
            std::abort();
    } catch (const Error&) {
    }
    return 0;
}
