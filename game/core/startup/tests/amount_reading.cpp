// Reading an amount off a captured frame: glyph shapes drawn large from the font files, the
// strokes of a frame rectangle, and the parting and matching of its pieces.
#include "game/core/startup/tests/amount_reading.h"

#include "engine/ui/vec_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// A pixel's stroke share from which it counts as inked.
constexpr float kInk = 0.1f;

// One straight edge of an outline. Its direction does not matter: the filling asks only whether a
// row's middle lies between its two heights.
struct Segment {
    float x0, y0, x1, y1;
};

// A glyph's outline as straight segments, in glyph units; curves in eight pieces each.
std::vector<Segment> OutlineSegments(const TOutline& outline) {
    std::vector<Segment> segments;
    const uint8_t* p = outline.bytes;
    const uint8_t* const end = outline.bytes + outline.size;
    float penX = 0, penY = 0;
    const auto lineTo = [&](float x, float y) {
        segments.push_back({penX, penY, x, y});
        penX = x, penY = y;
    };
    // Each command byte is followed by its operands, and every case checks that they fit before
    // reading them. A command cut short, or an unknown one, ends the loop and keeps the segments
    // found so far.
    for (bool done = false; !done && p < end;) {
        const uint8_t command = *p++;
        const auto need = [&](long n) { return end - p >= n; };
        switch (command) {
        case kOutlineNewLayer:
            break;
        case kOutlineLeftStyle:
        case kOutlineRightStyle:
            if (!(done = !need(1)))
                ++p;
            break;
        case kOutlineMove:
            if ((done = !need(4)))
                break;
            // A move sets the pen down elsewhere without a segment, so separate contours are not
            // joined by a false edge.
            penX = float(ReadVecFontS16(p)), penY = float(ReadVecFontS16(p + 2));
            p += 4;
            break;
        case kOutlineLine:
            if ((done = !need(4)))
                break;
            lineTo(float(ReadVecFontS16(p)), float(ReadVecFontS16(p + 2)));
            p += 4;
            break;
        case kOutlineCurve: {
            if ((done = !need(8)))
                break;
            const float cx = float(ReadVecFontS16(p)), cy = float(ReadVecFontS16(p + 2));
            const float ex = float(ReadVecFontS16(p + 4)), ey = float(ReadVecFontS16(p + 6));
            // The start is copied because lineTo moves the pen with every piece, while the formula
            // needs the curve's own start throughout.
            const float sx = penX, sy = penY;
            // A quadratic curve with control point c and end e. At t = 1 the terms reduce to e, so
            // the next command goes on from the curve's end.
            for (int k = 1; k <= 8; ++k) {
                const float t = float(k) / 8.0f;
                lineTo(sx + 2 * t * (cx - sx) + t * t * (ex - 2 * cx + sx),
                       sy + 2 * t * (cy - sy) + t * t * (ey - 2 * cy + sy));
            }
            p += 8;
            break;
        }
        case kOutlineColour:
            if (!(done = !need(3)))
                p += 3;
            break;
        default:
            done = true;
        }
    }
    return segments;
}

// The pixel's colour components.
const png_byte* PixelAt(const std::vector<png_byte>& frame, int x, int y) { return &frame[size_t(y * 800 + x) * 3]; }
// How far a pixel is from grey: 0 for equal components, 20 for (200, 190, 180).
int Spread(const png_byte* p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); }

}  // namespace

