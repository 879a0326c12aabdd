// The vector-outline rasteriser: edge table, coverage rows, glyph cache and the two outputs.
#include "engine/ui/qm_mini_vec_draw.h"
#include "engine/core/application.h"
#include "engine/core/engine_layers.h"
#include "engine/graphics/packed_color.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// Turns byte-coded outlines into horizontal pixel runs and puts them out as coloured line segments
// or blends them into a locked texture. Draw first looks for the runs in the cache; on a miss
// Rasterise decodes the commands, AddSegment and AddEdge fill an edge table in quarter pixels,
// Sweep walks it row by row, and EmitRow turns up to four rows of coverage into runs. Output adds
// the origin and the current colours last, so cached runs can be replayed at another place.
// BeginText sets the origin and target that Draw relies on, and EndText unlocks and releases a
// texture target.
int FloorDiv4(int v) { return v >> 2; }  // rounds toward minus infinity

// Bound in quarter pixels, 1600 * 4 = 6400 to either side; AddEdge applies it to rows and
// AddStretch to columns.
constexpr int kQuarterRowLimit = TQmMiniVecDraw::kRowHalfWidth * 4;
// A stretch that ends at quarter 6400 has its end in cell 1600 + 1600 = 3200 and also writes cell
// 3201, hence the two extra cells.
constexpr int kRowCells = TQmMiniVecDraw::kRowHalfWidth * 2 + 2;
constexpr int kMaxLayer = 255;

uint32_t WithAlpha(const TVec4& colour, int alpha) {
    return TPackedColor::FromRGBA(ColourByte(colour.r), ColourByte(colour.g), ColourByte(colour.b), alpha).GetValue();
}

}  // namespace

// Floats are compared exactly, so a slightly different scale or angle makes another entry. The
// origin and the line-end offsets are left out because Output applies them to the cached runs.
bool TQmMiniVecDraw::Key::operator==(const Key& o) const {
    return outline == o.outline && contents == o.contents && phaseX == o.phaseX && phaseY == o.phaseY &&
           scaleX == o.scaleX && scaleY == o.scaleY && stroke0 == o.stroke0 && stroke1 == o.stroke1 &&
           italic == o.italic && cosine == o.cosine && sine == o.sine;
}

// What every vertex of a run shares; the batch holds it from the start, and runs write only
// their positions and colour.
constexpr TTransformedVertex kRunVertex{0.0f, 0.0f, 0.0f, 1.0f, 0, 0, 0.0f, 0.0f};

// The batch gets its 256 vertices once. ProbeDevice may lower mBatchSize, but it must not exceed
// this length, since Output writes through a raw pointer.
TQmMiniVecDraw::TQmMiniVecDraw() : mBatch(256, kRunVertex), mBuckets(kBucketCount) {
    for (CoverageRow& row : mRows)
        row.deltas.assign(kRowCells, 0);
}

TQmMiniVecDraw::~TQmMiniVecDraw() { EndText(); }

// Sweep gives the stroke on layer 0 the style 255 and the one on layer 1 the style 254; layers
// from 2 up carry fill styles.
int TQmMiniVecDraw::SlotOf(int style) {
    switch (style) {
    case 255: return 0;
    case 254: return 1;
    case 1: return 2;
    default: return 3;
    }
}

void TQmMiniVecDraw::SetColor(int style, const TVec4& colour, float alpha) {
    const int a = int(float(ColourByte(colour.a)) * alpha);
    uint32_t* ramp = mRamps[SlotOf(style)];
    // Entry k serves coverage k + 1. With a = 255, coverage 8 gives 16 * 8 * 255 / 256 = 127 and
    // coverage 16 gives the full 255. Entries from 16 on lie beyond the highest coverage EmitRow
    // stores.
    for (int k = 0; k < kRampSize; ++k)
        ramp[k] = WithAlpha(colour, k < 16 ? (16 * (k + 1) * a) / 256 : (255 * a) / 256);
    if (SlotOf(style) == 0) {
        const int weights[4] = {17, 40, 73, 128};
        for (int k = 0; k < 4; ++k)
            mProbeRamp[k] = WithAlpha(colour, (weights[k] * a) / 256);
    }
}

// The index counts from 0, so full coverage of 16 is entry 15; an index out of range takes the
// nearest end.
uint32_t TQmMiniVecDraw::RampEntry(int style, int index) const {
    return mRamps[SlotOf(style)][std::clamp(index, 0, kRampSize - 1)];
}

