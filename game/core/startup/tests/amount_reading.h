// Reading an amount off a captured frame digit by digit, as a player reads it: the strokes of its
// glyphs (a white fill inside a black outline, or a dark fill straight on the background), parted
// into digits where they read best, each matched against the clean shapes of the board's faces.
#pragma once
#include <png.h>

#include <string>
#include <vector>

class TVecFont;

// A glyph's fill drawn large, kept as sums so that any rectangle's share of it is quick to find.
class GlyphShape {
public:
    // The glyph of `code` in `font`; empty when the font has none.
    GlyphShape(const TVecFont& font, char code);
    bool IsEmpty() const { return mWidth == 0; }
    // The glyph laid over a grid of pixels whose column edges `us` and row edges `vs` are given in
    // its box scaled to 0..1: the part of each pixel it covers, row by row.
    void Cover(const std::vector<float>& us, const std::vector<float>& vs, std::vector<float>* shares) const;

private:
    int mWidth = 0, mHeight = 0;
    std::vector<double> mSums;  // (mWidth + 1) x (mHeight + 1), row by row
};

// A rectangle of the frame as the share of each pixel the text's strokes cover.
struct StrokeMap {
    int width = 0, height = 0;
    std::vector<float> values;  // row by row
    float At(int x, int y) const { return values[size_t(y * width + x)]; }  // from the rectangle's corner
};

// The strokes in [left, right) x [top, bottom) of an 800 x 600 RGB frame. Where some pixel is a
// white fill's, the strokes are the white inside the outline; otherwise they are what darkens the
// rectangle's background (its commonest colour), a coloured mark hardly at all.
StrokeMap ReadStrokes(const std::vector<png_byte>& frame, int left, int top, int right, int bottom);

// What was read: the text ('?' for a piece whose best shape does not win clearly), the face, and
// each piece's best and next-best shape with how far each lies from it.
struct AmountReading {
    std::string text;
    std::string face;
    std::string detail;
    float leastMargin = 0;  // the narrowest lead of a piece's best shape over its next best
};

class AmountReader {
public:
    // A piece reads only when its next-best shape differs from it by this much more of their
    // coverage than its best.
    static constexpr float kMargin = 0.05f;
    // The shapes come from the font files of `faces`, in the asset folder `fonts`, each read once.
    AmountReader(const std::string& fonts, const std::vector<std::string>& faces);
    // The strokes parted into `count` pieces and read, in the face that reads them best.
    AmountReading Read(const StrokeMap& strokes, size_t count) const;

private:
    // The ten digits, and the letters a digit turns into when its right-hand side is lost under
    // its neighbour: a 0 into a C, an 8 into an E.
    static constexpr char kShapes[] = "0123456789CE";
    static constexpr size_t kShapeCount = sizeof kShapes - 1;
    struct Face {
        std::string name;
        std::vector<GlyphShape> shapes;
    };
    std::vector<Face> mFaces;
};
