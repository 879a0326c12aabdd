// vorbisfile input callbacks over a memory image and over an engine file.
#include "engine/sound/ogg_io.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

size_t MemoryRead(void* out, size_t size, size_t count, void* source)
{
    auto* image = static_cast<OggMemoryImage*>(source);
    if (size == 0 || image->position >= image->bytes.size())
        return 0;
    const size_t left = image->bytes.size() - image->position;
    const size_t copied = count > left / size ? left : size * count;
    std::memcpy(out, image->bytes.data() + image->position, copied);
    image->position += copied;
    return copied;
}

int MemorySeek(void* source, ogg_int64_t offset, int origin)
{
    auto* image = static_cast<OggMemoryImage*>(source);
    const auto size = ogg_int64_t(image->bytes.size());
    ogg_int64_t position;
    switch (origin) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = ogg_int64_t(image->position) + offset; break;
    case SEEK_END: position = size + offset; break;
    default: return -1;
    }
    image->position = size_t(std::clamp<ogg_int64_t>(position, 0, size));
    return 0;
}

int MemoryClose(void* source)
{
    delete static_cast<OggMemoryImage*>(source);
    return 0;
}

long MemoryTell(void* source)
{
    return long(static_cast<OggMemoryImage*>(source)->position);
}

}  // namespace

ov_callbacks OggMemoryCallbacks()
{
    return ov_callbacks{MemoryRead, MemorySeek, MemoryClose, MemoryTell};
}
