// The player's preferences and per-profile values, enciphered in "user:prefs.dat". Every
// installation sharing the file keeps its own global section and numbered user sections.
#pragma once
#include "engine/core/cipher.h"
#include "engine/core/string.h"

#include <cstdint>
#include <map>
#include <vector>

class TFile;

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
    // leaves the old file as it was. False (and a log line) on failure.
    bool Save();

    const TString& GetInstallKey() const { return mInstallKey; }

private:
    using ValueMap = std::map<TString, TString>;
    using Section = std::vector<ValueMap>;  // element 0 global, i + 1 user i

    void Load();
    void ImportXml();
    bool ReadRecord(TFile* file, std::vector<uint8_t>& payload, char (&tag)[5]);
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
};
