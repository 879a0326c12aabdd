// The ".mvec" writer: FreeType outlines, y negated and scaled by one integer, each outer contour
// with its holes on a fill layer of its own, curves split until three chords follow them.
#include "tools/mvecconv/mvec_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Converts font outlines into a byte image made of a 12-byte header, fixed-size glyph records and
// one command stream per glyph. ConvertFontToMvec first gathers each glyph's contours through
// Collector in design units, then flattens them, tells outer contours from holes and writes
// commands through OutlineWriter. The two passes stay apart because the common scale is known only
// after the glyphs have been measured. A failure returns false with a text in error, and the image
// is changed only once the glyphs are all converted.
constexpr uint8_t kNewLayer = 1, kLeftStyle = 2, kMove = 4, kLine = 5, kCurve = 6, kEnd = 8;
// A 4-byte code, five 16-bit measures and a 4-byte outline offset: 4 + 10 + 4 = 18.
constexpr int kRecordSize = 18;

struct Point {
    double x = 0, y = 0;
};

// One contour as a closed path of lines (control point unused) and quadratics, in font units.
struct Segment {
    bool curve = false;
    Point control, end;
};
struct Contour {
    Point start;
    std::vector<Segment> segments;
    std::vector<Point> polygon;  // flattened, for nesting tests
};

Point Mid(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// FreeType's outline walk, collecting contours; cubics become quadratics.
struct Collector {
    double tolerance = 1;  // design units
    std::vector<Contour> contours;
    // End of the last segment. Cubic takes its starting point from here, so Line and Quad must
    // move it on.
    Point pen;
    static Point P(const FT_Vector* v) { return {double(v->x), double(v->y)}; }
    void Line(Point to) {
        contours.back().segments.push_back({false, {}, to});
        pen = to;
    }
    void Quad(Point c, Point to) {
        contours.back().segments.push_back({true, c, to});
        pen = to;
    }
    void Cubic(Point c1, Point c2, Point to, int depth) {
        // Split in halves until one quadratic (control at the meeting point of the end tangents,
        // estimated as (3(c1 + c2) - p0 - p3) / 4) stands for each piece closely enough.
        const Point p0 = pen;
        // This third difference is zero when the cubic is really a quadratic; its length times
        // sqrt(3) / 36 bounds the error of the replacement. The depth limit allows at most 16
        // pieces.
        const double ex = (to.x - 3 * c2.x + 3 * c1.x - p0.x), ey = (to.y - 3 * c2.y + 3 * c1.y - p0.y);
        if (depth >= 4 || std::sqrt(ex * ex + ey * ey) * std::sqrt(3.0) / 36 < tolerance) {
            Quad({(3 * (c1.x + c2.x) - p0.x - to.x) / 4, (3 * (c1.y + c2.y) - p0.y - to.y) / 4}, to);
            return;
        }
        // Halves the cubic by repeated midpoints; m lies on the curve. The first half must go
        // first, since it leaves the pen at m, where the second half starts.
        const Point a = Mid(p0, c1), b = Mid(c1, c2), c = Mid(c2, to), ab = Mid(a, b), bc = Mid(b, c), m = Mid(ab, bc);
        Cubic(a, ab, m, depth + 1);
        Cubic(bc, c, to, depth + 1);
    }
};

int MoveTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Collector*>(user);
    // Line and Quad append to the last contour, so one must be opened here before either is
    // called.
    c->contours.push_back({});
    c->contours.back().start = c->pen = Collector::P(to);
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    static_cast<Collector*>(user)->Line(Collector::P(to));
    return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    static_cast<Collector*>(user)->Quad(Collector::P(control), Collector::P(to));
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<Collector*>(user)->Cubic(Collector::P(c1), Collector::P(c2), Collector::P(to), 0);
    return 0;
}

