// One-colour horizontal runs of a screen-space line list (text is made of them), drawn straight
// from the vertex data with exactly the pixels the general line path gives them.
#pragma once
#include "platform/display/pixel_pipeline.h"
#include "platform/display/rasterizer.h"
#include "platform/display/triangle_setup.h"
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tw::platform {

// A pixel's three colour channels spread into 16-bit lanes (blue lowest), so that one 64-bit
// multiply-add blends all three.
inline uint64_t SpreadChannels(uint32_t c) {
    return (c & 0xFFu) | (static_cast<uint64_t>(c & 0xFF00u) << 8) | (static_cast<uint64_t>(c & 0xFF0000u) << 16);
}

// A shaded colour's share of an Over blend in SpreadChannels' lanes: channel x alpha + 128.
inline uint64_t OverSource(const ShadedTexel& s) {
    return static_cast<uint64_t>(s.r * s.a + 128) << 32 | static_cast<uint64_t>(s.g * s.a + 128) << 16 |
           (s.b * s.a + 128);
}

// round((channel x alpha + d x inverse) / 255) in every channel, halves up, as the span kernels'
// Over blend; `source` from OverSource, `inverse` = 255 - alpha. No lane passes 16 bits (the sums
// stay below 65408), so the lanes never carry into each other.
inline uint32_t BlendOverSpread(uint32_t d, uint64_t source, uint32_t inverse) {
    constexpr uint64_t kLow = 0x00FF00FF00FFull;
    uint64_t t = SpreadChannels(d) * inverse + source;
    t = ((t + ((t >> 8) & kLow)) >> 8) & kLow;
    return 0xFF000000u | static_cast<uint32_t>(t & 0xFFu) | static_cast<uint32_t>((t >> 8) & 0xFF00u) |
           static_cast<uint32_t>((t >> 16) & 0xFF0000u);
}

// What colours become under the current states, kept by the render device from one draw call
// to the next (text comes in many calls of one colour at a few coverage levels); the device
// forgets them whenever the states change.
class ColourShades {
public:
    void Forget() { mKnown = 0; }

private:
    friend class ColourRuns;
    static constexpr int kBits = 6;

    enum class Kind : uint8_t {
        LinePath,  // the states need the general path
        Hidden,    // the alpha test drops every pixel
        Over,      // blended here (X8R8G8B8 target, source-alpha blending)
        Other,     // any other blend or target
    };
    // Filled in on first use, so left uninitialised.
    struct Shade {
        uint32_t colour;
        Kind kind;
        uint32_t inverse;  // Over: 255 - alpha
        uint64_t source;   // Over: OverSource
        ShadedTexel shaded;
    };

    uint64_t mKnown = 0;  // which entries are filled
    Shade mShades[1 << kBits];
};

// n pixels blended as BlendOverSpread does, in 16-bit vector lanes where the processor has them
// (the same sums: products below 65026, sums below 65408, so no lane wraps).
inline void BlendOverRun(uint32_t* p, int n, uint64_t source, uint32_t inverse) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), s = _mm_cvtsi64_si128(static_cast<long long>(source));
    const __m128i i = _mm_set1_epi16(static_cast<short>(inverse));
    for (int k = 0; k < n; ++k) {
        const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p[k])), zero);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, i), s);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        p[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(t, t))) | 0xFF000000u;
    }
#else
    for (int k = 0; k < n; ++k)
        p[k] = BlendOverSpread(p[k], source, inverse);
#endif
}

// floor(s - 0.5) and floor(s + 0.5) for |s| < kMaxCoord, the same as FloorToInt on the double
// sum: moved up by 2^21 the value is positive, so truncation is the floor, and the sum is exact
// (|s| >= 2^-8) or rounds far from any integer (smaller |s|).
constexpr int64_t kFloorLift = int64_t(1) << 21;
inline int64_t FloorMinusHalf(float s) {
    return static_cast<int64_t>(static_cast<double>(s) + (static_cast<double>(kFloorLift) - 0.5)) - kFloorLift;
}
inline int64_t FloorPlusHalf(float s) {
    return static_cast<int64_t>(static_cast<double>(s) + (static_cast<double>(kFloorLift) + 0.5)) - kFloorLift;
}

