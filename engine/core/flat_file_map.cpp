// Read-only file bytes of one pack entry.
#include "engine/core/flat_file_map.h"

#include "engine/core/file_map.h"
#include "engine/core/log.h"
#include "engine/core/memory_file.h"
#include "engine/core/pack_file.h"
#include "engine/core/path_map.h"

// Serves reads from one byte range inside a pack's shared mapping. Open resolves a virtual name to
// a pack index, offset and size; OpenEntry checks that range, then takes a share of the mapping,
// which keeps the bytes valid until Close. Reads and seeks move mPosition within the entry, while
// mEof is tracked apart from it.
bool TFlatFileMap::Open(const TString& name, int mode) {
    Close();
    TPathTarget target;
    if (!ResolvePath(name, mode < kFileWrite, &target) || target.kind != TPathTarget::Kind::Pack)
        return false;
    return OpenEntry(target.packIndex, target.offset, target.size, mode);
}

bool TFlatFileMap::OpenEntry(int packIndex, uint32_t offset, uint32_t size, int mode) {
    Close();
    std::shared_ptr<TFileMapData> mapping = GetPackMapping(packIndex);
    if (!mapping)
        return false;
    if (!mapping->GetViewBase()) {
        LogPrintf("error reading @%d:%u,%u from flat file", packIndex, offset, size);
        return false;
    }
    // A pack remounted from a shorter file may leave older entries pointing past its end.
    if (static_cast<uint64_t>(offset) + size > mapping->GetSize()) {
        // The sum is made in 64 bits, so offset 4294967295 with size 2 gives 4294967297 instead of
        // wrapping to 1.
        LogPrintf("TFlatFileMap::Open: entry @%d:%u,%u lies past the end of its pack", packIndex, offset, size);
        return false;
    }
    mMapping = std::move(mapping);
    mStart = mMapping->GetViewBase() + offset;
    mSize = size;
    mMode = mode;
    mPosition = 0;
    mEof = false;
    return true;
}

void TFlatFileMap::Close() {
    mMapping.reset();
    mStart = nullptr;
    mSize = 0;
    mPosition = 0;
    mEof = true;
}

void TFlatFileMap::Unget() {
    Seek(-1, kSeekCurrent);
    // At position 0 the seek aims at -1 and leaves mEof alone, so it is cleared here.
    mEof = false;
}

void TFlatFileMap::Seek(int offset, int origin) {
    // The unclamped target decides about mEof: with size 10, kSeekEnd and 5 aim at 15 and keep the
    // flag, while -3 aims at 7 and clears it.
    const long long wanted = origin == kSeekCurrent ? static_cast<long long>(mPosition) + offset
                             : origin == kSeekStart ? offset
                             : origin == kSeekEnd   ? static_cast<long long>(mSize) + offset
                                                    : mPosition;
    mPosition = SeekInBlock(mSize, mPosition, offset, origin);
    if (wanted >= 0 && wanted <= static_cast<long long>(mSize))
        mEof = false;
}

int TFlatFileMap::GetSize() { return static_cast<int>(mSize); }

int TFlatFileMap::Tell() { return static_cast<int>(mPosition); }

int TFlatFileMap::Read(void* buffer, int count) {
    if (!mStart)
        return 0;
    // Tested before the read moves mPosition: at 6 of 10, a count of 4 leaves mEof alone and 5
    // sets it.
    if (count > 0 && static_cast<unsigned long long>(mPosition) + static_cast<unsigned>(count) > mSize)
        mEof = true;
    return ReadFromBlock(mStart, mSize, &mPosition, mMode, buffer, count);
}

int TFlatFileMap::Write(const void*, int) { return 0; }

bool TFlatFileMap::Eof() { return mEof; }
