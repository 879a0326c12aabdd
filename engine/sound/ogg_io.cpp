// vorbisfile input callbacks over a memory image and over an engine file.
#include "engine/sound/ogg_io.h"
#include "engine/core/file.h"
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The engine's seek origins.
constexpr int kSeekFromCurrent = 0;
constexpr int kSeekFromStart = 1;
constexpr int kSeekFromEnd = 2;

size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
    auto* image = static_cast<OggMemoryImage*>(source);
    // A zero size would divide by zero below. At the end of the image the result is 0, which
    // vorbisfile takes as the end of the data.
    if (size == 0 || image->position >= image->bytes.size())
        return 0;
    const size_t left = image->bytes.size() - image->position;
    // Dividing in the test keeps a huge count from overflowing the product. With size 1, count 16
    // and 10 bytes left, 10 are copied.
    const size_t copied = count > left / size ? left : size * count;
    std::memcpy(out, image->bytes.data() + image->position, copied);
    image->position += copied;
    return copied;
}

int MemorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* image = static_cast<OggMemoryImage*>(source);
    const auto size = ogg_int64_t(image->bytes.size());
    ogg_int64_t position;
    switch (origin) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = ogg_int64_t(image->position) + offset; break;
    case SEEK_END: position = size + offset; break;
    default: return -1;
    }
    // A target outside the image moves to the nearest end and still succeeds: in 100 bytes, 120
    // becomes 100, where the next read returns 0.
    image->position = size_t(std::clamp<ogg_int64_t>(position, 0, size));
    return 0;
}

// Ends the life of the image, so it must come from new and have no other owner that deletes it.
int MemoryClose(void* source) {
    delete static_cast<OggMemoryImage*>(source);
    return 0;
}

long MemoryTell(void* source) { return long(static_cast<OggMemoryImage*>(source)->position); }

}  // namespace

ov_callbacks OggMemoryCallbacks() { return ov_callbacks{MemoryRead, MemorySeek, MemoryClose, MemoryTell}; }

namespace {

size_t FileReadItems(void* out, size_t size, size_t count, void* source) {
    auto* file = static_cast<TFile*>(source);
    if (size == 0 || count == 0)
        return 0;
    // Caps the request at whole items whose byte count still fits the int passed to FileRead.
    const size_t wanted = std::min<size_t>(count, size_t(INT_MAX) / size) * size;
    const int got = FileRead(file, out, int(wanted));
    if (got <= 0)
        return 0;
    // Step back over a partial item so that the next read starts on an item boundary.
    const int partial = int(size_t(got) % size);
    if (partial != 0)
        FileSeek(file, -partial, kSeekFromCurrent);
    // With size 4 and 10 bytes got, 2 bytes were stepped back over and 2 items are reported.
    return size_t(got) / size;
}

int FileSeekTo(void* source, ogg_int64_t offset, int origin) {
    // The offset is narrowed to int below, so one that does not fit is refused before the file
    // moves.
    if (offset < INT_MIN || offset > INT_MAX)
        return -1;
    int engineOrigin;
    // The engine's numbers for the origins are its own, so they are matched by name and not passed
    // through.
    switch (origin) {
    case SEEK_SET: engineOrigin = kSeekFromStart; break;
    case SEEK_CUR: engineOrigin = kSeekFromCurrent; break;
    case SEEK_END: engineOrigin = kSeekFromEnd; break;
    default: return -1;
    }
    FileSeek(static_cast<TFile*>(source), int(offset), engineOrigin);
    return 0;
}

int FileCloseSource(void* source) {
    FileClose(static_cast<TFile*>(source));
    return 0;
}

long FileTellPosition(void* source) { return FileTell(static_cast<TFile*>(source)); }

}  // namespace

ov_callbacks OggFileCallbacks() { return ov_callbacks{FileReadItems, FileSeekTo, FileCloseSource, FileTellPosition}; }