// Horizontal lines of one colour each, as DrawLine draws them, for a whole draw call: the states
// are looked at once, and each colour is shaded once for all the lines that share it.
class ColourRuns {
public:
    ColourRuns(const PixelPipeline& pipeline, ColourShades& shades);
    ColourRuns(const ColourRuns&) = delete;
    ColourRuns& operator=(const ColourRuns&) = delete;

    // The line from (ax, ay) to (bx, by) in one 0xAARRGGBB colour; false (nothing drawn) when it
    // needs the general line path.
    bool Draw(float ax, float ay, float bx, float by, uint32_t diffuse, uint32_t specular) {
        // Comparisons with NaN fail, so the range test also refuses what is not a number.
        if (!mUsable || ay != by || ax == bx || !(std::fabs(ax) < kMaxCoord) || !(std::fabs(ay) < kMaxCoord) ||
            !(std::fabs(bx) < kMaxCoord))
            return false;
        if (mSpecular && (specular & 0xFFFFFFu) != 0)
            return false;
        const Shade& shade = ShadeOf(diffuse);
        if (shade.kind == Kind::LinePath)
            return false;
        // MajorExtent and the row of DrawLine's span path, for coordinates known to be in range.
        int64_t first, last;
        if (bx > ax) {
            first = FloorMinusHalf(ax) + 1;
            last = FloorMinusHalf(bx);
        } else {
            first = -FloorMinusHalf(-bx);
            last = -FloorMinusHalf(-ax) - 1;
        }
        const int64_t row = FloorPlusHalf(ay);
        const int64_t x0 = std::max<int64_t>(first, mClip.left), x1 = std::min<int64_t>(last + 1, mClip.right);
        if (row < mClip.top || row >= mClip.bottom || x0 >= x1 || shade.kind == Kind::Hidden)
            return true;
        const int n = static_cast<int>(x1 - x0);
        if (shade.kind == Kind::Over && n < kShortRun) {
            BlendOverRun(mBase + row * mPitch + x0, n, shade.source, shade.inverse);
            return true;
        }
        DrawSpan(shade, static_cast<int>(x0), static_cast<int>(row), n);
        return true;
    }

private:
    // Runs at least this long go through the span kernels.
    static constexpr int kShortRun = 16;
    using Kind = ColourShades::Kind;
    using Shade = ColourShades::Shade;

    const Shade& ShadeOf(uint32_t diffuse) {
        // Few colours at a time: a small table indexed by a hash of the colour.
        const uint32_t slot = (diffuse * 0x9E3779B1u) >> (32 - ColourShades::kBits);
        Shade& shade = mShades.mShades[slot];
        if (!((mShades.mKnown >> slot) & 1u) || shade.colour != diffuse) {
            Learn(diffuse, &shade);
            mShades.mKnown |= uint64_t(1) << slot;
        }
        return shade;
    }
    void Learn(uint32_t diffuse, Shade* shade);
    const SpanParams& ParamsOf(uint32_t diffuse);
    void DrawSpan(const Shade& shade, int x, int row, int n);

    const PixelPipeline& mPipe;
    Rect mClip;
    bool mUsable = false;    // the states allow the span path on this target
    bool mDirect = false;    // X8R8G8B8: short runs are blended here
    bool mSpecular = false;  // a specular colour would add to the pixels
    uint32_t* mBase = nullptr;
    ptrdiff_t mPitch = 0;  // in pixels
    ColourShades& mShades;
    // The span parameters of the last colour that needed them.
    uint32_t mParamsColour = 0;
    bool mHaveParams = false;
    SpanParams mParams;
};

}  // namespace tw::platform
