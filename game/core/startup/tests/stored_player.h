// A player left in a test's data folder by the game's own code, as an earlier game leaves one.
#pragma once
#include <string>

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
