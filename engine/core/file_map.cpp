// A whole file mapped read-only into memory.
#include "engine/core/file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Maps a regular, non-empty file read-only and holds its descriptor, view and size together until
// Close. Opening drops the previous mapping first, and a failure at any later step leaves the
// object closed, so a null view base means nothing is mapped.
bool TFileMapData::Open(const TString& path) {
    Close();
    const char* name = path.CStr();
    if (name[0] == ':' && name[1] == ':')
        name += 2;
    mFile = open(name, O_RDONLY | O_CLOEXEC);
    if (mFile < 0)
        return false;
    struct stat info {};
    if (fstat(mFile, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        Close();
        return false;
    }
    void* view = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, mFile, 0);
    if (view == MAP_FAILED) {
        Close();
        return false;
    }
    mView = static_cast<const uint8_t*>(view);
    mSize = static_cast<size_t>(info.st_size);
    return true;
}

void TFileMapData::Close() {
    // munmap needs the length that was mapped, so the view is released before mSize is zeroed.
    if (mView)
        munmap(const_cast<uint8_t*>(mView), mSize);
    mView = nullptr;
    mSize = 0;
    if (mFile >= 0)
        close(mFile);
    mFile = -1;
}

bool TFileMapHandler::Open(const TString& path) {
    mPath = path;
    return mData->Open(path);
}
