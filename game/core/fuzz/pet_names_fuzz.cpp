// Fuzz target: "pet_names.txt" through the name list the shop draws new pets' names from. Every
// name must stay one word (the week snapshot stores it as one), and never be empty.
#include "engine/core/fuzz/fuzz_input.h"
#include "game/core/pet_name_list.h"
#include "game/core/word_list.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzMemoryFile file("pet_names.txt", data, size);
    PetNameList names;
    names.Load("pet_names.txt");
    for (int i = 0; i < names.Count(); ++i) {
        const TString& name = names.At(i);
        if (name.IsEmpty())
            std::abort();
        for (int c = 0; c < name.Length(); ++c)
            if (IsWordSeparator(static_cast<uint8_t>(name.CStr()[c])))
                std::abort();  // it would read back as more than one word
    }
    names.Pick(12345);
    return 0;
}
