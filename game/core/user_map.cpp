// The player registry and its file.
#include "game/core/user_map.h"

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/safe_write.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr const char* kRegistryFile = "common:usermap.dat";
constexpr char kSeparator = '|';
constexpr int kMaxStemBytes = 64;
constexpr int kMaxStemNumber = 1000000;
constexpr int kLastWeekFile = 52;
// The player's own files share the user folder with these.
constexpr const char* kReservedStems[] = {"prefs", "hiscore"};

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

}  // namespace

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
    TFile* file = FileOpen(kRegistryFile, 1);
    if (!file)
        return;
    std::vector<TString> tokens;
    std::string token;
    for (;;) {
        const int c = FileGetc(file);
        if (c < 0 || c == 0xFF || c == kSeparator || c >= 0x80) {
            if (!token.empty())
                tokens.emplace_back(token.c_str());
            token.clear();
            if (c < 0 || c == 0xFF)
                break;
            continue;
        }
        token += static_cast<char>(c);
    }
    FileClose(file);
    for (size_t i = 0; i + 1 < tokens.size(); i += 2)
        mMap[tokens[i]] = tokens[i + 1];
}

bool UserMap::Save() {
    std::string text;
    for (const auto& [name, stem] : mMap) {
        text += name.CStr();
        text += kSeparator;
        text += stem.CStr();
        text += kSeparator;
    }
    if (!WriteFileReplacing(kRegistryFile, text.data(), text.size())) {
        LogPrintf("UserMap::Save: the registry was not written");
        return false;
    }
    return true;
}

TString UserMap::GetStem(const TString& name) const {
    const auto found = mMap.find(name);
    return found == mMap.end() ? TString("") : found->second;
}

bool UserMap::IsStemFree(const TString& candidate) const {
    const std::string lower = LowerCopy(candidate);
    for (const char* reserved : kReservedStems)
        if (lower == reserved)
            return false;
    for (const auto& entry : mMap)
        if (StemsCollide(lower, LowerCopy(entry.second)))
            return false;
    return true;
}

bool UserMap::BlocksEveryNumber(const TString& base) const {
    const std::string lowerBase = LowerCopy(base);
    for (const auto& entry : mMap) {
        const std::string stem = LowerCopy(entry.second);
        if (lowerBase.compare(0, stem.size(), stem) == 0 &&
            (lowerBase.size() == stem.size() || IsAllDigits(lowerBase.substr(stem.size()))))
            return true;
    }
    return false;
}

TString UserMap::MakeStem(const TString& name, bool nameWasStem) const {
    TString base = SanitizeStem(name).c_str();
    if (!nameWasStem && IsStemFree(base))
        return base;
    // Numbered candidates base2, base3 ... unless a stem blocks every one of them; then the
    // same after an underscore.
    for (int tries = 0; tries < kMaxStemBytes && BlocksEveryNumber(base); ++tries)
        base = WithSuffix(base.CStr(), "_").c_str();
    for (int number = 2; number < kMaxStemNumber; ++number) {
        const TString candidate = WithSuffix(base.CStr(), std::to_string(number)).c_str();
        if (IsStemFree(candidate))
            return candidate;
    }
    // Only a registry of absurd size gets here; the player then has no saved files.
    LogPrintf("UserMap::AddUser: no free file stem for %s", name.CStr());
    return TString("");
}

void UserMap::AddUser(const TString& name) {
    // Whether the name was some player's stem is settled before an old player of that name goes:
    // a re-created player never gets the old player's stem back.
    const std::string wanted = LowerCopy(SanitizeStem(name).c_str());
    bool nameWasStem = false;
    for (const auto& entry : mMap)
        nameWasStem = nameWasStem || LowerCopy(entry.second) == wanted;
    Forget(name);
    const TString stem = MakeStem(name, nameWasStem);
    if (!stem.IsEmpty())
        mMap[name] = stem;
    Save();
}

void UserMap::Forget(const TString& name) {
    const auto found = mMap.find(name);
    if (found == mMap.end())
        return;
    const TString stem = found->second;
    FileDelete(TString::Format("user:%s.dat", stem.CStr()));
    for (int week = 0; week <= kLastWeekFile; ++week)
        FileDelete(TString::Format("user:%s%d.dat", stem.CStr(), week));
    mMap.erase(found);
}

void UserMap::RemoveUser(const TString& name) {
    if (!mMap.count(name))
        return;
    Forget(name);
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
    Forget(newName);
    mMap[newName] = stem;
    Save();
}
