// Pack files: directory reading, mounting and the pack table.
#include "engine/core/pack_file.h"

#include "engine/core/byte_order.h"
#include "engine/core/file.h"
#include "engine/core/file_map.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Packs in mount order; an entry's pack index is its place here. Lives for the process.
std::vector<TFileMapHandler>& PackTable() {
    static std::vector<TFileMapHandler> table;
    return table;
}

// Assembles the value from bytes, so the result does not depend on the host's byte order; a short
// read leaves *value untouched.
bool ReadUint32(TFile& file, uint32_t* value) {
    uint8_t bytes[4];
    if (file.Read(bytes, 4) != 4)
        return false;
    *value = ReadLittleEndian32(bytes);
    return true;
}

// A pack serves assets only: it must not shadow the player's files or a literal path.
bool NamesPlayerOrLiteralFile(const TString& name) {
    // The path map ignores case, so the prefixes must be matched that way too: "User:x" is caught
    // like "user:x".
    const TString lower = name.Lowered();
    for (const char* prefix : {"user:", "common:", "desktop:", "::"})
        if (std::strncmp(lower.CStr(), prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

struct PackEntry {
    TString name;
    uint32_t offset;
    uint32_t size;
};

}  // namespace

std::shared_ptr<TFileMapData> GetPackMapping(int packIndex) {
    const std::vector<TFileMapHandler>& table = PackTable();
    if (packIndex < 0 || packIndex >= static_cast<int>(table.size()))
        return nullptr;
    // The caller gets shared ownership, so its mapping survives a later remount that replaces this
    // slot.
    return table[static_cast<size_t>(packIndex)].GetData();
}

bool MountPackFile(const TString& packPath) {
    std::vector<TFileMapHandler>& table = PackTable();
    // A path mounted before keeps its index, because path map entries from the earlier mount carry
    // that number; a new pack gets the index at which it will be appended below.
    int packIndex = static_cast<int>(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].GetPath() == packPath)
            packIndex = static_cast<int>(i);

    TFile file;
    if (!file.Open(packPath, kFileRead))
        return false;
    char magic[4] = {'X', 'X', 'X', 'X'};
    if (file.Read(magic, 4) != 4 || std::memcmp(magic, "QMPK", 4) != 0)
        return false;
    uint32_t rawCount = 0;
    // The count is signed in the file, so a value with the top bit set is refused as negative.
    if (!ReadUint32(file, &rawCount) || static_cast<int32_t>(rawCount) < 0) {
        LogPrintf("MountPackFile: bad entry count in %s", packPath.CStr());
        return false;
    }
    const uint64_t fileSize = static_cast<uint64_t>(file.GetSize());
    // Read the whole directory before entering anything: a cut-off one is refused whole.
    std::vector<PackEntry> entries;
    // The count is not trusted for any allocation: a count that is too high simply runs into the
    // short read below and refuses the pack.
    for (uint32_t i = 0; i < rawCount; ++i) {
        uint8_t nameLength = 0;
        char name[256];
        PackEntry entry{};
        // The reads must stay in this order, which is the layout of the file. A length byte is at
        // most 255, so the name always fits the buffer; it is not terminated, hence the explicit
        // length below.
        if (file.Read(&nameLength, 1) != 1 || file.Read(name, nameLength) != nameLength ||
            !ReadUint32(file, &entry.offset) || !ReadUint32(file, &entry.size)) {
            LogPrintf("MountPackFile: directory of %s ends early", packPath.CStr());
            return false;
        }
        entry.name = TString(name, nameLength);
        // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32
        // bits and pass. A bad entry is skipped alone, the rest of the pack still mounts.
        if (static_cast<uint64_t>(entry.offset) + entry.size > fileSize) {
            LogPrintf("MountPackFile: entry %s lies past the end of %s", entry.name.CStr(), packPath.CStr());
            continue;
        }
        if (NamesPlayerOrLiteralFile(entry.name)) {
            LogPrintf("MountPackFile: entry %s of %s names no asset, refused", entry.name.CStr(), packPath.CStr());
            continue;
        }
        entries.push_back(entry);
    }
    file.Close();

    // Each name replaces whatever the path map held for it, so a later pack wins over an earlier
    // one, and the last of two equal names within a pack wins.
    for (const PackEntry& entry : entries) {
        TPathTarget target;
        target.kind = TPathTarget::Kind::Pack;
        target.packIndex = packIndex;
        target.offset = entry.offset;
        target.size = entry.size;
        SetPathTarget(entry.name, target);
    }
    // A fresh mapping; entries still open on an older one keep theirs alive.
    TFileMapHandler handler;
    if (!handler.Open(packPath))
        LogPrintf("Failed to open flat file %s", packPath.CStr());
    // The slot is filled even when the mapping failed, since the entries above already carry this
    // index; otherwise the next new pack would take the same index and they would lead into it.
    if (packIndex == static_cast<int>(table.size()))
        table.push_back(handler);
    else
        table[static_cast<size_t>(packIndex)] = handler;
    return true;
}
