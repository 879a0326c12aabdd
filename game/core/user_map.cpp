// The player registry and its file.
#include "game/core/user_map.h"

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/safe_write.h"
#include "engine/core/stored_file.h"
#include "game/core/popup_text.h"
#include "game/core/week_snapshot.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kRegistryFile = "common:usermap.dat";
[[maybe_unused]] const bool kRegistryFileDeclared = DeclareSavedFile("usermap.dat");
constexpr char kSeparator = '|';
constexpr int kMaxStemBytes = 64;
constexpr int kMaxStemNumber = 1000000;
constexpr int kMaxNumberRoom = 8;  // an underscore and the digits of a number below kMaxStemNumber
// A registry of a thousand long names stays far below this; a larger file is not read.
constexpr size_t kMaxRegistryBytes = 1 << 20;
// The files the game keeps beside the players' own in the user and common folders.
constexpr const char* kReservedStems[] = {"prefs", "hiscore", "usermap", "logfile", "metrics", "display"};

UserMap* gUserMap = nullptr;

std::string LowerCopy(const TString& text) {
    std::string lower = text.CStr();
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsAllDigits(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Player files are "stem.dat" and week snapshots "stemN.dat", on a file system that ignores
// case here: two stems collide when they are equal or one is the other followed by digits.
bool StemsCollide(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    const std::string& shorter = a.size() < b.size() ? a : b;
    const std::string& longer = a.size() < b.size() ? b : a;
    return longer.compare(0, shorter.size(), shorter) == 0 && IsAllDigits(longer.substr(shorter.size()));
}

// Letters, digits, "-" and "_" survive; everything else becomes "_".
std::string SanitizeStem(const TString& name) {
    std::string stem = name.CStr();
    for (char& c : stem) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(u < 0x80 && (std::isalnum(u) || c == '-' || c == '_')))
            c = '_';
    }
    if (stem.size() > kMaxStemBytes)
        stem.resize(kMaxStemBytes);
    return stem;
}

// base followed by suffix, cutting base so the whole stays within the stem limit.
std::string WithSuffix(const std::string& base, const std::string& suffix) {
    const size_t room = kMaxStemBytes - suffix.size();
    return (base.size() > room ? base.substr(0, room) : base) + suffix;
}

bool IsReserved(const std::string& lowerStem) {
    for (const char* reserved : kReservedStems)
        if (lowerStem == reserved)
            return true;
    return false;
}

// The stems whose files are in the user folder, registered or not (a registry or preferences that
// could not be read, a player forgotten without its files): "anna4.dat" may be Anna's week 4 or
// the file of a player "anna4", so both are taken. Lower case.
std::set<std::string> StemsOnDisk() {
    std::set<std::string> stems;
    const TString folder = GetUserFolder();
    if (folder.IsEmpty())
        return stems;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.CStr(), error)) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* ending : {".dat", ".dat.bad"}) {
            const size_t length = std::strlen(ending);
            if (name.size() <= length || name.compare(name.size() - length, length, ending) != 0)
                continue;
            std::string stem = name.substr(0, name.size() - length);
            stems.insert(stem);
            while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9')
                stem.pop_back();
            if (!stem.empty())
                stems.insert(stem);
        }
    }
    return stems;
}

// A name as the game writes it: printable, without the separator.
bool IsWrittenName(const TString& name) {
    for (int i = 0; i < name.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name.CharAt(i));
        if (c < 0x20 || c >= 0x7F || c == kSeparator)
            return false;
    }
    return !name.IsEmpty();
}

}  // namespace

bool IsValidStem(const TString& stem) {
    if (stem.IsEmpty() || stem.Length() > kMaxStemBytes)
        return false;
    for (int i = 0; i < stem.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(stem.CharAt(i));
        if (!(c < 0x80 && (std::isalnum(c) || c == '-' || c == '_')))
            return false;
    }
    return !IsReserved(LowerCopy(stem));
}

UserMap::UserMap() {
    gUserMap = this;
    Load();
}

UserMap::~UserMap() {
    if (gUserMap == this)
        gUserMap = nullptr;
    Save();
}

UserMap* UserMap::Get() { return gUserMap; }