// Adds three points inside each curve, then its end. A curve from (0, 0) to (4, 0) with control
// (2, 4) gives (1, 1.5), (2, 2), (3, 1.5) and (4, 0). The written outline still uses the curves
// themselves.
void Flatten(Contour& c) {
    Point pen = c.start;
    c.polygon = {pen};
    for (const Segment& s : c.segments) {
        if (s.curve)
            for (double t : {0.25, 0.5, 0.75})
                c.polygon.push_back({(1 - t) * (1 - t) * pen.x + 2 * t * (1 - t) * s.control.x + t * t * s.end.x,
                                     (1 - t) * (1 - t) * pen.y + 2 * t * (1 - t) * s.control.y + t * t * s.end.y});
        c.polygon.push_back(s.end);
        pen = s.end;
    }
}

// Counts the edges crossed by a ray towards larger x; an odd count means inside. Horizontal edges
// fail the first comparison, so the division never meets equal y values.
bool Inside(const std::vector<Point>& polygon, Point p) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// The sign depends on the direction in which the contour runs, so callers compare absolute values.
double Area(const std::vector<Point>& polygon) {
    double sum = 0;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        sum += polygon[j].x * polygon[i].y - polygon[i].x * polygon[j].y;
    return sum / 2;
}

// The contours that contain contour i (tested with a point of it, and the larger area so that
// touching contours do not count each other).
std::vector<int> Containers(const std::vector<Contour>& contours, int i) {
    std::vector<int> answer;
    for (int j = 0; j < int(contours.size()); ++j) {
        if (j == i || contours[j].polygon.size() < 3 || contours[i].polygon.empty())
            continue;
        if (std::fabs(Area(contours[j].polygon)) > std::fabs(Area(contours[i].polygon)) &&
            Inside(contours[j].polygon, contours[i].polygon[0]))
            answer.push_back(j);
    }
    return answer;
}

class OutlineWriter {
public:
    OutlineWriter(int scale, double tolerance) : mScale(scale), mTolerance(tolerance) {}
    // Once false it stays false. Value still writes a clamped number, so the caller can check once
    // after the whole glyph.
    bool ok = true;
    std::vector<uint8_t> bytes;

    void Command(uint8_t c) { bytes.push_back(c); }
    void Byte(uint8_t b) { bytes.push_back(b); }
    // y is negated: the engine's y grows downward.
    void Coord(Point p) {
        // Rounding follows scaling, which keeps the fractions that halving a curve produces: 20.5
        // at scale 16 becomes 328.
        Value(std::lround(p.x * mScale));
        Value(-std::lround(p.y * mScale));
    }
    void Value(long v) {
        if (v < INT16_MIN || v > INT16_MAX)
            ok = false;
        // Low byte first: -328 is stored as B8 FE.
        const uint16_t u = uint16_t(int16_t(std::clamp<long>(v, INT16_MIN, INT16_MAX)));
        bytes.push_back(uint8_t(u));
        bytes.push_back(uint8_t(u >> 8));
    }
    // A quadratic is drawn as three chords; split it while they would stray from the curve by
    // more than the tolerance (glyph units).
    void Curve(Point p0, Point c, Point e, int depth) {
        // Each halving divides this second difference by four. At scale 1, a length of 360 gives
        // an error of 10; with a tolerance of 4 the curve is split once, leaving 2.5 per half.
        const double dx = p0.x - 2 * c.x + e.x, dy = p0.y - 2 * c.y + e.y;
        const double chordError = std::sqrt(dx * dx + dy * dy) / 36.0 * mScale;  // glyph units
        if (depth < 6 && chordError > mTolerance) {
            const Point a = Mid(p0, c), b = Mid(c, e), m = Mid(a, b);
            Curve(p0, a, m, depth + 1);
            Curve(m, b, e, depth + 1);
            return;
        }
        Command(kCurve);
        Coord(c);
        Coord(e);
    }
    void WriteContour(const Contour& contour) {
        Command(kMove);
        Coord(contour.start);
        Point pen = contour.start;
        for (const Segment& s : contour.segments) {
            if (s.curve) {
                Curve(pen, s.control, s.end, 0);
            } else {
                Command(kLine);
                Coord(s.end);
            }
            pen = s.end;
        }
        // Closes the contour only if its last segment ended elsewhere, which avoids a line of no
        // length.
        if (pen.x != contour.start.x || pen.y != contour.start.y) {
            Command(kLine);
            Coord(contour.start);
        }
    }

private:
    int mScale;
    double mTolerance;
};