bool TQmMiniVecDraw::BeginText(float x, float y, const std::shared_ptr<TTexture>& target) {
    // Far off the screen is as good as any farther place, and a position that is not a number
    // draws nothing.
    mOffScreen = !std::isfinite(x) || !std::isfinite(y);
    // Times four this is 2^26, which still fits an int with room for the glyph offsets added
    // later.
    const float limit = 1 << 24;
    x = mOffScreen ? 0.0f : std::clamp(x, -limit, limit);
    y = mOffScreen ? 0.0f : std::clamp(y, -limit, limit);
    // Rounds to the nearest quarter pixel, then splits into a whole pixel and a phase of 0..3. For
    // x = -0.3, qx is -1, the origin -1 and the phase 3, that is -1 + 3/4 = -0.25.
    const int qx = int(std::floor(x * 4.0f + 0.5f)), qy = int(std::floor(y * 4.0f + 0.5f));
    mOriginX = FloorDiv4(qx);
    mOriginY = FloorDiv4(qy);
    mPhaseX = qx - mOriginX * 4;
    mPhaseY = qy - mOriginY * 4;
    // The same target given again keeps its lock. On a change EndText comes first, so that pending
    // screen lines go out and the old texture is unlocked before mTarget is replaced.
    if (target != mTarget) {
        EndText();
        if (target) {
            mTarget = target;
            // A texture that cannot be locked gets nothing written into it.
            if (!target->Lock(&mPixels, &mPitch))
                mPixels = nullptr;
            // The pitch is counted in pixels, as BlendRun steps through uint32_t values; the
            // smaller of the two keeps a run inside its row.
            mTargetWidth = std::min(target->GetWidth(), mPitch);
            mTargetHeight = target->GetHeight();
        }
    }
    if (!mTarget)
        if (TRenderFacade* facade = TRenderFacade::Find())
            facade->SetTexture(nullptr);
    return true;
}

void TQmMiniVecDraw::EndText() {
    Flush();
    if (!mTarget)
        return;
    // A redraw is asked for only if the texture was really locked, as otherwise nothing was
    // written to it.
    if (mPixels) {
        mTarget->Unlock();
        mPixels = nullptr;
        if (TApplication* app = TApplication::Get())
            if (TWindowManagerLink* windows = app->GetWindowManager())
                windows->Invalidate();
    }
    mTarget.reset();
}

void TQmMiniVecDraw::Flush() {
    if (mBatchCount == 0)
        return;
    const TVertexArray vertices = TVertexArray::CreateTransformed(mBatch.data(), uint32_t(mBatchCount));
    // Reset before the facade is looked up, so without a facade the pending runs are dropped and
    // the batch can fill again from the start.
    mBatchCount = 0;
    TRenderFacade* facade = TRenderFacade::Find();
    if (!facade)
        return;
    // Inside an open 2D section the lines go straight out; otherwise a scope is opened just for
    // this draw.
    if (facade->IsIn2d()) {
        facade->DrawVertices(kPrimitiveLineList, vertices);
        return;
    }
    TDraw2dScope scope;
    if (scope.IsOpen())
        facade->DrawVertices(kPrimitiveLineList, vertices);
}

void TQmMiniVecDraw::GetOffsets(float* xStart, float* xEnd, float* y) const {
    *xStart = mOffXStart;
    *xEnd = mOffXEnd;
    *y = mOffY;
}

void TQmMiniVecDraw::DrawGlyph(const TOutline& outline, int x, int y) { Draw(outline, x, y, false); }

void TQmMiniVecDraw::DrawShape(const TOutline& outline, int x, int y) { Draw(outline, x, y, true); }