void UserMap::Load() {
    mMap.clear();
    mTokens.clear();
    mFilePairs.clear();
    mDamaged = false;
    mShifted = false;
    mHold = Hold::None;
    mChanged = false;
    mRefusalLogged = false;
    const TStoredFile stored = ReadStoredFile(kRegistryFile, kMaxRegistryBytes);
    if (stored.state == TStoredFileState::Missing)
        return;
    if (stored.state == TStoredFileState::Unreadable) {
        mHold = Hold::ForRun;
        LogPrintf("UserMap::Load: %s could not be read (%s); the registry is not saved over in this run",
                  kRegistryFile, stored.reason.CStr());
        return;
    }

    std::vector<TString> tokens;
    std::string token;
    int last = -1;
    const char* damage = nullptr;
    for (uint8_t c : stored.bytes) {
        // The game writes printable ASCII only: anything else is damage, kept in its token so
        // that the pairs around it stay in step.
        if (!damage && (c < 0x20 || c >= 0x7F))
            damage = "it holds bytes the game never writes there";
        last = c;
        if (c == kSeparator) {
            if (!token.empty())
                tokens.emplace_back(token.c_str());
            token.clear();
            continue;
        }
        token += static_cast<char>(c == 0 ? 0x7F : c);  // a NUL would end the token's text
    }
    const bool shifted = (last >= 0 && last != kSeparator) || tokens.size() % 2 != 0;
    if (!damage && last >= 0 && last != kSeparator)
        damage = "it ends inside an entry";
    if (!damage && tokens.size() % 2 != 0)
        damage = "its last name has no stem";
    if (damage) {
        mHold = Hold::UntilPlayerChange;
        LogPrintf("UserMap::Load: %s is damaged (%s); it is kept as it is until a player is added, removed or "
                  "renamed", kRegistryFile, damage);
    }
    mTokens = tokens;
    if (!token.empty())
        mTokens.emplace_back(token.c_str());  // cut off: only Mend may find its player
    mDamaged = damage != nullptr;
    mShifted = shifted;
    mFilePairs.clear();
    for (size_t i = 0; i + 1 < tokens.size(); i += 2)
        mFilePairs.emplace_back(tokens[i], tokens[i + 1]);
    for (size_t i = 0; i + 1 < tokens.size(); i += 2)
        if (IsWrittenName(tokens[i]))
            mMap[tokens[i]] = tokens[i + 1];

    // Stems name files that get deleted: one that could name another file, or another
    // player's, is dropped and its player given a fresh one.
    std::vector<TString> dropped;
    for (auto entry = mMap.begin(); entry != mMap.end();) {
        const TString stem = entry->second;
        bool clash = false;
        for (auto other = mMap.begin(); other != entry && !clash; ++other)
            clash = StemsCollide(LowerCopy(stem), LowerCopy(other->second));
        if (IsValidStem(stem) && !clash) {
            ++entry;
            continue;
        }
        if (!mDamaged)  // a damaged file's damage is logged once
            LogPrintf("UserMap::Load: %s: the stem \"%s\" of \"%s\" %s; the player gets a new one", kRegistryFile,
                      stem.CStr(), entry->first.CStr(), clash ? "names another player's files" : "is not a valid stem");
        dropped.push_back(entry->first);
        entry = mMap.erase(entry);
    }
    for (const TString& name : dropped) {
        const TString stem = MakeStem(name, false);
        if (!stem.IsEmpty())
            mMap[name] = stem;
        mChanged = true;
    }
}

bool UserMap::Save() {
    if (mHold == Hold::ForRun) {
        if (mChanged && !mRefusalLogged)
            LogPrintf("UserMap::Save: %s could not be read at start, so it is not saved over in this run",
                      kRegistryFile);
        mRefusalLogged = mRefusalLogged || mChanged;
        return false;
    }
    if (mHold == Hold::UntilPlayerChange)
        return false;
    std::string text;
    for (const auto& [name, stem] : mMap) {
        text += name.CStr();
        text += kSeparator;
        text += stem.CStr();
        text += kSeparator;
    }
    if (!WriteFileReplacing(kRegistryFile, text.data(), text.size()))
        return false;  // WriteFileReplacing said why
    mChanged = false;
    return true;
}

void UserMap::PlayerChanged() {
    mChanged = true;
    if (mHold == Hold::UntilPlayerChange)
        mHold = Hold::None;
}

bool UserMap::OwnsStem(const std::string& lowerStem) const {
    for (const auto& entry : mMap) {
        const std::string stem = LowerCopy(entry.second);
        if (lowerStem.compare(0, stem.size(), stem) == 0 &&
            (lowerStem.size() == stem.size() || IsAllDigits(lowerStem.substr(stem.size()))))
            return true;
    }
    return false;
}

TString UserMap::GetStem(const TString& name) const {
    const auto found = mMap.find(name);
    return found == mMap.end() ? TString("") : found->second;
}

