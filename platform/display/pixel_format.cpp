// Format table and per-pixel conversion between surface formats and 0xAARRGGBB.
#include "platform/display/pixel_format.h"
#include <bit>

namespace tw::platform {
namespace {

// Converts raw pixel words to 8-bit-per-channel colours and back with shifts driven by a table of
// bit masks. ToArgb and FromArgb answer the formats with 8-bit channels directly and send the rest
// through Extract and Place. LoadPixel and StorePixel move bytes without knowing the format, so a
// caller pairs them with the converters. Rows must stay in the order of the PixelFormat
// enumerators, because DescribeFormat uses the enumerator's value as the index.
const PixelFormatInfo kFormats[] = {
    {PixelFormat::Unknown, 0, 0, 0, 0, 0, 0, 0, 0, false, false},
    {PixelFormat::X8R8G8B8, 32, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 0xFF000000, 0, false, false},
    {PixelFormat::A8R8G8B8, 32, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 0, 0, false, true},
    {PixelFormat::R8G8B8, 24, 3, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 0, 0, false, false},
    {PixelFormat::R5G6B5, 16, 2, 0xF800, 0x07E0, 0x001F, 0, 0, 0, false, false},
    {PixelFormat::X1R5G5B5, 16, 2, 0x7C00, 0x03E0, 0x001F, 0, 0x8000, 0, false, false},
    {PixelFormat::A1R5G5B5, 16, 2, 0x7C00, 0x03E0, 0x001F, 0x8000, 0, 0, false, true},
    {PixelFormat::A4R4G4B4, 16, 2, 0x0F00, 0x00F0, 0x000F, 0xF000, 0, 0, false, true},
    {PixelFormat::Depth16, 16, 2, 0, 0, 0, 0, 0, 16, true, false},
    {PixelFormat::Depth24X8, 32, 4, 0, 0, 0, 0, 0, 24, true, false},
    {PixelFormat::Depth32, 32, 4, 0, 0, 0, 0, 0, 32, true, false},
};

// Widens a channel of `bits` bits to 8 by repeating its top bits.
uint32_t Widen(uint32_t v, int bits) {
    if (bits >= 8)
        return v >> (bits - 8);
    uint32_t out = 0;
    int filled = 0;
    // Five bits 0x15 become 0x2B5 after two rounds (10 bits), and dropping the lowest two gives
    // 0xAD. A width of 0 would never leave this loop; Extract returns early for an empty mask.
    while (filled < 8) {
        out = (out << bits) | v;
        filled += bits;
    }
    return out >> (filled - 8);
}

uint32_t Extract(uint32_t raw, uint32_t mask) {
    if (!mask)
        return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    return Widen((raw & mask) >> shift, bits);
}

uint32_t Place(uint32_t c8, uint32_t mask) {
    if (!mask)
        return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    // Narrowing truncates instead of rounding, so a channel widened by Extract comes back as the
    // same bits.
    uint32_t v = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
    return (v << shift) & mask;
}

}  // namespace

const PixelFormatInfo& DescribeFormat(PixelFormat format) { return kFormats[static_cast<int>(format)]; }

uint32_t ToArgb(PixelFormat format, uint32_t raw) {
    switch (format) {
    case PixelFormat::A8R8G8B8: return raw;
    case PixelFormat::X8R8G8B8:
    case PixelFormat::R8G8B8: return raw | 0xFF000000u;
    default: break;
    }
    const PixelFormatInfo& f = DescribeFormat(format);
    // Depth formats have no colour masks, so they come out as opaque black, 0xFF000000.
    uint32_t a = f.alphaMask ? Extract(raw, f.alphaMask) : 0xFF;
    return (a << 24) | (Extract(raw, f.redMask) << 16) | (Extract(raw, f.greenMask) << 8) | Extract(raw, f.blueMask);
}

uint32_t FromArgb(PixelFormat format, uint32_t argb) {
    switch (format) {
    case PixelFormat::A8R8G8B8: return argb;
    case PixelFormat::X8R8G8B8: return argb | 0xFF000000u;
    case PixelFormat::R8G8B8: return argb & 0x00FFFFFFu;
    default: break;
    }
    const PixelFormatInfo& f = DescribeFormat(format);
    // Channels without a mask add nothing. Black in X1R5G5B5 becomes 0x8000, from the unused bit
    // alone.
    return Place(argb >> 24, f.alphaMask) | Place((argb >> 16) & 0xFF, f.redMask) |
           Place((argb >> 8) & 0xFF, f.greenMask) | Place(argb & 0xFF, f.blueMask) | f.unusedMask;
}

uint32_t LoadPixel(const uint8_t* p, int bytesPerPixel) {
    switch (bytesPerPixel) {
    // Building the word from bytes needs no alignment and gives the same value on any host byte
    // order.
    case 4: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 1: return p[0];
    default: return 0;
    }
}

void StorePixel(uint8_t* p, int bytesPerPixel, uint32_t raw) {
    for (int i = 0; i < bytesPerPixel; ++i)
        p[i] = static_cast<uint8_t>(raw >> (8 * i));
}

}  // namespace tw::platform
