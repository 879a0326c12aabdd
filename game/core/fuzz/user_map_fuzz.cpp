// Fuzz target: the player registry "common:usermap.dat" as the game meets it: loaded at start-up,
// mended against the players the preferences list and the files on the disk, then a player
// added, renamed and removed. A registry that was saved must read back the same.
#include "engine/core/fuzz/fuzz_folders.h"
#include "game/core/user_map.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = fuzz::ScratchFolders();
    fuzz::ClearPlayerFolders();
    std::ofstream(root + "/common/usermap.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Files of the stems the registry names, which adding or removing a player may delete.
    std::ofstream(root + "/user/autopilot.dat") << "ver030\n";
    std::ofstream(root + "/user/autopilot4.dat") << "ver030\n";
    std::ofstream(root + "/user/bob.dat") << "ver030\n";
    std::ofstream(root + "/user/bod.dat") << "ver030\n";

    std::map<TString, TString> saved;
    bool wasSaved = false;
    {
        UserMap users;
        users.Mend({"Autopilot", "Bob", "Cy"});
        for (const auto& [name, stem] : users.GetEntries())
            if (!IsValidStem(stem) || users.GetStem(name) != stem)
                std::abort();  // a stem that could name another file reached the game
        if (!users.GetEntries().empty()) {
            const TString first = users.GetEntries().begin()->first;
            users.RenameUser(first, "Renamed");
        }
        users.AddUser("Autopilot");
        users.AddUser("autopilot");
        if (users.GetEntries().size() > 2)
            users.RemoveUser(std::prev(users.GetEntries().end())->first);
        for (const auto& [name, stem] : users.GetEntries())
            if (!IsValidStem(stem))
                std::abort();
        wasSaved = users.Save();
        saved = users.GetEntries();
    }
    if (wasSaved) {
        UserMap again;
        if (again.GetEntries() != saved) {
            std::fprintf(stderr, "the saved registry reads back %zu players of %zu\n", again.GetEntries().size(),
                         saved.size());
            std::abort();
        }
    }
    return 0;
}
