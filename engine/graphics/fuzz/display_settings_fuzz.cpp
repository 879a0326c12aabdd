// Fuzz target: "common:display.xml", the display setting the game writes and reads back at its next
// start, read from any bytes. Written over whatever was there, the setting must read back on.
#include "engine/core/fuzz/fuzz_folders.h"
#include "engine/graphics/display_settings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = fuzz::ScratchFolders();
    fuzz::ClearPlayerFolders();
    std::ofstream(root + "/common/display.xml", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    bool on = false;
    ReadLowMemoryVideoSetting(&on);
    on = false;
    if (!WriteLowMemoryVideoSetting() || !ReadLowMemoryVideoSetting(&on) || !on) {
        std::fprintf(stderr, "the setting written does not read back on\n");
        std::abort();
    }
    return 0;
}
