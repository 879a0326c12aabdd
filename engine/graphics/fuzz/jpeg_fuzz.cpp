// Fuzz target: a ".jpg" file of the engine's file system through the JPEG decoder.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzMemoryFile file("fuzz.jpg", data, size);
    uint8_t* pixels = nullptr;
    unsigned width = 0, height = 0, side = 0;
    if (DecodeJpeg("fuzz.jpg", &pixels, &width, &height, &side))
        FreeDecodedImage(pixels);
    return 0;
}
