// The built-in window library, compiled at build time and embedded in the engine.
#pragma once
#include <cstddef>

struct TWindowLibraryChunk {
    const unsigned char* bytes;
    size_t size;
};

TWindowLibraryChunk GetWindowLibraryChunk();
