// Virtual file names and the process-wide path map.
#include "engine/core/path_map.h"

#include "engine/core/dir_iterator.h"
#include "engine/core/file.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/memory_file.h"
#include "engine/core/pack_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

// Turns virtual names into targets: a disk file, a registered memory block or a range inside a
// pack. Scanning, mounting and registering fill one map with lower-case keys; ResolvePath looks
// there first and works out prefixed names itself, and the existence, translation and deletion
// calls all go through it. The roots and the hidden list must be in place before a scan, which
// reads both. The state is shared by the whole process and no lock guards it.
constexpr size_t kMaxHiddenListBytes = 100000;

// Keys of the map and words of the hidden set are lower-case. Folders are stored without a
// trailing separator, as callers add their own "/"; an empty one means not set.
struct PathState {
    std::map<TString, TPathTarget> map;
    std::set<TString> hidden;
    TString userFolder;
    TString commonFolder;
    TString desktopFolder;
    TString assetFolder;
};

PathState& Paths() {
    static PathState state;
    return state;
}

// Compares case exactly, so callers that want to ignore case pass lowered text.
bool StartsWith(const TString& text, const char* prefix) {
    return std::strncmp(text.CStr(), prefix, std::strlen(prefix)) == 0;
}

// The length check keeps "/" itself intact, as trimming it would leave an empty folder, which
// means not set.
TString WithoutTrailingSeparator(const TString& folder) {
    const int length = folder.Length();
    if (length > 1 && (folder.CharAt(length - 1) == '/' || folder.CharAt(length - 1) == '\\'))
        return folder.Substr(0, length - 1);
    return folder;
}