// x and y are quarter pixels relative to the origin of BeginText. The runs depend only on the
// phase left after whole pixels are split off, so an outline needs at most 16 placements per style
// of drawing.
void TQmMiniVecDraw::Draw(const TOutline& outline, int x, int y, bool keyByContents) {
    constexpr int kFar = 1 << 28;  // quarter pixels; nothing so far away is on any target
    if (outline.IsEmpty() || mOffScreen || x < -kFar || x > kFar || y < -kFar || y > kFar)
        return;
    // With x = 5 and an origin phase of 2, qx is 7, giving pixel 1 and phase 3.
    const int qx = x + mPhaseX, qy = y + mPhaseY;
    const int px = FloorDiv4(qx), py = FloorDiv4(qy);
    Key key;
    key.phaseX = qx - px * 4;
    key.phaseY = qy - py * 4;
    key.scaleX = mScaleX;
    key.scaleY = mScaleY;
    key.stroke0 = mStroke[0];
    key.stroke1 = mStroke[1];
    key.italic = mItalic;
    key.cosine = mCos;
    key.sine = mSin;
    size_t bucket;
    if (keyByContents) {
        // Run-time outlines share one buffer, so their address says nothing about their shape.
        const uint8_t* end = outline.bytes;
        const uint8_t* limit = outline.bytes + outline.size;
        while (end < limit && *end != kOutlineEnd)
            ++end;
        key.contents.assign(outline.bytes, std::min(end + 1, limit));
        bucket = std::hash<std::string_view>()(
                     std::string_view(reinterpret_cast<const char*>(key.contents.data()), key.contents.size())) %
                 kBucketCount;
    } else {
        key.outline = outline.bytes;
        // Scale and the other settings do not enter the bucket, so one glyph in several sizes
        // shares a bucket and Lookup tells them apart by the full key.
        bucket = size_t(reinterpret_cast<uintptr_t>(outline.bytes)) % kBucketCount;
    }
    if (const Entry* hit = Lookup(key, bucket)) {
        ++mReplayed;
        Output(hit->spans, px, py);
        return;
    }
    // Output must come before Record, which takes the spans by move. An outline that yields no
    // runs is recorded too, so it is not rasterised again on the next call.
    std::vector<TSpanRecord> spans;
    Rasterise(outline, key.phaseX, key.phaseY, &spans);
    ++mRasterised;
    Output(spans, px, py);
    Record(std::move(key), bucket, std::move(spans));
}

TQmMiniVecDraw::Entry* TQmMiniVecDraw::Lookup(const Key& key, size_t bucket) {
    for (const std::unique_ptr<Entry>& entry : mBuckets[bucket])
        if (entry->key == key)
            return entry.get();
    return nullptr;
}

// The buckets own the entries; mOrder holds bare pointers in order of recording. A later hit does
// not move an entry, so age means time since it was rasterised, not since its last use.
TQmMiniVecDraw::Entry* TQmMiniVecDraw::Record(Key key, size_t bucket, std::vector<TSpanRecord> spans) {
    auto entry = std::make_unique<Entry>();
    entry->key = std::move(key);
    entry->spans = std::move(spans);
    entry->bytes = sizeof(Entry) + entry->key.contents.size() + entry->spans.size() * sizeof(TSpanRecord);
    entry->bucket = bucket;
    Entry* raw = entry.get();
    mOrder.push_back(raw);
    mCacheBytes += raw->bytes;
    mBuckets[bucket].push_back(std::move(entry));
    // The new entry is passed as the one to keep, so the returned pointer stays valid even if this
    // entry alone exceeds the budget.
    if (mCacheBytes > mCacheBudget)
        Trim(raw);
    return raw;
}

void TQmMiniVecDraw::Trim(const Entry* keep) {
    // Oldest first, down to half the budget, so that a full cache is not trimmed at every glyph.
    auto it = mOrder.begin();
    while (mCacheBytes > mCacheBudget / 2 && it != mOrder.end()) {
        Entry* victim = *it;
        if (victim == keep) {
            ++it;
            continue;
        }
        // The list node and the byte count go first, because erasing from the bucket destroys the
        // victim. With the default budget of 8 MB, trimming stops once 4 MB or less remain.
        it = mOrder.erase(it);
        mCacheBytes -= victim->bytes;
        auto& bucket = mBuckets[victim->bucket];
        bucket.erase(std::find_if(bucket.begin(), bucket.end(),
                                  [victim](const std::unique_ptr<Entry>& e) { return e.get() == victim; }));
    }
}

// mOrder points into the buckets, so both have to be emptied together.
void TQmMiniVecDraw::ClearCache() {
    for (auto& bucket : mBuckets)
        bucket.clear();
    mOrder.clear();
    mCacheBytes = 0;
}

