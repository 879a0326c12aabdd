// Fuzz target: an ".anm" animation through the binary reader, from a file and from bytes.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/graphics/animation_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TAnimationRecord record;
    ParseAnimationBinary(std::vector<uint8_t>(data, data + size), &record);
    TFuzzMemoryFile file("fuzz.anm", data, size);
    TAnimationRecord fromFile;
    ReadAnimationBinary("fuzz.anm", &fromFile);
    return 0;
}
