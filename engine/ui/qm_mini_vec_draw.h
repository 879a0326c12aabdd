// The vector-outline rasteriser: outlines become quarter-pixel edges, rows of coverage and pixel
// runs, drawn as coloured line segments on the screen or blended into a locked texture. The runs
// of every outline drawn are cached per scale, sub-pixel phase, strokes, slant and rotation.
#pragma once
#include "engine/core/vec.h"
#include "engine/graphics/vertex_array.h"
#include "engine/ui/vec_font.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class TTexture;

// One cached pixel run, relative to the outline's pixel position.
struct TSpanRecord {
    int16_t x0 = 0, x1 = 0, y = 0;  // first and last column, pixel row
    uint8_t coverage = 0;           // quarter-pixel cells covered, 1..16
    uint8_t slot = 0;               // colour slot
};

class TQmMiniVecDraw {
public:
    static constexpr int kSlotCount = 4;
    static constexpr int kRampSize = 32;
    static constexpr int kBucketCount = 2039;
    static constexpr int kRowHalfWidth = 1600;  // coverage rows reach this far either side
    static constexpr size_t kDefaultCacheBudget = size_t(8) << 20;

    TQmMiniVecDraw();
    virtual ~TQmMiniVecDraw();
    TQmMiniVecDraw(const TQmMiniVecDraw&) = delete;
    TQmMiniVecDraw& operator=(const TQmMiniVecDraw&) = delete;

    // Style 255 is the first stroke, 254 the second, 1 the fill; every other style the fourth slot.
    void SetColor(int style, const TVec4& colour, float alpha);
    uint32_t RampEntry(int style, int index) const;  // 0xAARRGGBB

    // Origin in pixels (kept to quarter pixels). A new target ends the old one; a texture is
    // locked for direct writing. Answers true.
    bool BeginText(float x, float y, const std::shared_ptr<TTexture>& target);
    void SetScale(float x, float y) { mScaleX = x, mScaleY = y; }  // quarter pixels per font unit
    void SetStrokes(float first, float second) { mStroke[0] = first, mStroke[1] = second; }  // pixels, 0 = none
    void SetItalic(bool on) { mItalic = on; }
    void SetRotation(float cosine, float sine) { mCos = cosine, mSin = sine; }

    // A font's outline: it stays put while the font lives, so its address keys the cache.
    void DrawGlyph(const TOutline& outline, int x, int y);
    // An outline built at run time (a caret, an underline): keyed by its bytes.
    void DrawShape(const TOutline& outline, int x, int y);
    // Sends what is batched.
    void Flush();
    // Flushes; a texture target is unlocked, a redraw is asked for, and the target released.
    void EndText();

    // Learns how the display device places the ends of line segments.
    void ProbeDevice();
    void GetOffsets(float* xStart, float* xEnd, float* y) const;
    int GetBatchSize() const { return mBatchSize; }

    void ClearCache();
    void SetCacheBudget(size_t bytes) { mCacheBudget = bytes; }
    size_t GetCacheBytes() const { return mCacheBytes; }
    int GetCacheEntries() const { return int(mOrder.size()); }
    int GetRasterisedCount() const { return mRasterised; }
    int GetReplayedCount() const { return mReplayed; }
    uint64_t GetRunCount() const { return mRuns; }  // pixel runs sent to the screen or a texture

private:
    struct Edge {
        float x0, y0, x1, y1;
        float slope, x;
        int firstRow, lastRow;
        uint8_t style, layer;
        bool swapped;
    };
    struct Key {
        const uint8_t* outline = nullptr;
        std::vector<uint8_t> contents;  // run-time outlines only
        int phaseX = 0, phaseY = 0;
        float scaleX = 0, scaleY = 0, stroke0 = 0, stroke1 = 0, cosine = 1, sine = 0;
        bool italic = false;
        bool operator==(const Key& o) const;
    };
    struct Entry {
        Key key;
        std::vector<TSpanRecord> spans;
        size_t bytes = 0;
        size_t bucket = 0;
    };
    struct CoverageRow {
        std::vector<int16_t> deltas;
        int low = 0, high = -1;
        bool used = false;
    };

    void Draw(const TOutline& outline, int x, int y, bool keyByContents);
    Entry* Lookup(const Key& key, size_t bucket);
    Entry* Record(Key key, size_t bucket, std::vector<TSpanRecord> spans);
    void Trim(const Entry* keep);
    void Rasterise(const TOutline& outline, int phaseX, int phaseY, std::vector<TSpanRecord>* spans);
    void AddSegment(float ax, float ay, float bx, float by, uint8_t fillStyle, uint8_t layer);
    void AddEdge(float ax, float ay, float bx, float by, uint8_t style, uint8_t layer);
    void Sweep(std::vector<TSpanRecord>* spans);
    void AddStretch(int slot, int fromQuarter, int toQuarter);
    void EmitRow(int pixelRow, std::vector<TSpanRecord>* spans);
    // Sends an outline's runs, placed at its pixel position, to the screen batch or the texture.
    void Output(const std::vector<TSpanRecord>& spans, int pixelX, int pixelY);
    uint32_t ColourOf(const TSpanRecord& span) const {
        return mRamps[span.slot][std::min<int>(span.coverage, kRampSize) - 1];
    }
    void EmitRun(int x0, int x1, int y, uint32_t colour);
    void BlendRun(int x0, int x1, int y, uint32_t colour);
    static int SlotOf(int style);
    bool RunProbe(int* failures);

    // Colour ramps per slot, and the probe's four-step ramp.
    uint32_t mRamps[kSlotCount][kRampSize] = {};
    uint32_t mProbeRamp[4] = {};

    // Drawing state.
    int mOriginX = 0, mOriginY = 0, mPhaseX = 0, mPhaseY = 0;
    bool mOffScreen = false;
    float mScaleX = 1, mScaleY = 1;
    float mStroke[2] = {0, 0};
    bool mItalic = false;
    float mCos = 1, mSin = 0;
    float mOffXStart = -0.75f, mOffXEnd = -0.75f, mOffY = 0.25f;

    // Rasterising.
    std::vector<Edge> mEdges;
    CoverageRow mRows[kSlotCount];
    int mGlyphPhaseX = 0, mGlyphPhaseY = 0;

    // Output.
    std::vector<TTransformedVertex> mBatch;
    int mBatchSize = 256;
    int mBatchCount = 0;
    std::shared_ptr<TTexture> mTarget;
    uint32_t* mPixels = nullptr;
    int mTargetWidth = 0, mTargetHeight = 0, mPitch = 0;

    // Glyph cache.
    std::vector<std::vector<std::unique_ptr<Entry>>> mBuckets;
    std::list<Entry*> mOrder;  // oldest first
    size_t mCacheBytes = 0;
    size_t mCacheBudget = kDefaultCacheBudget;
    int mRasterised = 0, mReplayed = 0;
    uint64_t mRuns = 0;
};