bool UserMap::IsStemFree(const TString& candidate, const std::set<std::string>& taken) const {
    const std::string lower = LowerCopy(candidate);
    if (IsReserved(lower))
        return false;
    for (const auto& entry : mMap)
        if (StemsCollide(lower, LowerCopy(entry.second)))
            return false;
    for (const std::string& stem : taken)
        if (StemsCollide(lower, stem))
            return false;
    return true;
}

bool UserMap::BlocksEveryNumber(const TString& base, const std::set<std::string>& taken) const {
    const std::string lowerBase = LowerCopy(base);
    auto blocks = [&lowerBase](const std::string& stem) {
        return lowerBase.compare(0, stem.size(), stem) == 0 &&
               (lowerBase.size() == stem.size() || IsAllDigits(lowerBase.substr(stem.size())));
    };
    for (const auto& entry : mMap)
        if (blocks(LowerCopy(entry.second)))
            return true;
    for (const std::string& stem : taken)
        if (blocks(stem))
            return true;
    return false;
}

TString UserMap::MakeStem(const TString& name, bool nameWasStem, const std::set<std::string>& taken) const {
    TString base = SanitizeStem(name).c_str();
    if (!nameWasStem && IsStemFree(base, taken))
        return base;
    // Numbered candidates base2, base3 ... unless a stem blocks every one of them; then the
    // same after an underscore. The base leaves room for the number: cut for each number
    // instead, "D99...9" + n would be "D" + digits again, a million tries that all collide.
    if (base.Length() > kMaxStemBytes - kMaxNumberRoom)
        base = base.Substr(0, kMaxStemBytes - kMaxNumberRoom);
    for (int tries = 0; tries < kMaxStemBytes && BlocksEveryNumber(base, taken); ++tries)
        base = WithSuffix(base.CStr(), "_").c_str();
    for (int number = 2; number < kMaxStemNumber; ++number) {
        const TString candidate = WithSuffix(base.CStr(), std::to_string(number)).c_str();
        if (IsStemFree(candidate, taken))
            return candidate;
    }
    // Only a registry of absurd size gets here; the player then has no saved files.
    LogPrintf("UserMap::AddUser: no free file stem for %s", name.CStr());
    return TString("");
}

void UserMap::AddUser(const TString& name) {
    // The names are checked against the preferences: one registered already means they could not
    // be read. Its old player's files stay, and are never the new player's: a new player's stem
    // is free of every stem in the registry and on the disk.
    const std::string wanted = LowerCopy(SanitizeStem(name).c_str());
    bool nameWasStem = false;
    for (const auto& entry : mMap)
        nameWasStem = nameWasStem || LowerCopy(entry.second) == wanted;
    std::set<std::string> taken = StemsOnDisk();
    const auto old = mMap.find(name);
    if (old != mMap.end()) {
        LogPrintf("UserMap::AddUser: \"%s\" is registered already; its files (\"%s\") are kept and the new player "
                  "gets a stem of its own", name.CStr(), old->second.CStr());
        taken.insert(LowerCopy(old->second));
        mMap.erase(old);
    }
    const TString stem = MakeStem(name, nameWasStem, taken);
    if (!stem.IsEmpty())
        mMap[name] = stem;
    PlayerChanged();
    Save();
}

void UserMap::HoldForRun() {
    if (mHold != Hold::ForRun)
        LogPrintf("UserMap: the players' preferences could not be read, so %s is not saved over in this run",
                  kRegistryFile);
    mHold = Hold::ForRun;
}

void UserMap::AddMissingUser(const TString& name) {
    if (mMap.count(name))
        return;
    const TString stem = MakeStem(name, false);
    if (stem.IsEmpty())
        return;
    mMap[name] = stem;
    mChanged = true;
    Save();
}

void UserMap::Forget(const TString& name) {
    const auto found = mMap.find(name);
    if (found == mMap.end())
        return;
    const TString stem = found->second;
    // Load and MakeStem keep stems valid; a stem that is not would delete a file that is no player's.
    if (IsValidStem(stem)) {
        FileDelete(TString::Format("user:%s.dat", stem.CStr()));
        for (int week = kFirstSnapshotWeek; week <= kLastSnapshotWeek; ++week)
            FileDelete(TString::Format("user:%s%d.dat", stem.CStr(), week));
    }
    mMap.erase(found);
    mChanged = true;
}

