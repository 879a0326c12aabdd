// The player registry: each player's display name and the file stem that names the player's
// saved files, kept in "common:usermap.dat". One object for the run, reached through Get().
#pragma once
#include "engine/core/string.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class UserMap {
public:
    UserMap();   // becomes the global instance, then loads the file
    ~UserMap();  // saves the file and clears the global instance
    UserMap(const UserMap&) = delete;
    UserMap& operator=(const UserMap&) = delete;

    static UserMap* Get();  // null outside the registry's lifetime

    // Replaces the map with the file's pairs; a missing file gives an empty registry. A file
    // that is there but cannot be read loads nothing and is never saved over until a later
    // Load reads it; a damaged one (bytes the game never writes there, an entry cut off) keeps
    // the pairs that could be read and is saved again only once Mend or the player changes it.
    // Both are logged. Entries whose stem could name another file are dropped (logged): their
    // players get fresh stems.
    void Load();
    // Puts the registry right against the players the preferences list, whose names its names
    // are, and the player files on the disk (user_map_mend.cpp): a name one byte off a listed
    // player's is that player's, a stem whose player file is gone while one unclaimed player file
    // is one byte off it is that file's, several such files become players of their own, and a
    // damaged file's leftovers are nobody's. What it changed is saved, the old file kept as
    // "usermap.dat.bad" first. Answers what the player is to be told, "" when nothing changed.
    TString Mend(const std::vector<TString>& players);
    // A lower-case stem is a registered player's, or one of its weeks' ("anna4" for "anna").
    bool OwnsStem(const std::string& lowerStem) const;
    // Writes the file through a temporary file; false (and a log line) when it failed or the
    // file may not be written (see Load).
    bool Save();
    bool CouldNotBeRead() const { return mHold == Hold::ForRun; }

    // Registers a player the preferences know and the registry lost, keeping any files that
    // fit the new stem; nothing is deleted. This is no change of the player's: a damaged file
    // stays as it is.
    void AddMissingUser(const TString& name);

    // The preferences, which list the players, could not be read: whatever is added or renamed
    // now could not be matched with them later, so nothing is saved over the file in this run.
    void HoldForRun();

    TString GetStem(const TString& name) const;  // "" for a name not registered
    // Registers the name with a stem whose files no other player, registered or not, has on the
    // disk. A name that is already registered gets a new stem; its old player's files stay.
    void AddUser(const TString& name);
    // Deletes the player's file and week snapshots and forgets the name.
    void RemoveUser(const TString& name);
    // Gives the player a new display name, keeping its stem and so its saves. A player of the
    // new name loses only its entry: its files stay.
    void RenameUser(const TString& oldName, const TString& newName);

    const std::map<TString, TString>& GetEntries() const { return mMap; }

private:
    void Forget(const TString& name);  // RemoveUser without saving
    void PlayerChanged();              // a damaged file may now be written
    // A stem free of the registry's stems and of the others given (lower case).
    TString MakeStem(const TString& name, bool nameWasStem, const std::set<std::string>& taken = {}) const;
    bool IsStemFree(const TString& candidate, const std::set<std::string>& taken) const;
    // Some stem is base itself or base followed by digits: every base + number collides with it.
    bool BlocksEveryNumber(const TString& base, const std::set<std::string>& taken) const;

    std::map<TString, TString> mMap;
    // The file as read, for Mend: its tokens in order, its pairs, and whether pairs past some
    // damage are shifted.
    std::vector<TString> mTokens;
    std::vector<std::pair<TString, TString>> mFilePairs;
    bool mDamaged = false;
    bool mShifted = false;
    enum class Hold { None, UntilPlayerChange, ForRun };
    Hold mHold = Hold::None;
    bool mChanged = false;  // the map differs from the file
    bool mRefusalLogged = false;
};

// A stem can name a player's files: 1 to 64 letters, digits, "-" or "_", and not the name of
// a file the game keeps beside them ("prefs", "hiscore", ...).
bool IsValidStem(const TString& stem);
