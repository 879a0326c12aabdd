// Surface pixel formats of the display device, their bit masks and conversion to and from ARGB.
#pragma once
#include <cstdint>

namespace tw::platform {

enum class PixelFormat {
    Unknown,
    X8R8G8B8,   // 32 bits; the unused top byte always reads 0xFF
    A8R8G8B8,   // 32 bits
    R8G8B8,     // 24 bits, three bytes per pixel (blue, green, red in memory)
    R5G6B5,     // 16 bits
    X1R5G5B5,   // 16 bits; the unused top bit always reads 1
    A1R5G5B5,   // 16 bits
    A4R4G4B4,   // 16 bits
    Depth16,    // depth buffer, 16-bit unsigned
    Depth24X8,  // depth buffer, 24 bits of depth in a 32-bit word
    Depth32,    // depth buffer, 32-bit unsigned
};

struct PixelFormatInfo {
    PixelFormat format;
    int bitsPerPixel;
    int bytesPerPixel;
    uint32_t redMask, greenMask, blueMask, alphaMask;
    uint32_t unusedMask;  // bits forced to 1 on every write (the X of X8R8G8B8 and X1R5G5B5)
    int depthBits;        // depth formats only
    bool isDepth;
    bool hasAlpha;
};

const PixelFormatInfo& DescribeFormat(PixelFormat format);

// Raw pixel value of `format` <-> 0xAARRGGBB. Narrow channels are widened by replicating their top
// bits, so 0x1F in five bits becomes 0xFF; a format without alpha reads alpha 0xFF.
uint32_t ToArgb(PixelFormat format, uint32_t raw);
uint32_t FromArgb(PixelFormat format, uint32_t argb);

// Reads/writes one pixel of `format` at `p` (1 to 4 bytes, little-endian).
uint32_t LoadPixel(const uint8_t* p, int bytesPerPixel);
void StorePixel(uint8_t* p, int bytesPerPixel, uint32_t raw);

}  // namespace tw::platform
