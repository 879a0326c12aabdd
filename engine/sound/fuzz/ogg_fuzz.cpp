// Fuzz target: an Ogg file image through the engine's memory reader: opened, decoded whole when
// short, and otherwise decoded for a few blocks, seeked and decoded again as a stream plays it.
#include "engine/sound/sound_data.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TSoundData sound;
    if (!sound.LoadOggImage(std::vector<uint8_t>(data, data + size)) || sound.IsDecoded())
        return 0;
    OggVorbis_File* decoder = sound.GetDecoder();
    char pcm[4096];
    int section = 0;
    for (int block = 0; block < 64; ++block)
        if (ov_read(decoder, pcm, sizeof pcm, 0, 2, 1, &section) <= 0)
            break;
    ov_pcm_seek(decoder, 0);
    ov_read(decoder, pcm, sizeof pcm, 0, 2, 1, &section);
    return 0;
}