// Turns the outline into a table of running ink sums, from which Cover gets the ink of a rectangle
// with four lookups. A glyph without segments returns early and is left undrawn.
GlyphShape::GlyphShape(const TVecFont& font, char code) {
    const std::vector<Segment> segments = OutlineSegments(font.GlyphOutlineBytes(font.FindGlyph(uint32_t(code))));
    if (segments.empty())
        return;
    float left = segments[0].x0, right = left, top = segments[0].y0, bottom = top;
    for (const Segment& s : segments) {
        left = std::min({left, s.x0, s.x1}), right = std::max({right, s.x0, s.x1});
        top = std::min({top, s.y0, s.y1}), bottom = std::max({bottom, s.y0, s.y1});
    }
    // An outline without height would make the scale below divide by zero; one without width has
    // nothing to fill.
    if (!(right > left && bottom > top))
        return;
    // Drawn 96 pixels tall, filled by the even-odd rule at each pixel's middle.
    const float scale = 96.0f / (bottom - top);
    // One scale serves both directions and keeps the proportions: 500 units wide by 1000 tall
    // becomes 48 by 96 pixels. A very thin glyph still gets one column.
    mWidth = std::max(1, int(std::lround((right - left) * scale))), mHeight = 96;
    // One row and one column more than the pixels. The first of each stays zero, so a rectangle
    // starting at edge 0 needs no special case.
    mSums.assign(size_t(mWidth + 1) * size_t(mHeight + 1), 0.0);
    std::vector<float> crossings;
    for (int y = 0; y < mHeight; ++y) {
        const float gy = top + (float(y) + 0.5f) / scale;
        crossings.clear();
        // A segment counts when its ends lie on different sides of the row's middle. An edge
        // passing through a shared corner is thus counted once, and level segments are skipped,
        // which also keeps the division away from zero.
        for (const Segment& s : segments)
            if ((s.y0 > gy) != (s.y1 > gy))
                crossings.push_back(((s.x0 + (gy - s.y0) * (s.x1 - s.x0) / (s.y1 - s.y0)) - left) * scale);
        std::sort(crossings.begin(), crossings.end());
        double row = 0;
        size_t next = 0;
        bool inside = false;
        for (int x = 0; x < mWidth; ++x) {
            const float middle = float(x) + 0.5f;
            // Several crossings may lie between two pixel middles, and each flips the state.
            // Crossings at 10.2 and 14.7 fill pixels 10 to 14.
            while (next < crossings.size() && crossings[next] <= middle)
                inside = !inside, ++next;
            row += inside ? 1.0 : 0.0;
            // The ink of rows 0 to y and columns 0 to x: this row's count so far on top of the sum
            // for the rows above.
            mSums[size_t(y + 1) * size_t(mWidth + 1) + size_t(x + 1)] = mSums[size_t(y) * size_t(mWidth + 1) + size_t(x + 1)] + row;
        }
    }
}

// Gives the inked share of each cell of a grid laid over the glyph. us and vs are the cell edges
// as fractions of its width and height, in rising order, one more than there are cells, so neither
// may be empty.
void GlyphShape::Cover(const std::vector<float>& us, const std::vector<float>& vs, std::vector<float>* shares) const {
    const size_t columns = us.size() - 1, rows = vs.size() - 1;
    shares->assign(columns * rows, 0.0f);
    if (IsEmpty())
        return;
    // Each edge to the nearest drawn pixel: a capture pixel spans several.
    std::vector<size_t> across(us.size()), down(vs.size());
    for (size_t i = 0; i < us.size(); ++i)
        across[i] = size_t(std::clamp(int(std::lround(us[i] * float(mWidth))), 0, mWidth));
    // Row edges are stored already multiplied by the table's row length, ready to be added to a
    // column.
    for (size_t j = 0; j < vs.size(); ++j)
        down[j] = size_t(std::clamp(int(std::lround(vs[j] * float(mHeight))), 0, mHeight)) * size_t(mWidth + 1);
    for (size_t j = 0; j < rows; ++j)
        for (size_t i = 0; i < columns; ++i) {
            // The area uses the unclamped edges, so whatever part of a cell lies outside the glyph
            // counts as bare. With a width of 48, a cell from -0.25 to 0.25 is 24 pixels wide but
            // can find ink in 12, a share of at most 0.5.
            const float area = (us[i + 1] - us[i]) * float(mWidth) * (vs[j + 1] - vs[j]) * float(mHeight);
            // The sum up to the far corner, less the strips above and to the left, plus the corner
            // piece that was taken away twice.
            const double covered = mSums[down[j + 1] + across[i + 1]] - mSums[down[j + 1] + across[i]] -
                                   mSums[down[j] + across[i + 1]] + mSums[down[j] + across[i]];
            (*shares)[j * columns + i] = area > 0 ? float(covered) / area : 0.0f;
        }
}

