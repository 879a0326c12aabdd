// The 32-bit device colour.
#include "engine/graphics/packed_color.h"

// Turns float colours into packed device colours by scaling, truncating and holding a component to
// a byte before it is shifted into place, so 0.5 gives 127 and 1.5 gives 255.
int ColourByte(float component) {
    const float scaled = component * 255.0f;
    if (!(scaled > 0.0f))  // also catches NaN
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<int>(scaled);
}

TPackedColor TPackedColor::FromVec4(const TVec4& colour) {
    return FromRGBA(ColourByte(colour.r), ColourByte(colour.g), ColourByte(colour.b), ColourByte(colour.a));
}

TPackedColor TPackedColor::FromRGBA(int r, int g, int b, int a) {
    // Arguments out of range wrap rather than being held: 256 packs as 0 and -1 as 255.
    return TPackedColor(((uint32_t(a) & 0xFF) << 24) | ((uint32_t(r) & 0xFF) << 16) | ((uint32_t(g) & 0xFF) << 8) |
                        (uint32_t(b) & 0xFF));
}
