// Fuzz target: an ".xml" animation description through its reader.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/graphics/animation_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzMemoryFile file("fuzz.xml", data, size);
    TAnimationRecord record;
    ReadAnimationXml("fuzz.xml", &record);
    return 0;
}