// Gives each pixel of the rectangle a stroke share from 0 to 1. right and bottom are exclusive,
// and the rectangle must hold at least one pixel, or there is no background colour to find.
StrokeMap ReadStrokes(const std::vector<png_byte>& frame, int left, int top, int right, int bottom) {
    StrokeMap map;
    map.width = right - left, map.height = bottom - top;
    map.values.assign(size_t(map.width * map.height), 0.0f);
    std::map<int, int> colours;
    bool whiteFill = false;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const png_byte* p = PixelAt(frame, x, y);
            ++colours[p[0] << 16 | p[1] << 8 | p[2]];
            // A single near-white pixel settles how the whole rectangle is read.
            whiteFill = whiteFill || (std::min({p[0], p[1], p[2]}) >= 235 && Spread(p) <= 10);
        }
    // The commonest exact colour is taken as the background, so the strokes must cover less than
    // it does.
    const int background = std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first;
    const float backgroundOf[3] = {float(background >> 16), float(background >> 8 & 255), float(background & 255)};
    // A white fill is grey where the outline shares its pixel, and never meets the background: a
    // grey pixel beside a tinted one is the outline's own edge.
    const auto tinted = [&](int x, int y) {
        // Positions outside the rectangle count as untinted, so neighbours are never read beyond
        // its edge.
        return x >= left && x < right && y >= top && y < bottom && Spread(PixelAt(frame, x, y)) > 10;
    };
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const png_byte* p = PixelAt(frame, x, y);
            float stroke = 0;
            if (whiteFill) {
                // Brightness is the share: the white fill gives about 1, a black outline 0, and a
                // grey of 153 gives 0.6.
                if (Spread(p) <= 10 && !tinted(x - 1, y) && !tinted(x + 1, y) && !tinted(x, y - 1) && !tinted(x, y + 1))
                    stroke = float(p[0] + p[1] + p[2]) / (3 * 255.0f);
            } else {
                // A dark fill darkens every component alike; a coloured mark leaves one of them bright.
                float kept = 0;
                // The brightest ratio to the background decides. On (200, 180, 160), a pixel (100,
                // 90, 80) keeps 0.5 and gives a stroke of 0.5, while a red (200, 20, 20) keeps 1
                // and gives 0.
                for (int c = 0; c < 3; ++c)
                    kept = std::max(kept, backgroundOf[c] > 0 ? float(p[c]) / backgroundOf[c] : 1.0f);
                stroke = std::clamp(1.0f - kept, 0.0f, 1.0f);
            }
            map.values[size_t((y - top) * map.width + (x - left))] = stroke;
        }
    return map;
}