// Reads commands until the end mark, an unknown command or operands cut short, then sweeps
// whatever edges were gathered up to there. mEdges is reused between calls and is cleared here.
void TQmMiniVecDraw::Rasterise(const TOutline& outline, int phaseX, int phaseY, std::vector<TSpanRecord>* spans) {
    mEdges.clear();
    mGlyphPhaseX = phaseX;
    mGlyphPhaseY = phaseY;
    const uint8_t* p = outline.bytes;
    const uint8_t* const end = outline.bytes + outline.size;
    // Layers 0 and 1 are kept for the two strokes, so fills begin at layer 2.
    int layer = 2, colourBase = 0, colours = 0;
    uint8_t left = 0, right = 0;
    float penX = 0, penY = 0;
    // Style numbers count from the colours read before the current layer: after two colours and a
    // new layer, style 1 becomes 3. Style 0 stays 0 and means no fill.
    const auto styleOf = [&](uint8_t s) { return s ? uint8_t(std::min(colourBase + s, 255)) : uint8_t(0); };
    bool done = false;
    while (!done && p < end) {
        const uint8_t command = *p++;
        // Checks the operand bytes before they are read; p already stands past the command byte.
        const auto need = [&](int n) { return end - p >= n; };
        switch (command) {
        case kOutlineNewLayer:
            layer = std::min(layer + 1, kMaxLayer);
            colourBase = colours;
            left = right = 0;
            break;
        case kOutlineLeftStyle:
        case kOutlineRightStyle:
            if (!need(1)) {
                done = true;
                break;
            }
            (command == kOutlineLeftStyle ? left : right) = styleOf(*p++);
            break;
        case kOutlineMove:
            if (!need(4)) {
                done = true;
                break;
            }
            // Moving adds no edge, and an open contour is not closed here.
            penX = float(ReadVecFontS16(p));
            penY = float(ReadVecFontS16(p + 2));
            p += 4;
            break;
        case kOutlineLine: {
            if (!need(4)) {
                done = true;
                break;
            }
            const float x = float(ReadVecFontS16(p)), y = float(ReadVecFontS16(p + 2));
            p += 4;
            // One style per edge is enough, since Sweep toggles the fill at each crossing; the
            // right style counts only if the left is 0.
            AddSegment(penX, penY, x, y, left ? left : right, uint8_t(layer));
            penX = x, penY = y;
            break;
        }
        case kOutlineCurve: {
            if (!need(8)) {
                done = true;
                break;
            }
            const float cx = float(ReadVecFontS16(p)), cy = float(ReadVecFontS16(p + 2));
            const float ex = float(ReadVecFontS16(p + 4)), ey = float(ReadVecFontS16(p + 6));
            p += 8;
            float fromX = penX, fromY = penY;
            // A quadratic curve becomes three straight pieces. From 0 with control and end both at
            // 90, the points are 50, 80 and 90. The pen must stay at the start until the loop is
            // over, as each point is computed from it.
            for (int k = 1; k <= 3; ++k) {
                const float t = float(k) / 3.0f;
                const float x = penX + 2 * t * (cx - penX) + t * t * (ex - 2 * cx + penX);
                const float y = penY + 2 * t * (cy - penY) + t * t * (ey - 2 * cy + penY);
                AddSegment(fromX, fromY, x, y, left ? left : right, uint8_t(layer));
                fromX = x, fromY = y;
            }
            penX = ex, penY = ey;
            break;
        }
        case kOutlineColour:
            if (!need(3)) {
                done = true;
                break;
            }
            ++colours;
            SetColor(std::min(colours, 255), TVec4(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f), 1.0f);
            p += 3;
            break;
        default:  // the end, or a command this reader does not know
            done = true;
            break;
        }
    }
    Sweep(spans);
}

