// vorbisfile input callbacks over a memory image of an Ogg file and over an open engine file.
#pragma once
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>
#include <cstdint>
#include <vector>

struct OggMemoryImage {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

// The data source is a new'd OggMemoryImage; closing deletes it.
ov_callbacks OggMemoryCallbacks();
// The data source is an open TFile; closing closes it.
ov_callbacks OggFileCallbacks();