void UserMap::RemoveUser(const TString& name) {
    if (!mMap.count(name))
        return;
    Forget(name);
    PlayerChanged();
    Save();
}

void UserMap::RenameUser(const TString& oldName, const TString& newName) {
    if (oldName == newName)
        return;
    const auto found = mMap.find(oldName);
    if (found == mMap.end()) {
        AddUser(newName);
        return;
    }
    const TString stem = found->second;
    mMap.erase(found);
    // The names are checked against the preferences: a registered new name means they could not
    // be read, and its player's files are not the rename's to delete.
    if (mMap.count(newName))
        LogPrintf("UserMap::RenameUser: \"%s\" is registered already; its files (\"%s\") are kept",
                  newName.CStr(), mMap[newName].CStr());
    mMap[newName] = stem;
    PlayerChanged();
    Save();
}

namespace {

// One byte changed, left out or put in: what one damaged byte makes of a name or a stem.
bool OneByteApart(const std::string& a, const std::string& b) {
    if (a == b)
        return false;
    if (a.size() == b.size()) {
        int differ = 0;
        for (size_t i = 0; i < a.size(); ++i)
            differ += a[i] != b[i];
        return differ == 1;
    }
    const std::string& longer = a.size() > b.size() ? a : b;
    const std::string& shorter = a.size() > b.size() ? b : a;
    if (longer.size() != shorter.size() + 1)
        return false;
    size_t same = 0;
    while (same < shorter.size() && shorter[same] == longer[same])
        ++same;
    return longer.compare(same + 1, std::string::npos, shorter, same, std::string::npos) == 0;
}

// The stems of the ".dat" names in the user folder, lower case; the players' among them leave
// out what is another's week ("anna4" beside "anna"). A folder standing in a player file's place
// counts as that file: the player file is there but unreadable, not lost, and the weeks beside it
// stay its weeks.
struct DatFiles {
    std::set<std::string> all;
    std::set<std::string> players;
};

DatFiles DatFilesOnDisk() {
    DatFiles files;
    std::set<std::string> regular;
    const TString folder = GetUserFolder();
    std::error_code error;
    if (folder.IsEmpty())
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.CStr(), error)) {
        const std::string name = LowerCopy(entry.path().filename().string().c_str());
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0 &&
            IsValidStem(name.substr(0, name.size() - 4).c_str())) {
            files.all.insert(name.substr(0, name.size() - 4));
            if (entry.is_regular_file(error))
                regular.insert(name.substr(0, name.size() - 4));
        }
    }
    // "bob_21" is the week 1 of "bob_2" as much as "anna4" is Anna's: any shorter stem the digits
    // may follow counts, not only the one without them all.
    for (const std::string& stem : regular) {
        bool week = false;
        for (size_t end = stem.size(); !week && end > 1 && stem[end - 1] >= '0' && stem[end - 1] <= '9'; --end)
            week = files.all.count(stem.substr(0, end - 1)) > 0;
        if (!week)
            files.players.insert(stem);
    }
    return files;
}

}  // namespace

