// Fuzz target: a ".png" file of the engine's file system through the PNG decoder.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/graphics/image_decode.h"
#include "engine/graphics/image_decoder.h"

// As a caller that takes pictures up to 2048 pixels a side: bigger squares cost time, not coverage.
static const tw_image_limits kLimits{0, 2048u * 2048u * 4u};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzMemoryFile file("fuzz.png", data, size);
    uint8_t* pixels = nullptr;
    unsigned width = 0, height = 0, side = 0;
    bool hasAlpha = false;
    if (DecodePng("fuzz.png", &pixels, &width, &height, &side, &hasAlpha, &kLimits))
        FreeDecodedImage(pixels);
    return 0;
}
