// Fuzz target: a ".jpg" file of the engine's file system through the JPEG decoder.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/graphics/image_file_decode.h"
#include "engine/graphics/image_decoder.h"

// As a caller that takes pictures up to 2048 pixels a side: bigger squares cost time, not coverage.
static const tw_image_limits kLimits{0, 2048u * 2048u * 4u};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzMemoryFile file("fuzz.jpg", data, size);
    uint8_t* pixels = nullptr;
    unsigned width = 0, height = 0, side = 0;
    if (DecodeJpeg("fuzz.jpg", &pixels, &width, &height, &side, &kLimits))
        FreeDecodedImage(pixels);
    return 0;
}