TString UserMap::Mend(const std::vector<TString>& players) {
    const std::set<TString> listed(players.begin(), players.end());
    // Listed players the file names as they are: no other name is theirs. Out of step, any
    // token may be a name.
    std::set<TString> named;
    if (mShifted) {
        for (const TString& token : mTokens)
            if (listed.count(token))
                named.insert(token);
    } else {
        for (const auto& pair : mFilePairs)
            if (listed.count(pair.first))
                named.insert(pair.first);
    }
    std::map<TString, TString> entries;
    bool changed = mDamaged;
    // The one listed player, not named in the file and not taken, whose name is one byte off.
    auto ownerOf = [&](const TString& name) -> TString {
        if (listed.count(name))
            return entries.count(name) ? TString() : name;
        TString found;
        int count = 0;
        for (const TString& player : players)
            if (!named.count(player) && !entries.count(player) && OneByteApart(name.CStr(), player.CStr())) {
                found = player;
                ++count;
            }
        return count == 1 ? found : TString();
    };
    auto take = [&](const TString& name, const TString& stem) {
        const TString owner = ownerOf(name);
        if (!owner.IsEmpty() && !(owner == name)) {
            LogPrintf("UserMap::Mend: \"%s\" is \"%s\", one byte off", name.CStr(), owner.CStr());
            changed = true;
        }
        if (!owner.IsEmpty())
            entries[owner] = stem;
        return !owner.IsEmpty();
    };
    if (mShifted) {
        // A token too many or too few puts the pairs out of step at the damage: they are read
        // from the front and from the back up to the first that names no player, and what lies
        // between is nobody's (the players it held get their files back by their names).
        size_t front = 0, back = mTokens.size();
        while (front + 1 < back && take(mTokens[front], mTokens[front + 1]))
            front += 2;
        while (back >= front + 2 && take(mTokens[back - 2], mTokens[back - 1]))
            back -= 2;
        for (size_t i = front; i < back; ++i)
            LogPrintf("UserMap::Mend: \"%s\" is out of step after the damage; left out", mTokens[i].CStr());
    } else {
        for (const auto& [name, stem] : mFilePairs)
            if (listed.count(name))
                entries[name] = stem;
        for (const auto& [name, stem] : mFilePairs) {
            if (listed.count(name) || take(name, stem))
                continue;
            // A name no player has: the preferences may have lost the player, unless the file
            // shows damage, whose leftovers are nobody.
            if (mDamaged || !IsWrittenName(name)) {
                LogPrintf("UserMap::Mend: \"%s\" is no player's; left out", name.CStr());
                changed = true;
                continue;
            }
            entries[name] = stem;
        }
    }
    mMap = entries;

    // Stems: one that could name another's files, or whose player file is gone while an
    // unclaimed player file fits it, is mended.
    const DatFiles files = DatFilesOnDisk();
    std::vector<TString> foundAgain;
    TString listedText;
    std::vector<TString> newPlayers;
    for (auto& [name, stem] : mMap) {
        const std::string lower = LowerCopy(stem);
        bool valid = IsValidStem(stem);
        for (const auto& other : mMap)
            valid = valid && (&other.second == &stem || !StemsCollide(lower, LowerCopy(other.second)));
        if (valid && files.all.count(lower))
            continue;
        std::vector<std::string> fits;
        for (const std::string& file : files.players) {
            bool claimed = std::find(newPlayers.begin(), newPlayers.end(), TString(file.c_str())) != newPlayers.end();
            for (const auto& other : mMap)
                claimed = claimed || (&other.second != &stem && StemsCollide(file, LowerCopy(other.second)));
            const bool fitsName = mDamaged && file == LowerCopy(SanitizeStem(name).c_str());
            if (!claimed && (OneByteApart(file, lower) || fitsName))
                fits.push_back(file);
        }
        if (fits.size() == 1) {
            LogPrintf("UserMap::Mend: the files of \"%s\" are \"%s\", not \"%s\"", name.CStr(), fits[0].c_str(),
                      stem.CStr());
            stem = fits[0].c_str();
            foundAgain.push_back(name);
            changed = true;
            continue;
        }
        if (fits.size() > 1) {
            std::string list;
            for (const std::string& file : fits) {
                list += (list.empty() ? "\"" : ", \"") + file + "\"";
                newPlayers.push_back(file.c_str());
            }
            LogPrintf("UserMap::Mend: the files of \"%s\" could be any of %s; each is listed as a player",
                      name.CStr(), list.c_str());
            // The stories' names are not in the message: the rows Change Player adds show them.
            listedText += TString(" ") + LabelText("playerslisted", name);
            changed = true;
        }
        if (!valid) {
            LogPrintf("UserMap::Mend: the stem \"%s\" of \"%s\" cannot be its; the player gets a new one",
                      stem.CStr(), name.CStr());
            stem = "";
            changed = true;
        }
    }
    for (auto entry = mMap.begin(); entry != mMap.end();)
        entry = entry->second.IsEmpty() ? mMap.erase(entry) : std::next(entry);
    for (const TString& file : newPlayers) {
        bool claimed = mMap.count(file) > 0;
        for (const auto& entry : mMap)
            claimed = claimed || StemsCollide(LowerCopy(file), LowerCopy(entry.second));
        if (!claimed)
            mMap[file] = file;
    }
    if (!changed)
        return TString();

    // The damaged file is kept for whoever wants to look; it is never written over with what
    // could not be mended.
    const bool kept = KeepDamagedFileAside(kRegistryFile);
    if (kept) {
        mHold = Hold::None;
        mChanged = true;
        Save();
    } else {
        mHold = Hold::UntilPlayerChange;
    }
    // What became of a player's story is told rather than where the old file went.
    TString told = LabelText("playersmendedbody");
    for (const TString& name : foundAgain)
        told += TString(" ") + LabelText("playersstoryback", name);
    told += listedText;
    if (kept && foundAgain.empty() && listedText.IsEmpty())
        told += TString(" ") + LabelText("playerskeptbad");
    return told;
}