// Places one line, adds an outline around it for each stroke in use, and adds the line itself as a
// fill edge if it has a style. A line without a fill style is still stroked.
void TQmMiniVecDraw::AddSegment(float ax, float ay, float bx, float by, uint8_t fillStyle, uint8_t layer) {
    // Glyph units to quarter pixels: slant, scale, turn, then the sub-pixel phase.
    const auto place = [&](float gx, float gy, float* qx, float* qy) {
        // Coordinates are stored in 128ths of a font unit, and the scale is in quarter pixels per
        // unit: 256 at scale 40 lands on 80 quarters, or pixel 20.
        float fx = gx / 128.0f, fy = gy / 128.0f;
        // The slant shifts x by a third of y, so points with negative y move to the right: y = -3
        // adds 1.
        if (mItalic)
            fx -= fy / 3.0f;
        float x = fx * mScaleX, y = fy * mScaleY;
        if (mSin != 0.0f || mCos != 1.0f) {
            const float rx = x * mCos - y * mSin, ry = x * mSin + y * mCos;
            x = rx, y = ry;
        }
        *qx = x + float(mGlyphPhaseX);
        *qy = y + float(mGlyphPhaseY);
    };
    float x0, y0, x1, y1;
    place(ax, ay, &x0, &y0);
    place(bx, by, &x1, &y1);
    for (int k = 0; k < 2; ++k) {
        if (mStroke[k] == 0.0f)
            continue;
        const float dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
        // A line without length has no direction; skipping it avoids a division by zero.
        if (length < 1e-6f)
            continue;
        // The stroke value is the reach to one side: 1 pixel gives 4 quarters either side, a band
        // 2 pixels wide.
        const float o = mStroke[k] * 4.0f;
        const float ux = dx / length * o, uy = dy / length * o, nx = -uy, ny = ux;
        // Six corners: the two sides of the band plus a point that sticks out beyond either end,
        // so that the bands of joined lines overlap. The corners run the same way round whatever
        // the line's direction, so overlapping bands add up in the winding count and do not
        // cancel.
        const float hx[6] = {x0 + nx, x0 - ux, x0 - nx, x1 - nx, x1 + ux, x1 + nx};
        const float hy[6] = {y0 + ny, y0 - uy, y0 - ny, y1 - ny, y1 + uy, y1 + ny};
        for (int i = 0; i < 6; ++i)
            AddEdge(hx[i], hy[i], hx[(i + 1) % 6], hy[(i + 1) % 6], 0, uint8_t(k));
    }
    if (fillStyle != 0)
        AddEdge(x0, y0, x1, y1, fillStyle, layer);
}

void TQmMiniVecDraw::AddEdge(float ax, float ay, float bx, float by, uint8_t style, uint8_t layer) {
    Edge e;
    // Edges are stored from low y to high y; the flag keeps the original direction for the winding
    // count.
    e.swapped = ay > by;
    if (e.swapped) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // Rows are sampled at their middle; an edge that crosses no middle adds nothing.
    e.firstRow = std::max(int(std::ceil(ay - 0.5f)), -kQuarterRowLimit);
    // The upper end is left out, so edges that meet on a row's middle are not counted twice: from
    // 0.5 to 2.5 gives rows 0 and 1, and one starting at 2.5 begins with row 2. A level edge gets
    // lastRow below firstRow and is dropped, which also keeps the slope from dividing by zero.
    e.lastRow = std::min(int(std::ceil(by - 0.5f)) - 1, kQuarterRowLimit - 1);
    if (e.firstRow > e.lastRow || !std::isfinite(ax) || !std::isfinite(bx))
        return;
    e.x0 = ax, e.y0 = ay, e.x1 = bx, e.y1 = by;
    e.slope = (bx - ax) / (by - ay);
    e.x = ax;
    e.style = style;
    e.layer = layer;
    mEdges.push_back(e);
}

