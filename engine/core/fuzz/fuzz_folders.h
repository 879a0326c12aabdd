// Shared set-up of the fuzz targets that read and write the player's folders: one scratch tree
// per process (user, common, desktop, log and assets folders) with the engine's roots on it.
#pragma once
#include "engine/core/log.h"
#include "engine/core/path_map.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// The tree's root; made, and the engine's folders set on it, on the first call. Files the code
// under test writes stay inside it, and the log goes to its "log" folder. The tree is removed
// when the process ends.
inline const std::string& ScratchFolders() {
    static const std::string root = [] {
        // In memory where the system has such a folder: the saves under test flush every file to
        // the disk, which there costs nothing.
        std::error_code noShm;
        const bool shm = std::filesystem::is_directory("/dev/shm", noShm);
        std::filesystem::path base = (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
                                     ("tw-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(base);
        for (const char* sub : {"user", "common", "desktop", "assets", "log"})
            std::filesystem::create_directories(base / sub);
        const std::string text = base.string();
        SetLogFolder((text + "/log").c_str());
        ParseHiddenAssetList("-*", true);
        SetPathRoots((text + "/user").c_str(), (text + "/common").c_str(), (text + "/desktop").c_str());
        SetAssetFolder((text + "/assets").c_str());
        static std::string removeAtExit;
        removeAtExit = text;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return text;
    }();
    return root;
}

// Empties the user and common folders, so one input's saves never meet the next input.
inline void ClearPlayerFolders() {
    const std::string& root = ScratchFolders();
    for (const char* sub : {"user", "common"}) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(root + "/" + sub, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace fuzz
