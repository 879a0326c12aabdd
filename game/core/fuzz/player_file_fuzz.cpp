// Fuzz target: the story player's file "user:<stem>.dat" as the game meets it: read, then saved
// again, and what was saved must read back whole with the same values.
#include "engine/core/fuzz/fuzz_folders.h"
#include "game/core/player_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = fuzz::ScratchFolders();
    fuzz::ClearPlayerFolders();
    std::ofstream(root + "/user/fuzz.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    PlayerFileData read;
    bool damaged = false;
    ReadPlayerFile("fuzz", &read, &damaged);
    // A damaged file's week may be lower than its best days: the game goes on from that week and
    // saves no best day it cannot hold.
    for (int week = 1; week <= kWeekCount; ++week)
        if (!CanHoldBestDay(week, read.highestWeek))
            read.bestEarnings[size_t(week) - 1] = 0;
    if (!WritePlayerFile("fuzz", read))
        return 0;
    PlayerFileData again;
    damaged = true;
    if (!ReadPlayerFile("fuzz", &again, &damaged) || damaged || again.highestWeek != read.highestWeek ||
        again.bestEarnings != read.bestEarnings) {
        std::fprintf(stderr, "the saved player file does not read back whole\n");
        std::abort();
    }
    return 0;
}