// Visits the quarter rows from the lowest up, finds which style is on top between neighbouring
// crossings, and adds those stretches to the coverage of the current pixel row.
void TQmMiniVecDraw::Sweep(std::vector<TSpanRecord>* spans) {
    if (mEdges.empty())
        return;
    // Sorting by first row lets a single index, next, bring in edges as their row comes up.
    std::sort(mEdges.begin(), mEdges.end(), [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
    int lowRow = mEdges.front().firstRow, highRow = lowRow;
    for (const Edge& e : mEdges)
        highRow = std::max(highRow, e.lastRow);

    // Holds pointers into mEdges, which must not grow while the sweep runs.
    std::vector<Edge*> active;
    int fill[kMaxLayer + 1] = {};
    int topLayer = 0;
    size_t next = 0;
    int pixelRow = FloorDiv4(lowRow);
    for (int row = lowRow; row <= highRow; ++row) {
        // Four quarter rows share a pixel row, so coverage is put out when the row number passes
        // into the next pixel, and once more after the loop for the last one.
        if (FloorDiv4(row) != pixelRow) {
            EmitRow(pixelRow, spans);
            pixelRow = FloorDiv4(row);
        }
        active.erase(std::remove_if(active.begin(), active.end(), [row](const Edge* e) { return e->lastRow < row; }),
                     active.end());
        while (next < mEdges.size() && mEdges[next].firstRow == row)
            active.push_back(&mEdges[next++]);
        if (active.empty())
            continue;
        const float sampleY = float(row) + 0.5f;
        // Computed afresh from the edge's start, so rows cut off by the limit need no stepping and
        // rounding errors do not add up.
        for (Edge* e : active)
            e->x = e->x0 + (sampleY - e->y0) * e->slope;
        // An insertion sort, as the order left from the previous row is usually nearly right.
        for (size_t i = 1; i < active.size(); ++i)
            for (size_t j = i; j > 0 && active[j - 1]->x > active[j]->x; --j)
                std::swap(active[j - 1], active[j]);

        // Clears just the layers the previous row touched; higher ones are still zero.
        std::fill(fill, fill + topLayer + 1, 0);
        topLayer = 0;
        for (size_t i = 0; i < active.size(); ++i) {
            const Edge& e = *active[i];
            // Strokes count windings, so a spot stays covered until the count returns to 0. Fills
            // switch on and off: meeting style 1 twice ends the fill, while another style replaces
            // it.
            if (e.layer < 2)
                fill[e.layer] += e.swapped ? -1 : 1;  // winding count of a stroke
            else
                fill[e.layer] = fill[e.layer] == e.style ? 0 : e.style;  // even-odd within a layer
            topLayer = std::max<int>(topLayer, e.layer);
            if (i + 1 == active.size())
                break;
            // The highest filled layer wins, so fills cover the strokes and the second stroke
            // covers the first.
            int style = 0;
            for (int l = topLayer; l >= 0 && style == 0; --l)
                if (fill[l] != 0)
                    style = l >= 2 ? fill[l] : 255 - l;
            // Crossings are rounded to whole quarter cells: 2.4 and 5.6 give cells 2 to 5, with to
            // = 6 lying just past the last.
            const int from = int(std::floor(e.x + 0.5f)), to = int(std::floor(active[i + 1]->x + 0.5f));
            if (style != 0 && to > from)
                AddStretch(SlotOf(style), from, to);
        }
    }
    EmitRow(pixelRow, spans);
}

// Stores only the changes in coverage, so a long stretch costs four writes. Quarters 5 to 10 write
// +3 to cell 1, +1 - 2 to cell 2 and -2 to cell 3; the running sum is 3, 2, 0, which is what the
// stretch covers in pixels 1, 2 and 3.
void TQmMiniVecDraw::AddStretch(int slot, int fromQuarter, int toQuarter) {
    // Runs outside the coverage row are cut off.
    fromQuarter = std::max(fromQuarter, -kQuarterRowLimit);
    toQuarter = std::min(toQuarter, kQuarterRowLimit);
    if (toQuarter <= fromQuarter)
        return;
    CoverageRow& row = mRows[slot];
    const int start = FloorDiv4(fromQuarter), startPhase = fromQuarter - start * 4;
    const int end = FloorDiv4(toQuarter), endPhase = toQuarter - end * 4;
    const int s = start + kRowHalfWidth, e = end + kRowHalfWidth;
    row.deltas[s] += int16_t(4 - startPhase);
    row.deltas[s + 1] += int16_t(startPhase);
    row.deltas[e] += int16_t(endPhase - 4);
    row.deltas[e + 1] -= int16_t(endPhase);
    // low and high are valid only while used is set; they bound the cells that EmitRow has to read
    // and reset.
    if (!row.used) {
        row.low = s;
        row.high = e + 1;
        row.used = true;
    } else {
        row.low = std::min(row.low, s);
        row.high = std::max(row.high, e + 1);
    }
}

// Sums the changes of each slot and joins neighbouring pixels of equal coverage into one run.
// Slots go out in order, so within a pixel row the first stroke is drawn first and the fill over
// it.
void TQmMiniVecDraw::EmitRow(int pixelRow, std::vector<TSpanRecord>* spans) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CoverageRow& row = mRows[slot];
        if (!row.used)
            continue;
        int sum = 0, runStart = 0, runCoverage = 0;
        const auto close = [&](int lastCell) {
            if (runCoverage > 0 && lastCell >= runStart && lastCell < 2 * kRowHalfWidth)
                spans->push_back({int16_t(runStart - kRowHalfWidth), int16_t(lastCell - kRowHalfWidth),
                                  int16_t(pixelRow), uint8_t(std::min(runCoverage, 16)), uint8_t(slot)});
        };
        for (int cell = row.low; cell <= row.high; ++cell) {
            sum += row.deltas[cell];
            // Zeroed while reading, so the row is ready for the next pixel row without a full
            // clear.
            row.deltas[cell] = 0;
            if (sum != runCoverage) {
                close(cell - 1);
                runStart = cell;
                runCoverage = sum;
            }
        }
        close(row.high);
        row.used = false;
    }
}

