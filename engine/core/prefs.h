// The player's preferences and per-profile values, enciphered in "user:prefs.dat". Every
// installation sharing the file keeps its own global section and numbered user sections.
#pragma once
#include "engine/core/cipher.h"
#include "engine/core/string.h"

#include <cstdint>
#include <map>
#include <vector>

// Highest user section index a file may hold; also the most users SetString will make.
constexpr int kPrefsMaxUserIndex = 1024;

class TPrefs {
public:
    // Keys the cipher with the setting "encryptionkey" and loads the file.
    explicit TPrefs(bool saveEnabled);
    ~TPrefs();  // does not save
    TPrefs(const TPrefs&) = delete;
    TPrefs& operator=(const TPrefs&) = delete;

    // user -1 is the global section, 0.. the users.
    TString GetString(const TString& key, const TString& defaultValue, int user) const;
    int GetInt(const TString& key, int defaultValue, int user) const;
    void SetString(const TString& key, const TString& value, int user, bool saveNow);
    void SetInt(const TString& key, int value, int user, bool saveNow);

    int GetUserCount() const;
    // Later users move down by one; nothing is saved.
    void RemoveUser(int user);

    // Writes the whole file through a temporary file renamed over it, so a failed write
    // leaves the old file as it was. False (and a log line) on failure. A file that was there
    // but could not be read is never written over in this run.
    bool Save();

    // Whether the file loaded whole (or was not there). A damaged file keeps what could be read;
    // it is written again only through an explicit Save, that is once the player changes something.
    bool LoadedWhole() const { return mLoadFault == LoadFault::None; }
    bool CouldNotBeRead() const { return mLoadFault == LoadFault::Unreadable; }

    const TString& GetInstallKey() const { return mInstallKey; }

private:
    using ValueMap = std::map<TString, TString>;
    using Section = std::vector<ValueMap>;  // element 0 global, i + 1 user i

    enum class LoadFault { None, Damaged, Unreadable };

    void Load();
    bool ImportXml();  // false when the older form fails its check
    // Reads the record at offset; false with the reason when the bytes hold no whole record.
    bool ReadRecord(const std::vector<uint8_t>& bytes, size_t* offset, std::vector<uint8_t>& payload,
                    char (&tag)[5], TString* reason);
    void AppendEnciphered(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& plain);
    void AppendValues(std::vector<uint8_t>& out, const Section& section);
    void SelectSection(const TString& installKey);

    TCipher mCipher;
    std::map<TString, Section> mSections;
    Section* mCurrent = nullptr;
    TString mKey;
    TString mFileName;
    TString mInstallKey;
    bool mSaveEnabled;
    LoadFault mLoadFault = LoadFault::None;
    bool mRefusalLogged = false;
};
