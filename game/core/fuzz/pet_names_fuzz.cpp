// Fuzz target: "pet_names.txt" through the name list the shop draws new pets' names from. Every
// name must stay one word (the week snapshot stores it as one), and never be empty.
#include "engine/core/fuzz/fuzz_input.h"
#include "game/core/pet_name_list.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzMemoryFile file("pet_names.txt", data, size);
    PetNameList names;
    names.Load("pet_names.txt");
    for (int i = 0; i < names.Count(); ++i) {
        const TString& name = names.At(i);
        if (name.IsEmpty())
            std::abort();
        for (int c = 0; c < name.Length(); ++c) {
            const unsigned char byte = static_cast<unsigned char>(name.CStr()[c]);
            if (byte <= ' ' || byte > 127)
                std::abort();  // it would read back as more than one word
        }
    }
    names.Pick(12345);
    return 0;
}