void TQmMiniVecDraw::Output(const std::vector<TSpanRecord>& spans, int pixelX, int pixelY) {
    // Runs are stored relative to the outline's pixel; the origin is added here.
    const int ox = mOriginX + pixelX, oy = mOriginY + pixelY;
    if (mTarget) {
        for (const TSpanRecord& span : spans)
            if (span.coverage != 0 && span.slot < kSlotCount) {
                // Counted even if the texture could not be locked and nothing is written.
                ++mRuns;
                if (mPixels)
                    BlendRun(ox + span.x0, ox + span.x1, oy + span.y, ColourOf(span));
            }
        return;
    }
    // Every glyph on the screen passes through here: the batch state is kept in locals while the
    // vertices are written, so that the writes need not reload it.
    const float startOffset = mOffXStart, endOffset = mOffXEnd, rowOffset = mOffY;
    TTransformedVertex* batch = mBatch.data();
    int count = mBatchCount;
    uint64_t runs = 0;
    for (const TSpanRecord& span : spans) {
        if (span.coverage == 0 || span.slot >= kSlotCount)
            continue;
        if (count + 2 > mBatchSize) {
            // Flush reads the member and resets it, so the local count has to be stored first.
            mBatchCount = count;
            Flush();
            count = 0;
        }
        // The colour is fixed when the run is queued, so a later SetColor does not alter waiting
        // lines.
        const uint32_t colour = ColourOf(span);
        const float y = float(oy + span.y) + rowOffset;
        TTransformedVertex* v = batch + count;
        // The offsets found by ProbeDevice shift the ends so that the columns x0 to x1 light up.
        // With the starting values, columns 10 to 12 give a line from 10.25 to 13.25.
        v[0].x = float(ox + span.x0) + 1.0f + startOffset;
        v[1].x = float(ox + span.x1) + 2.0f + endOffset;
        v[0].y = v[1].y = y;
        v[0].diffuse = v[1].diffuse = colour;
        count += 2;
        ++runs;
    }
    mBatchCount = count;
    mRuns += runs;
}

// Queues one run with the same placement as Output; RunProbe uses it to try out offsets.
void TQmMiniVecDraw::EmitRun(int x0, int x1, int y, uint32_t colour) {
    if (mBatchCount + 2 > mBatchSize)
        Flush();
    const float xs[2] = {float(x0) + 1.0f + mOffXStart, float(x1) + 2.0f + mOffXEnd};
    for (float x : xs) {
        TTransformedVertex& v = mBatch[size_t(mBatchCount++)];
        v.x = x;
        v.y = float(y) + mOffY;
        v.diffuse = colour;
    }
}

void TQmMiniVecDraw::BlendRun(int x0, int x1, int y, uint32_t colour) {
    if (y < 0 || y >= mTargetHeight)
        return;
    // Clipping may leave x0 above x1, in which case the loop does nothing.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, mTargetWidth - 1);
    const uint32_t a = colour >> 24;
    uint32_t* row = mPixels + size_t(y) * size_t(mPitch);
    for (int x = x0; x <= x1; ++x) {
        const uint32_t old = row[x];
        uint32_t out = old & 0xFF000000u;  // the pixel keeps its alpha
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t c = (colour >> shift) & 0xFF, o = (old >> shift) & 0xFF;
            // Weights add up to 255, so alpha 0 keeps the old colour and 255 replaces it: white at
            // alpha 127 over black gives 127.
            out |= ((c * a + o * (255 - a)) / 255) << shift;
        }
        row[x] = out;
    }
}

