// A player left in a test's data folder: preferences and registry written by the game's code.
#include "game/core/startup/tests/stored_player.h"

#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/core/prefs.h"
#include "game/core/game_settings.h"
#include "game/core/user_map.h"

#include <filesystem>
#include <fstream>

// Prepares a saved player on disk for a separately run game to load. While a StoredPlayerFolders
// lives, the engine's process-wide path roots and settings point into the test's folder, so the
// preferences and user registry written meanwhile land there. LeaveWeek builds on that: it
// registers the player first, then writes an edited copy of the week-2 snapshot and a player file
// beside it. Because those globals are shared, destroying one instance also resets them for
// another still alive.
StoredPlayerFolders::StoredPlayerFolders(const std::string& folder) : mUser(folder + "/data/Quillbrook/furrowdale") {
    ClearGlobalSettings();
    SetGameSettings();
    const std::string common = folder + "/data/tanglewood-common/Quillbrook/furrowdale";
    std::filesystem::create_directories(mUser);
    std::filesystem::create_directories(common);
    SetPathRoots(mUser.c_str(), common.c_str(), "");
    SetGlobalSetting(kSettingInstallKey, FurrowdaleInstallKey().c_str());
}

std::string FurrowdaleInstallKey() {
    // parent_path drops the program's name and the separator before it, so the slash is put back.
    return std::filesystem::weakly_canonical(TW_FURROWDALE).parent_path().string() + "/";
}

StoredPlayerFolders::~StoredPlayerFolders() {
    SetPathRoots("", "", "");
    ClearGlobalSettings();
}

std::string StoredPlayerFolders::LeaveCurrentPlayer(const char* name) {
    TPrefs prefs(true);
    prefs.SetString("name", name, 0, false);
    prefs.SetInt("curuser", 0, -1, true);
    UserMap registry;
    registry.AddUser(name);
    return registry.GetStem(name).CStr();
}

std::pair<std::string, std::string> LeaveCurrentPlayerIn(const std::string& folder, const char* name) {
    StoredPlayerFolders folders(folder);
    // The pair holds its own strings, so they stay valid once `folders` is destroyed and the roots
    // are reset.
    return {folders.User(), folders.LeaveCurrentPlayer(name)};
}

std::vector<std::string> WeekTwoSnapshotWords() {
    std::ifstream in(TW_TEST_DATA_DIR "/continued/week2.dat");
    std::vector<std::string> words;
    // An unreadable file yields an empty list, so callers check the size before indexing.
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool LeaveWeek(const std::string& folder, const char* name, int week, const std::vector<int>& done,
               const std::vector<UpgradeId>& owned, int cash) {
    const auto [user, stem] = LeaveCurrentPlayerIn(folder, name);
    std::vector<std::string> words = WeekTwoSnapshotWords();
    // 51 is 11 + 40, just past the last upgrade flag, so the indices written below exist.
    if (words.size() < 51)
        return false;
    // Words 1..7 the tutorial flags, 8 the cash, 10 the week, 11.. the upgrade flags.
    for (int i = 1; i <= 7; ++i)
        words[size_t(i)] = "0";
    // Tutorials count from 0: 0 sets word 1 and 6 sets word 7.
    for (int tutorial : done)
        words[size_t(1 + tutorial)] = "1";
    words[8] = std::to_string(cash);
    words[10] = std::to_string(week);
    // Flags are only added; upgrades the snapshot already owns stay owned.
    for (UpgradeId id : owned)
        words[size_t(11 + Number(id))] = "1";
    std::ofstream snapshot(user + "/" + stem + std::to_string(week) + ".dat");
    for (const std::string& word : words)
        snapshot << word << ' ';
    std::ofstream player(user + "/" + stem + ".dat");
    player << "ver030 " << week << ' ';  // the week reached, then the takings of the 52 weeks
    // For week 19 this writes nineteen 60s, then thirty-three 0s.
    for (int each = 1; each <= 52; ++each)
        player << (each <= week ? "60 " : "0 ");
    return bool(snapshot) && bool(player);
}
