// A player left in a test's data folder by the game's own code, as an earlier game leaves one.
#pragma once
#include "game/core/upgrade_ids.h"

#include <string>
#include <utility>
#include <vector>

// While it lives, the game's settings and its user and common folders under FOLDER/data are the
// built game's own (its folder is its install key, as the preferences' section is chosen), so
// what the test writes through the engine is what `furrowdale` reads there.
class StoredPlayerFolders {
public:
    explicit StoredPlayerFolders(const std::string& folder);
    ~StoredPlayerFolders();
    StoredPlayerFolders(const StoredPlayerFolders&) = delete;
    StoredPlayerFolders& operator=(const StoredPlayerFolders&) = delete;

    const std::string& User() const { return mUser; }
    // Registers the player and makes it the current one in the preferences; its file stem.
    std::string LeaveCurrentPlayer(const char* name);

private:
    std::string mUser;
};

// The built game's install key, which chooses its section of the preferences: its folder as the
// running game finds it, links resolved (a build configured through a linked folder names it so).
std::string FurrowdaleInstallKey();

// NAME left as the current player in FOLDER's data; answers its user folder and file stem.
std::pair<std::string, std::string> LeaveCurrentPlayerIn(const std::string& folder, const char* name);

// NAME left as the current player in FOLDER's data with the week `week` saved, made from the
// committed week-2 snapshot: the tutorials in `done` finished, the upgrades in `owned` bought and
// `cash` in hand; false when the snapshot could not be read.
bool LeaveWeek(const std::string& folder, const char* name, int week, const std::vector<int>& done,
               const std::vector<UpgradeId>& owned, int cash);

// The words of the committed week-2 snapshot, for a test to change and leave as a saved week: the
// tag, the seven tutorial flags, cash, donations and week, 40 upgrade flags, 16 supply counters,
// 112 catalogue entries of five words and then the stock of the sale pets.
std::vector<std::string> WeekTwoSnapshotWords();