AmountReader::AmountReader(const std::string& fonts, const std::vector<std::string>& faces) {
    for (const std::string& name : faces) {
        std::ifstream file(fonts + "/" + name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        TVecFont font;
        font.Load(std::move(bytes));  // a face that does not load gives empty shapes, which match nothing
        Face face{name, {}};
        // Shapes are added in the order of kShapes, so an index found in matching also names the
        // character.
        for (size_t i = 0; i < kShapeCount; ++i)
            face.shapes.emplace_back(font, kShapes[i]);
        mFaces.push_back(std::move(face));
    }
}

namespace {

// A piece's best and next-best shape, and how far each lies from it.
struct PieceMatch {
    // A difference runs from 0 for the same ink to 1 for none shared. The starting 1 also stands
    // for a piece that could not be matched.
    size_t best = 0, second = 0;
    float difference = 1, secondDifference = 1;
};

// The columns [a, b) of the strokes against each shape, laid over the box their ink fills: the
// stroke coverage they do not share, over all the coverage of both.
PieceMatch MatchPiece(const StrokeMap& strokes, int a, int b, const std::vector<GlyphShape>& shapes) {
    PieceMatch match;
    std::vector<float> columns(size_t(b - a), 0.0f), rows(size_t(strokes.height), 0.0f);
    float mass = 0;
    for (int y = 0; y < strokes.height; ++y)
        for (int x = a; x < b; ++x) {
            const float v = strokes.At(x, y);
            columns[size_t(x - a)] = std::max(columns[size_t(x - a)], v);
            rows[size_t(y)] = std::max(rows[size_t(y)], v);
            mass += v;
        }
    // With no inked entry, first gives the length and last gives -1, so the test for c1 < c0 or r1
    // < r0 catches a blank piece.
    const auto first = [&](const std::vector<float>& v) {
        return int(std::find_if(v.begin(), v.end(), [&](float s) { return s >= kInk; }) - v.begin());
    };
    const auto last = [&](const std::vector<float>& v) {
        return int(v.rend() - std::find_if(v.rbegin(), v.rend(), [&](float s) { return s >= kInk; })) - 1;
    };
    const int c0 = first(columns), c1 = last(columns), r0 = first(rows), r1 = last(rows);
    if (c1 < c0 || r1 < r0)
        return match;
    // An edge pixel partly inked: the ink's edge lies that far into it.
    const float boxLeft = float(c0) + 1 - std::min(columns[size_t(c0)], 1.0f);
    // A last column 10 with a peak of 0.25 ends the box at 10.25; a first column 3 with the same
    // peak starts it at 3.75.
    const float boxRight = float(c1) + std::min(columns[size_t(c1)], 1.0f);
    const float boxTop = float(r0) + 1 - std::min(rows[size_t(r0)], 1.0f);
    const float boxBottom = float(r1) + std::min(rows[size_t(r1)], 1.0f);
    const float w = boxRight - boxLeft, h = boxBottom - boxTop;
    // A box of half a pixel or less has too little ink to compare, and dividing by its size would
    // throw the edges far out.
    if (!(w > 0.5f && h > 0.5f))
        return match;
    // Outside the inked rows and columns every shape leaves the strokes uncovered.
    float inside = 0;
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x)
            inside += strokes.At(a + x, y);
    std::vector<float> us, vs, shares;
    // Pixel edges as fractions of the box, one more than the columns. For the box from 3.75 to
    // 10.25 they run from -0.115 to 1.115; Cover treats the overhang as bare. Each shape is
    // stretched to the box, so its proportions play no part.
    for (int x = c0; x <= c1 + 1; ++x)
        us.push_back((float(x) - boxLeft) / w);
    for (int y = r0; y <= r1 + 1; ++y)
        vs.push_back((float(y) - boxTop) / h);
    std::vector<float> differences;
    for (const GlyphShape& shape : shapes) {
        shape.Cover(us, vs, &shares);
        float differ = mass - inside, shapeMass = 0;
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x) {
                const float v = strokes.At(a + x, y);
                const float s = shares[size_t((y - r0) * (c1 - c0 + 1) + (x - c0))];
                differ += std::fabs(v - s);
                shapeMass += s;
            }
        // Dividing by both coverages keeps heavy and light shapes comparable: a difference of 2.2
        // between masses 10 and 12 gives 0.1.
        differences.push_back(mass + shapeMass > 0 ? differ / (mass + shapeMass) : 1.0f);
    }
    for (size_t i = 0; i < differences.size(); ++i)
        if (differences[i] < match.difference)
            match.best = i, match.difference = differences[i];
    // A second pass, because the best must be settled before it can be left out. A shape that ties
    // with it lands here and brings the margin down to 0.
    for (size_t i = 0; i < differences.size(); ++i)
        if (i != match.best && differences[i] < match.secondDifference)
            match.second = i, match.secondDifference = differences[i];
    return match;
}

}  // namespace

