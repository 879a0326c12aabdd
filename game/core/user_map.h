// The player registry: each player's display name and the file stem that names the player's
// saved files, kept in "common:usermap.dat". One object for the run, reached through Get().
#pragma once
#include "engine/core/string.h"

#include <map>

class UserMap {
public:
    UserMap();   // becomes the global instance, then loads the file
    ~UserMap();  // saves the file and clears the global instance
    UserMap(const UserMap&) = delete;
    UserMap& operator=(const UserMap&) = delete;

    static UserMap* Get();  // null outside the registry's lifetime

    // Replaces the map with the file's pairs; a missing file gives an empty registry.
    void Load();
    // Writes the file through a temporary file; false (and a log line) when it failed.
    bool Save();

    TString GetStem(const TString& name) const;  // "" for a name not registered
    // Registers the name with a stem no other player's files can collide with. A name that is
    // already registered replaces its old player, whose files are deleted.
    void AddUser(const TString& name);
    // Deletes the player's file and week snapshots and forgets the name.
    void RemoveUser(const TString& name);
    // Gives the player a new display name, keeping its stem and so its saves.
    void RenameUser(const TString& oldName, const TString& newName);

    const std::map<TString, TString>& GetEntries() const { return mMap; }

private:
    void Forget(const TString& name);  // RemoveUser without saving
    TString MakeStem(const TString& name, bool nameWasStem) const;
    bool IsStemFree(const TString& candidate) const;
    // Some stem is base itself or base followed by digits: every base + number collides with it.
    bool BlocksEveryNumber(const TString& base) const;

    std::map<TString, TString> mMap;
};