// A name below a folder root must stay below it: no absolute path, no drive prefix, no "..".
bool StaysInsideFolder(const TString& rest) {
    const char* text = rest.CStr();
    if (text[0] == '/' || text[0] == '\\')
        return false;
    if (((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')) && text[1] == ':')
        return false;
    // Walks the name part by part, splitting at either kind of slash. Only a part that is exactly
    // ".." is refused: "a/../b" fails, while "a..b" and "..." pass.
    const char* part = text;
    for (;;) {
        const char* end = part;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end - part == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (!*end)
            return true;
        part = end + 1;
    }
}

bool IsReadable(const TString& path) { return access(path.CStr(), R_OK) == 0; }
bool IsReadableAndWritable(const TString& path) { return access(path.CStr(), R_OK | W_OK) == 0; }

}  // namespace

void SetPathRoots(const TString& user, const TString& common, const TString& desktop) {
    PathState& state = Paths();
    // Names translated under a root that moves would still lead into the old folder: they go.
    auto move = [&state](TString& folder, const TString& to, const char* prefix) {
        const TString now = WithoutTrailingSeparator(to);
        // Compared after trimming, so setting "/home/p/" over "/home/p" counts as no move and
        // keeps the names already entered.
        if (now == folder)
            return;
        folder = now;
        for (auto entry = state.map.lower_bound(TString(prefix));
             entry != state.map.end() && StartsWith(entry->first, prefix);)
            entry = state.map.erase(entry);
    };
    move(state.userFolder, user, "user:");
    move(state.commonFolder, common, "common:");
    move(state.desktopFolder, desktop, "desktop:");
}

TString GetUserFolder() { return Paths().userFolder; }
TString GetCommonFolder() { return Paths().commonFolder; }
TString GetDesktopFolderRoot() { return Paths().desktopFolder; }

void SetAssetFolder(const TString& folder) { Paths().assetFolder = WithoutTrailingSeparator(folder); }

TString GetAssetFolder() {
    const TString& folder = Paths().assetFolder;
    return folder.IsEmpty() ? TString("assets") : folder;
}

// Lowering the key here and in every lookup is what makes names case-insensitive; an existing
// target is replaced.
void SetPathTarget(const TString& name, const TPathTarget& target) { Paths().map[name.Lowered()] = target; }

void RemovePathTarget(const TString& name) { Paths().map.erase(name.Lowered()); }

// Only the names go; the roots, the asset folder and the hidden list stay for the next build.
void ClearAssetNameMap() { Paths().map.clear(); }

// Tries the map, then a literal "::" path, then the three folder roots, then the "assets/" prefix.
// The target is reset before any of this, so it is empty whenever the result is false.
bool ResolvePath(const TString& name, bool mustExist, TPathTarget* target) {
    PathState& state = Paths();
    const TString lower = name.Lowered();
    *target = TPathTarget();

    // A hit returns at once: neither mustExist nor the hidden list is consulted for a name already
    // in the map.
    const auto found = state.map.find(lower);
    if (found != state.map.end() && !found->second.IsEmpty()) {
        *target = found->second;
        return true;
    }
    // A literal path of the operating system, relative to the working folder; never cached.
    if (StartsWith(lower, "::")) {
        const TString path = name.Substr(2);  // keep the caller's case: Linux names are exact
        if (path.IsEmpty() || !IsReadable(path))
            return false;
        target->kind = TPathTarget::Kind::Disk;
        target->path = path;
        return true;
    }
    // Checked only for lookups that need an existing file, so a hidden name does not stop a file
    // from being created.
    if (mustExist && state.hidden.count(lower))
        return false;

    struct Root {
        const char* prefix;
        const TString* folder;
    };
    const Root roots[] = {
        {"user:", &state.userFolder}, {"common:", &state.commonFolder}, {"desktop:", &state.desktopFolder}};
    for (const Root& root : roots) {
        if (!StartsWith(lower, root.prefix))
            continue;
        // Without its folder the name would land at the root of the file system.
        if (root.folder->IsEmpty()) {
            LogPrintf("ResolvePath: no folder is set for %s", name.CStr());
            return false;
        }
        // Taken from the lowered name, so files under a root get lower-case paths: with the user
        // folder "/home/p", "User:Save\Slot1.dat" becomes "/home/p/save/slot1.dat".
        TString rest = lower.Substr(static_cast<int>(std::strlen(root.prefix)));
        if (!StaysInsideFolder(rest))
            return false;
        rest.Replace("\\", "/", kStrAll);
        const TString path = *root.folder + "/" + rest;
        // A file that can be read but not written counts as missing here, unlike a literal path,
        // which needs read access only.
        if (mustExist && !IsReadableAndWritable(path))
            return false;
        target->kind = TPathTarget::Kind::Disk;
        target->path = path;
        // Remembered so that the next lookup is a map hit; SetPathRoots drops such entries when
        // the root moves.
        state.map[lower] = *target;
        return true;
    }
    if (StartsWith(lower, "assets/") || StartsWith(lower, "assets\\")) {
        // Scanned keys are relative to the asset folder, so "assets/img/a.png" is looked up as
        // "img/a.png".
        const TString rest = lower.Substr(7);
        if (StartsWith(rest, "::"))
            return false;  // an asset name never turns into a literal path
        return ResolvePath(rest, false, target);
    }
    return false;
}

TString TranslatePath(const TString& name, bool mustExist) {
    TPathTarget target;
    if (!ResolvePath(name, mustExist, &target))
        return TString("");
    // Only a disk target gives a usable path. The others give a descriptive text: 10 bytes at
    // offset 64 of pack 0 read "@0:64,10", and a 10-byte memory block reads "&10".
    switch (target.kind) {
    case TPathTarget::Kind::Disk: return target.path;
    case TPathTarget::Kind::Memory: return TString::Format("&%zu", target.dataSize);
    case TPathTarget::Kind::Pack: return TString::Format("@%d:%u,%u", target.packIndex, target.offset, target.size);
    case TPathTarget::Kind::None: break;
    }
    return TString("");
}

bool FileExists(const TString& name) {
    TPathTarget target;
    return ResolvePath(name, true, &target);
}

bool FileDelete(const TString& name) {
    TPathTarget target;
    if (!ResolvePath(name, true, &target))
        return false;
    // An entry is only a range inside the pack file, so it cannot be deleted on its own.
    if (target.kind == TPathTarget::Kind::Pack)
        return false;
    // This only unregisters the name; the bytes belong to whoever registered them.
    if (target.kind == TPathTarget::Kind::Memory) {
        RemovePathTarget(name);
        return true;
    }
    // Only the player's own files may go.
    if ((!StartsWith(name, "user:") && !StartsWith(name, "common:")) || name.Find("..") >= 0)
        return false;
    // When the system refuses, the map entry stays, so the name still leads to the file.
    if (std::remove(target.path.CStr()) != 0)
        return false;
    RemovePathTarget(name);
    return true;
}

// Steps through the sorted map one name per call. The cursor holds the last name returned, and an
// empty one starts at the prefix. No iterator is kept between calls, so names may be added or
// removed in between.
bool FindNextAssetName(const TString& prefix, TString* cursor, bool recursive) {
    const std::map<TString, TPathTarget>& map = Paths().map;
    const TString lowerPrefix = prefix.Lowered();
    const TString start = cursor->IsEmpty() ? lowerPrefix : *cursor;
    auto it = map.lower_bound(start);
    // Moves past the name returned last time; on the first call this also passes over a name equal
    // to the prefix itself.
    if (it != map.end() && it->first == start)
        ++it;
    // With the prefix "img/", "img/a.png" is returned and "img/ui/b.png" is passed over.
    if (!recursive) {
        // Skip names in sub-folders: a "/" after the prefix and the name's first character.
        while (it != map.end() && it->first.Length() > lowerPrefix.Length() + 1 &&
               it->first.FindChar('/', 0, lowerPrefix.Length() + 1) >= 0 && StartsWith(it->first, lowerPrefix.CStr()))
            ++it;
    }
    // Names sharing a prefix stand together in the map, so the first one without it ends the walk;
    // the cursor is then left as it was.
    if (it == map.end() || !StartsWith(it->first, lowerPrefix.CStr()))
        return false;
    *cursor = it->first;
    return true;
}

// Takes words separated by blanks or line ends and adds them to the hidden set or removes them.
// "-*" empties the set, including words earlier in the same text: adding "a.png -* b.png" leaves
// only "b.png" hidden. The result tells whether that happened; null text changes nothing.
bool ParseHiddenAssetList(const char* text, bool add) {
    std::set<TString>& hidden = Paths().hidden;
    bool cleared = false;
    const char* p = text;
    while (p && *p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        const char* end = p;
        while (*end && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n')
            ++end;
        // Blanks at the end of the text leave an empty word, which must not enter the set.
        if (end > p) {
            const TString word = TString(p, static_cast<int>(end - p)).Lowered();
            if (word == "-*") {
                hidden.clear();
                cleared = true;
            } else if (add) {
                hidden.insert(word);
            } else {
                hidden.erase(word);
            }
        }
        p = end;
    }
    return cleared;
}

bool IsAssetVisible(const TString& name) { return Paths().hidden.count(name.Lowered()) == 0; }

// Enters a folder's files into the map, calling itself for each sub-folder with the key so far as
// prefix: "a.png" in "img" gets the key "img/a.png". Existing entries of the same key are
// replaced.
void ScanAssetFolder(const TString& folder, const TString& prefix) {
    // The folder is listed once; its packs are mounted first, so loose files of the same name
    // found below replace their entries.
    std::vector<std::pair<TString, bool>> entries;
    {
        // The iterator lives only in this block, so it is gone before the recursion and nested
        // folders do not each hold one.
        TDirIterator listing(folder);
        TString name;
        bool isFolder = false;
        while (listing.Next(&name, &isFolder))
            entries.emplace_back(name, isFolder);
    }
    // The match is on ".qmp" anywhere in the name and exact in case. Pack entries are entered
    // under the names in the pack's directory, without this folder's prefix.
    for (const auto& [name, isFolder] : entries)
        if (!isFolder && name.Find(".qmp") >= 0)
            MountPackFile(TString("::") + folder + "/" + name);  // from where it lies
    PathState& state = Paths();
    // A prefix of "." stands for the root, whose keys have no prefix.
    const TString keyBase = prefix == "." ? TString("") : prefix.Lowered();
    for (const auto& [name, isFolder] : entries) {
        const TString key = keyBase + name.Lowered();
        if (state.hidden.count(key))
            continue;  // a hidden folder hides everything below it
        // Keys are lower-case; the disk path keeps the real case (Linux names are exact).
        const TString path = folder + "/" + name;
        if (isFolder) {
            ScanAssetFolder(path, key + "/");
        } else {
            TPathTarget target;
            target.kind = TPathTarget::Kind::Disk;
            target.path = path;
            state.map[key] = target;
        }
    }
}

// Adds to the map without clearing it, so names from an earlier build remain unless
// ClearAssetNameMap ran first. The hidden list is read before the scans because they skip hidden
// names as they go.
void BuildAssetNameMap() {
    // In the working folder; a list of kMaxHiddenListBytes or more is ignored.
    std::vector<uint8_t> list;
    if (ReadWholeFile("::final.txt", &list, kMaxHiddenListBytes - 1) && !list.empty())
        ParseHiddenAssetList(TString(reinterpret_cast<const char*>(list.data()), int(list.size())).CStr(), true);
    ScanAssetFolder(GetAssetFolder(), "");
    // In this mode the user and common folders are not listed, so FindNextAssetName finds none of
    // their files up front; ResolvePath still translates such names on demand.
    if (GetGlobalSetting("activex") == "1")
        return;
    PathState& state = Paths();
    // An unset root is skipped, as there is no folder to list.
    if (!state.userFolder.IsEmpty())
        ScanAssetFolder(state.userFolder, "user:");
    if (!state.commonFolder.IsEmpty())
        ScanAssetFolder(state.commonFolder, "common:");
}
