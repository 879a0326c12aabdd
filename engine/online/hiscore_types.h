// The rows, lists, categories and remembered accounts of the high-score client.
#pragma once
#include "engine/core/string.h"

#include <vector>

// A saved list holds at most this many rows; a full list drops its lowest.
constexpr int kMaxHiscoreRows = 500;

struct HiscoreEntry {
    int rank = 0;
    int score = 0;
    TString name;
    TString gameData;
    TString serverData;  // an XML fragment, such as medal elements
    TString version;
    bool anonymous = true;
    bool submitted = false;
    TString guid;
};

struct HiscoreList {
    TString name;  // the game-mode id
    std::vector<HiscoreEntry> rows;
    int GetCount() const { return int(rows.size()); }
};

struct HiscoreTable {
    TString id;    // sent back as the table parameter
    TString name;  // shown to the player
};

struct HiscoreLogin {
    TString player;   // the game's player name
    TString account;  // the account on the server
    TString password;
};

// How the saved scores read at load: whole (or there were none), or what kept them from the
// player and became of the file.
enum class THiscoreCacheRead {
    Whole,
    Empty,       // an empty file: nothing in it to keep
    Damaged,     // failed its check, or cut: kept as "hiscore.dat.bad" before the next save
    Unreadable,  // could not be read at all: left as it is and never saved over in the run
};
