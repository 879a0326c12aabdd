// Read-only file bytes from a registered memory block.
#include "engine/core/memory_file.h"

#include "engine/core/path_map.h"

#include <cstring>

// Serves reads from a memory block owned by the caller. Open finds the block through the path map
// and hands it to OpenBlock, which keeps only the pointer, so the block must stay valid while the
// file is open. The object holds the position and the two free functions advance or compute it. A
// closed file has a null start and zero size, so it reads nothing.
int ReadFromBlock(const uint8_t* start, unsigned size, unsigned* position, int mode, void* buffer, int count) {
    if (!start || count <= 0 || *position >= size)
        return 0;
    const unsigned left = size - *position;
    unsigned wanted = static_cast<unsigned>(count);
    if (wanted > left)
        wanted = left;
    auto* out = static_cast<uint8_t*>(buffer);
    if (mode != kFileReadText) {
        std::memcpy(out, start + *position, wanted);
        *position += wanted;
        return static_cast<int>(wanted);
    }
    // Here the count limits the bytes kept, not the bytes consumed: asking for 3 from "a\r\nb"
    // yields "a\nb" and moves the position by 4.
    unsigned kept = 0;
    while (kept < wanted && *position < size) {
        const uint8_t byte = start[(*position)++];
        if (byte != '\r')
            out[kept++] = byte;
    }
    return static_cast<int>(kept);
}

unsigned SeekInBlock(unsigned size, unsigned position, int offset, int origin) {
    // 64-bit arithmetic, so a large position plus an offset cannot wrap before the range check.
    long long target;
    switch (origin) {
    case kSeekCurrent: target = static_cast<long long>(position) + offset; break;
    case kSeekStart: target = offset; break;
    case kSeekEnd: target = static_cast<long long>(size) + offset; break;
    default: return position;
    }
    if (target < 0 || target > static_cast<long long>(size))
        return size;
    return static_cast<unsigned>(target);
}

bool TMemoryFile::Open(const TString& name, int mode) {
    TPathTarget target;
    // Closing first means a failed open leaves the file closed, not still on its old block.
    Close();
    if (!ResolvePath(name, mode < kFileWrite, &target) || target.kind != TPathTarget::Kind::Memory)
        return false;
    return OpenBlock(target.data, target.dataSize, mode);
}

bool TMemoryFile::OpenBlock(const uint8_t* data, size_t size, int mode) {
    Close();
    mMode = mode;
    // GetSize and Tell return int, so a block larger than an int can count is refused.
    if (mode >= kFileWrite || !data || size > 0x7fffffffu)
        return false;
    mStart = data;
    mSize = static_cast<unsigned>(size);
    mPosition = 0;
    return true;
}

void TMemoryFile::Close() {
    mStart = nullptr;
    mSize = 0;
    mPosition = 0;
}

void TMemoryFile::Unget() { Seek(-1, kSeekCurrent); }

void TMemoryFile::Seek(int offset, int origin) { mPosition = SeekInBlock(mSize, mPosition, offset, origin); }

int TMemoryFile::GetSize() { return static_cast<int>(mSize); }

int TMemoryFile::Tell() { return static_cast<int>(mPosition); }

int TMemoryFile::Read(void* buffer, int count) {
    return ReadFromBlock(mStart, mSize, &mPosition, mMode, buffer, count);
}

int TMemoryFile::Write(const void*, int) { return 0; }

bool TMemoryFile::Eof() { return mPosition == mSize; }

void RegisterMemoryFile(const TString& name, const void* data, int size) {
    if (!data) {
        RemovePathTarget(name);
        return;
    }
    TPathTarget target;
    target.kind = TPathTarget::Kind::Memory;
    target.data = static_cast<const uint8_t*>(data);
    // A negative size becomes an empty block; cast directly it would turn into a huge one.
    target.dataSize = size < 0 ? 0 : static_cast<size_t>(size);
    SetPathTarget(name, target);
}