struct Glyph {
    uint32_t code = 0;
    long left = 0, right = 0, top = 0, bottom = 0, advance = 0;
    std::vector<uint8_t> outline;
};

// Makes no range check: the box and advance fit because the scale comes from the largest
// full-width value.
void Put16(std::vector<uint8_t>& out, size_t at, long v) {
    const uint16_t u = uint16_t(int16_t(v));
    out[at] = uint8_t(u);
    out[at + 1] = uint8_t(u >> 8);
}

}  // namespace

const TCodeRanges& DefaultCodeRanges() {
    static const TCodeRanges ranges = {{0x20, 0x7E},     {0xA0, 0xFF},     {0x100, 0x17F},  {0x2010, 0x205E},
                                       {0x20A0, 0x20CF}, {0x2100, 0x2183}, {0xFFFD, 0xFFFD}};
    return ranges;
}

bool ConvertFontToMvec(const std::string& fontPath, const TCodeRanges& ranges, std::vector<uint8_t>* image,
                       std::string* error, int widthPercent) {
    if (widthPercent < 1 || widthPercent > 100) {
        *error = "a width of " + std::to_string(widthPercent) + " % is not one of 1 to 100";
        return false;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "FreeType does not start";
        return false;
    }
    // Holds references, so it sees the face opened after it was made. It runs on each later return
    // and frees the face before the library that owns it.
    struct Closer {
        FT_Library& l;
        FT_Face& f;
        ~Closer() {
            if (f)
                FT_Done_Face(f);
            FT_Done_FreeType(l);
        }
    } closer{library, face};
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0 || !FT_IS_SCALABLE(face)) {
        *error = "cannot read an outline font from " + fontPath;
        return false;
    }

    // Gather the glyphs in font design units first: the scale depends on the largest value.
    struct Source {
        uint32_t code;
        std::vector<Contour> contours;
        FT_BBox box;
        long advance;
    };
    std::vector<Source> sources;
    // Starts at 1 so that the division below also works when no glyph was found.
    long largest = 1;
    for (const auto& [first, last] : ranges) {
        // Both ends are included. Ranges must not overlap, or a shared code would get two records.
        for (uint32_t code = first; code <= last; ++code) {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
                face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            // The scale is chosen from the font as drawn at full width, so a narrowed font's
            // heights come out in the same units as the full font's; then it is narrowed.
            FT_BBox full;
            // Must be measured before the transform below, which changes the outline in place.
            FT_Outline_Get_CBox(&face->glyph->outline, &full);
            const long fullAdvance = long(face->glyph->metrics.horiAdvance);
            // FreeType's 16.16 fixed point: 75 percent becomes 0xC000, while 0x10000 leaves the
            // heights as they are.
            const FT_Matrix narrow{FT_Fixed(widthPercent) * 0x10000 / 100, 0, 0, 0x10000};
            if (widthPercent != 100)
                FT_Outline_Transform(&face->glyph->outline, &narrow);
            Source s{code, {}, {}, fullAdvance * widthPercent / 100};
            Collector collector;
            collector.tolerance = face->units_per_EM / 512.0;
            FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
            if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &collector) != 0)
                continue;
            s.contours = std::move(collector.contours);
            FT_Outline_Get_CBox(&face->glyph->outline, &s.box);
            // A glyph without points, such as a space, gets an empty box but keeps its advance.
            if (face->glyph->outline.n_points == 0)
                s.box = full = FT_BBox{0, 0, 0, 0};
            for (long v : {full.xMin, full.xMax, full.yMin, full.yMax, fullAdvance})
                largest = std::max(largest, std::labs(v));
            sources.push_back(std::move(s));
        }
    }
    // A largest value of 2000 gives 32767 / 2000 = 16, so the scaled maximum is 32000. Above 32767
    // the result is 0 and the font is refused.
    const int scale = int(INT16_MAX / largest);
    if (scale < 1) {
        *error = "the font's coordinates do not fit 16 bits";
        return false;
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.code < b.code; });
    if (sources.size() > 0xFFFF) {
        *error = "too many glyphs";
        return false;
    }

    std::vector<Glyph> glyphs;
    for (Source& s : sources) {
        OutlineWriter writer(scale, double(face->units_per_EM) * scale / 256.0);
        for (Contour& c : s.contours)
            Flatten(c);
        // Outer contours lie inside an even number of others; a hole belongs to the outer
        // contour that holds it most closely.
        const int n = int(s.contours.size());
        // For a ring with an island in its hole, the depths are 0, 1 and 2: the ring's edge and
        // the island are outer contours, the middle one a hole.
        std::vector<int> depth(n), parent(n, -1);
        for (int i = 0; i < n; ++i) {
            const std::vector<int> holders = Containers(s.contours, i);
            depth[i] = int(holders.size());
            double smallest = 0;
            for (int h : holders) {
                const double area = std::fabs(Area(s.contours[h].polygon));
                if (parent[i] < 0 || area < smallest) {
                    parent[i] = h;
                    smallest = area;
                }
            }
        }
        bool firstLayer = true;
        for (int i = 0; i < n; ++i) {
            if (depth[i] % 2 != 0)
                continue;
            if (firstLayer) {
                writer.Command(kMove);
                writer.Coord(s.contours[i].start);
            } else {
                writer.Command(kNewLayer);
            }
            writer.Command(kLeftStyle);
            writer.Byte(1);
            firstLayer = false;
            writer.WriteContour(s.contours[i]);
            // Holes follow their outer contour before the next layer opens, so they share its fill
            // layer.
            for (int j = 0; j < n; ++j)
                if (depth[j] % 2 != 0 && parent[j] == i)
                    writer.WriteContour(s.contours[j]);
        }
        writer.Command(kEnd);
        if (!writer.ok) {
            *error = "an outline point does not fit 16 bits";
            return false;
        }
        // Negating y swaps the box's ends: yMin -200 and yMax 700 at scale 16 give top -11200 and
        // bottom 3200.
        glyphs.push_back({s.code, s.box.xMin * scale, s.box.xMax * scale, -s.box.yMax * scale, -s.box.yMin * scale,
                          s.advance * scale, std::move(writer.bytes)});
    }

    std::vector<uint8_t>& out = *image;
    // Records are reserved first and outlines appended behind them. With two glyphs the first
    // outline starts at 12 + 2 * 18 = 48.
    out.assign(12 + kRecordSize * glyphs.size(), 0);
    out[0] = 'M', out[1] = 'V', out[2] = 'C', out[3] = '4';
    out[4] = uint8_t(glyphs.size()), out[5] = uint8_t(glyphs.size() >> 8);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const size_t at = 12 + kRecordSize * i;
        for (int b = 0; b < 4; ++b)
            out[at + b] = uint8_t(g.code >> (8 * b));
        Put16(out, at + 4, g.left);
        Put16(out, at + 6, g.right);
        Put16(out, at + 8, g.top);
        Put16(out, at + 10, g.bottom);
        Put16(out, at + 12, g.advance);
        // Counted from the start of the image, and taken before the insert below moves the end.
        const uint32_t offset = uint32_t(out.size());
        for (int b = 0; b < 4; ++b)
            out[at + 14 + b] = uint8_t(offset >> (8 * b));
        out.insert(out.end(), g.outline.begin(), g.outline.end());
    }
    return true;
}
