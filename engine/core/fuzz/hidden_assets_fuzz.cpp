// Fuzz target: the hidden-asset list "final.txt" as start-up reads it (the whole file as text,
// words separated by blanks and line ends, "-*" clearing what came before), then asked about.
#include "engine/core/path_map.h"
#include "engine/core/string.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool cleared = ParseHiddenAssetList(TString(text.data(), int(text.size())).CStr(), true);
    if (cleared && text.find("-*") == std::string::npos)
        std::abort();  // only the word "-*" clears the list
    for (const char* name : {"scripts/mainloop.lua", "SCRIPTS/MAINLOOP.LUA", "-*", ""})
        IsAssetVisible(name);
    // The next input starts from an empty list.
    ParseHiddenAssetList("-*", true);
    return 0;
}
