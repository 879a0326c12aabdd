// Fuzz target: a ".png" file of the engine's file system through the PNG decoder, into a buffer of its
// own and straight into rows of a fixed size (as into a texture's surface).
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/graphics/image_file_decode.h"
#include "engine/graphics/image_decoder.h"

// As a caller that takes pictures up to 2048 pixels a side: bigger squares cost time, not coverage.
static const tw_image_limits kLimits{0, 2048u * 2048u * 4u};

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzMemoryFile file("fuzz.png", data, size);
    uint8_t* pixels = nullptr;
    unsigned width = 0, height = 0, side = 0;
    bool hasAlpha = false;
    if (DecodePng("fuzz.png", &pixels, &width, &height, &side, &hasAlpha, &kLimits))
        FreeDecodedImage(pixels);
    constexpr unsigned kSide = 64;
    std::vector<uint8_t> rows(size_t(kSide) * kSide * 4);
    DecodePngInto("fuzz.png", rows.data(), size_t(kSide) * 4, kSide, kSide, &width, &height);
    return 0;
}