// Reads count characters in three steps: find the inked columns, choose the face from an even
// parting, then find the cuts that give the least total difference with that face.
AmountReading AmountReader::Read(const StrokeMap& strokes, size_t count) const {
    AmountReading reading;
    // The amount's columns: from its first inked one to its last.
    int from = strokes.width, to = 0;
    for (int x = 0; x < strokes.width; ++x)
        for (int y = 0; y < strokes.height; ++y)
            if (strokes.At(x, y) >= kInk)
                from = std::min(from, x), to = std::max(to, x + 1);
    // The piece widths tried, in columns. Three characters can therefore span from 6 to 36
    // columns.
    constexpr int kNarrowest = 2, kWidest = 12;
    const int span = to - from;
    // A blank map leaves from at the width and to at 0, so its span is not positive and ends here
    // as well.
    if (count == 0 || span < int(count) * kNarrowest) {
        reading.detail = " no amount to part";
        return reading;
    }
    // The face: the one whose shapes match the amount parted evenly best.
    const Face* face = nullptr;
    float least = 1e9f;
    for (const Face& f : mFaces) {
        // The slices meet without gaps: a span of 20 in three parts is cut at 6 and 13. This rough
        // parting serves only to rank the faces.
        float sum = 0;
        for (size_t k = 0; k < count; ++k)
            sum += MatchPiece(strokes, from + span * int(k) / int(count), from + span * int(k + 1) / int(count),
                              f.shapes)
                       .difference;
        if (sum < least)
            least = sum, face = &f;
    }
    // Happens only when the reader was given no faces.
    if (!face)
        return reading;
    // cost[k][x]: the least summed difference of k pieces over the columns [from, from + x).
    const size_t n = size_t(span) + 1;
    std::vector<std::vector<float>> cost(count + 1, std::vector<float>(n, 1e9f));
    std::vector<std::vector<int>> cut(count + 1, std::vector<int>(n, -1));
    // Each piece is matched once in advance, since the search below asks for the same columns
    // again for every k.
    std::vector<std::vector<PieceMatch>> pieces(n, std::vector<PieceMatch>(n));
    for (int a = 0; a < span; ++a)
        for (int b = a + kNarrowest; b <= std::min(span, a + kWidest); ++b)
            pieces[size_t(a)][size_t(b)] = MatchPiece(strokes, from + a, from + b, face->shapes);
    cost[0][0] = 0;
    for (size_t k = 1; k <= count; ++k)
        for (int b = 1; b <= span; ++b)
            for (int a = std::max(0, b - kWidest); a <= b - kNarrowest; ++a) {
                // The last piece is [a, b), added to the best parting of the columns before it
                // into k - 1 pieces. Filling k in rising order makes that cost final by now.
                const float c = cost[k - 1][size_t(a)] + pieces[size_t(a)][size_t(b)].difference;
                if (c < cost[k][size_t(b)])
                    cost[k][size_t(b)] = c, cut[k][size_t(b)] = a;
            }
    // No cut was recorded for the full span, as when it is wider than count pieces of kWidest.
    if (cut[count][size_t(span)] < 0)
        return reading;
    std::vector<PieceMatch> parts(count);
    // Walks the cuts back from the right end. With cut[2][15] = 7 the second piece is [7, 15) and
    // the first ends at 7. b must move before k drops, because its cut belongs to the current k.
    for (int k = int(count), b = span; k > 0; b = cut[size_t(k)][size_t(b)], --k)
        parts[size_t(k - 1)] = pieces[size_t(cut[size_t(k)][size_t(b)])][size_t(b)];
    reading.face = face->name;
    reading.leastMargin = 1;
    for (const PieceMatch& m : parts) {
        const float margin = m.secondDifference - m.difference;
        reading.leastMargin = std::min(reading.leastMargin, margin);
        // An unclear piece becomes '?' and keeps its place, so the text still has count
        // characters. Differences of 0.12 and 0.15 leave a margin of 0.03.
        reading.text += margin >= kMargin ? kShapes[m.best] : '?';
        char note[64];
        std::snprintf(note, sizeof note, " %c %.2f, %c %.2f;", kShapes[m.best], double(m.difference),
                      kShapes[m.second], double(m.secondDifference));
        reading.detail += note;
    }
    return reading;
}