// Draws the same two one-pixel runs with 128 combinations of offsets, reads the texture back and
// keeps the combination that lit exactly the wanted pixels. Answers false if none did; failures
// counts the combinations that lit nothing.
bool TQmMiniVecDraw::RunProbe(int* failures) {
    *failures = 0;
    TRenderFacade* facade = TRenderFacade::Find();
    if (!facade)
        return false;
    const std::shared_ptr<TTexture> texture = TTexture::Create(800, 512, true);
    if (!texture)
        return false;
    const auto clearTop = [&texture]() {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!texture->Lock(&pixels, &pitch))
            return false;
        // Rows 0 to 3 are the ones examined below.
        std::memset(pixels, 0, size_t(pitch) * 4 * sizeof(uint32_t));
        texture->Unlock();
        return true;
    };
    if (!clearTop() || !facade->BeginRenderTarget(texture, TRenderTargetMode::kOpaque))
        return false;
    const bool opened = facade->Begin2d();
    facade->SetTexture(nullptr);
    SetColor(255, TVec4(1, 1, 1, 1), 1.0f);
    // Splits h into 4 start offsets, 8 end offsets and 4 row offsets, in steps of a quarter. h =
    // 41 gives -0.75, -0.75 and 0.25, the values the class starts with.
    const auto offsetsOf = [](int h, float* xs, float* xe, float* y) {
        *xs = float((h / 8) % 4) / 4.0f - 1.0f;
        *xe = float(h % 8) / 4.0f - 1.0f;
        *y = float(h / 32) / 4.0f;
    };
    for (int h = 0; h < 128; ++h) {
        offsetsOf(h, &mOffXStart, &mOffXEnd, &mOffY);
        // Candidates stand four columns apart, so the last uses columns up to 511. Two runs on a
        // diagonal show errors in both directions.
        const int c = 1 + 4 * h;
        EmitRun(c, c, 1, mProbeRamp[3]);
        EmitRun(c + 1, c + 1, 2, mProbeRamp[3]);
    }
    // Queued lines must go out while the texture is still the render target.
    Flush();
    if (opened)
        facade->End2d();
    facade->EndRenderTarget();

    uint32_t* pixels = nullptr;
    int pitch = 0;
    int best = -1;
    uint64_t bestSum = 0;
    if (texture->Lock(&pixels, &pitch)) {
        const auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(pitch) + size_t(x)]; };
        for (int h = 0; h < 128; ++h) {
            const int c = 1 + 4 * h;
            // Bits 1 and 5 are the two wanted pixels; the other six are neighbours that have to
            // stay dark.
            const int probe[8][2] = {{c - 1, 1}, {c, 1},     {c + 1, 1}, {c, 0},
                                     {c, 2},     {c + 1, 2}, {c + 2, 2}, {c + 1, 3}};
            unsigned lit = 0;
            for (int k = 0; k < 8; ++k)
                if (probe[k][0] >= 0 && (at(probe[k][0], probe[k][1]) & 0x00FFFFFFu) != 0)
                    lit |= 1u << k;
            if (lit == 0)
                ++*failures;
            if (lit == ((1u << 1) | (1u << 5))) {
                // Among the matches the highest sum of pixel values wins, and a tie goes to the
                // later candidate.
                const uint64_t sum = uint64_t(at(c, 1)) + at(c + 1, 2);
                if (best < 0 || sum >= bestSum) {
                    best = h;
                    bestSum = sum;
                }
            }
        }
        texture->Unlock();
    }
    clearTop();
    if (best >= 0)
        offsetsOf(best, &mOffXStart, &mOffXEnd, &mOffY);
    return best >= 0;
}

// Pending text is ended first, because the probe uses the same batch and changes the offsets.
void TQmMiniVecDraw::ProbeDevice() {
    EndText();
    for (;;) {
        int failures = 0;
        if (RunProbe(&failures))
            return;
        // A failed probe may leave the offsets at its last candidate, so the starting values are
        // put back.
        mOffXStart = mOffXEnd = 1.0f / 4.0f - 1.0f;
        mOffY = 1.0f / 4.0f;
        // If more than 75 of the 128 candidates lit nothing, the probe is repeated with batches of
        // 64 vertices. The size check allows this once, so the loop ends after two rounds at most.
        if (failures > 75 && mBatchSize != 64) {
            mBatchSize = 64;
            continue;
        }
        return;
    }
}
