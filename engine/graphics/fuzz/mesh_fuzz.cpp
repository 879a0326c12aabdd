// Fuzz target: a ".mesh" file through the mesh loader, loaded and reloaded.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/graphics/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzMemoryFile file("fuzz.mesh", data, size);
    TModel model;
    if (model.Init("fuzz.mesh"))
        model.Reload();
    return 0;
}
