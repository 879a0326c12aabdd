// Fuzz target: a pack file's directory mounted from disk, then the entries named "a" and "b"
// read whole through the path map.
#include "engine/core/file.h"
#include "engine/core/pack_file.h"
#include "engine/core/path_map.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// One file per process, removed at exit; every input overwrites it.
struct PackOnDisk {
    std::string path = "/tmp/tw-fuzz-pack-" + std::to_string(getpid()) + ".qmp";
    ~PackOnDisk() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PackOnDisk pack;
    if (FILE* out = std::fopen(pack.path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    if (MountPackFile(TString("::") + pack.path.c_str())) {
        for (const char* name : {"a", "b"}) {
            if (TFile* file = FileOpen(name, kFileRead)) {
                char buffer[4096];
                while (FileRead(file, buffer, sizeof buffer) > 0) {
                }
                FileSeek(file, -3, kSeekEnd);
                FileRead(file, buffer, 8);
                FileClose(file);
            }
        }
    }
    ClearAssetNameMap();
    return 0;
}
