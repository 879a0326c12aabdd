// The vector-font rasteriser: coverage, outlines, its cache and colour ramps.
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "engine/ui/qm_mini_vec_draw.h"
#include "engine/ui/tests/text_fixture.h"
#include "platform/display/display_device.h"

#include <gtest/gtest.h>

namespace {

// Outlines in glyph units at 4 quarter pixels per font unit: 128 glyph units are one pixel.
constexpr int kPixel = 128;

// Draws small outlines with known edges into a 64 x 64 texture, or onto the screen, and compares
// the pixels with coverage worked out by hand. DrawAt is the usual path: it opens a text on the
// texture, draws one glyph, closes the text and reads the pixels back. It doesn't clear first, so
// a test that draws more than once calls ClearTexture in between. The cache tests instead count
// how many glyphs were rasterised and how many replayed, and the probe tests use drawers of their
// own because the fixture's is already configured.
class DrawerTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
        mTexture = TTexture::Create(64, 64, true);
        ASSERT_NE(mTexture, nullptr);
        ClearTexture();
        // Style 1 is the fill. White on the black texture makes the red channel a direct measure
        // of coverage, which CoverageOf relies on.
        mDrawer.SetColor(1, TVec4(1, 1, 1, 1), 1.0f);
        mDrawer.SetScale(4.0f, 4.0f);
    }
    void TearDown() override {
        // A failed ASSERT between BeginText and EndText leaves the test with the text still open,
        // so it is closed here before the texture is let go.
        mDrawer.EndText();
        mTexture.reset();
        TextTest::TearDown();
    }
    void ClearTexture(uint32_t pixel = 0xFF000000u) {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_TRUE(mTexture->Lock(&pixels, &pitch));
        // The pitch counts pixels, not bytes, and may differ from 64, so rows are stepped by it.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pixels[y * pitch + x] = pixel;
        mTexture->Unlock();
    }
    std::vector<uint32_t> ReadTexture() {
        std::vector<uint32_t> out(64 * 64);
        uint32_t* pixels = nullptr;
        int pitch = 0;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can't be used in a function
        // that returns a value.
        EXPECT_TRUE(mTexture->Lock(&pixels, &pitch));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                out[size_t(y * 64 + x)] = pixels[y * pitch + x];
        mTexture->Unlock();
        return out;
    }
    // Quarter-pixel cells covered, from the red a white fill left on black.
    static int CoverageOf(uint32_t pixel) {
        const int red = int(pixel >> 16) & 0xFF;
        // Searches for the cell count whose rounded-down blend gives this red: 4 cells give 64 *
        // 255 / 256 = 63, 12 give 191 and 16 give 255. The 17 results all differ, so a match is
        // unique. Any other red answers -1, which exposes a wrong blend.
        for (int c = 0; c <= 16; ++c)
            if ((16 * c * 255) / 256 == red)
                return c;
        return -1;
    }
    // Draws into the texture at (x, y) pixels and answers the pixels.
    std::vector<uint32_t> DrawAt(const std::vector<uint8_t>& outline, float x, float y, int qx = 0, int qy = 0) {
        EXPECT_TRUE(mDrawer.BeginText(x, y, mTexture));
        mDrawer.DrawGlyph({outline.data(), int(outline.size())}, qx, qy);
        mDrawer.EndText();
        return ReadTexture();
    }

    TQmMiniVecDraw mDrawer;
    std::shared_ptr<TTexture> mTexture;
};

// The probe's choice on the software device, and the fallback when it learns nothing: pixel
// offsets -0.75, -0.75 and 0.25.
void ExpectDefaultOffsets(const TQmMiniVecDraw& drawer) {
    // The starting zeros match none of the expected offsets, so a value GetOffsets failed to fill
    // in would be noticed.
    float xs = 0, xe = 0, y = 0;
    drawer.GetOffsets(&xs, &xe, &y);
    EXPECT_FLOAT_EQ(xs, -0.75f);
    EXPECT_FLOAT_EQ(xe, -0.75f);
    EXPECT_FLOAT_EQ(y, 0.25f);
}

}  // namespace

TEST_F(DrawerTest, SquareCoverageSumsAreExactAtEveryPhase) {
    const std::vector<uint8_t> square = RectOutline(0, -8 * kPixel, 8 * kPixel, 0);
    for (int px = 0; px < 4; ++px)
        for (int py = 0; py < 4; ++py) {
            ClearTexture();
            // The phase comes from the text position, in quarter pixels. With px = 1 and py = 0 a
            // row holds 12 + 7 * 16 + 4 = 128 cells, and eight rows give the same 1024 as the
            // whole-pixel position.
            const std::vector<uint32_t> pixels = DrawAt(square, 10.0f + px / 4.0f, 20.0f + py / 4.0f);
            int sum = 0, partial = 0;
            for (uint32_t p : pixels) {
                const int c = CoverageOf(p);
                ASSERT_GE(c, 0) << std::hex << p;
                sum += c;
                partial += c > 0 && c < 16;
                EXPECT_EQ(p >> 24, 0xFFu) << "the texture keeps its alpha";
            }
            EXPECT_EQ(sum, 32 * 32) << "8 x 8 pixels of 16 cells, phase " << px << "," << py;
            EXPECT_EQ(partial > 0, px != 0 || py != 0) << "only a whole-pixel position has no partial pixels";
        }
    // At phase 0 the square covers columns 10..17 and rows 12..19 exactly.
    ClearTexture();
    const std::vector<uint32_t> pixels = DrawAt(square, 10.0f, 20.0f);
    EXPECT_EQ(CoverageOf(pixels[12 * 64 + 10]), 16);
    EXPECT_EQ(CoverageOf(pixels[19 * 64 + 17]), 16);
    EXPECT_EQ(CoverageOf(pixels[11 * 64 + 10]), 0);
    EXPECT_EQ(CoverageOf(pixels[12 * 64 + 18]), 0);
    // A quarter pixel to the right: the first column a quarter empty, a new column a quarter full.
    ClearTexture();
    const std::vector<uint32_t> moved = DrawAt(square, 10.25f, 20.0f);
    // A pixel is 4 x 4 cells. Losing one column of cells leaves 12, and the pixel past the right
    // edge gains 4.
    EXPECT_EQ(CoverageOf(moved[12 * 64 + 10]), 12);
    EXPECT_EQ(CoverageOf(moved[12 * 64 + 18]), 4);
    // On a see-through texture the glyph's colour blends in and every alpha stays as it was.
    ClearTexture(0x40000000u);
    // The background's colour is still black under its lower alpha, so CoverageOf reads this
    // result as before.
    const std::vector<uint32_t> clear = DrawAt(square, 10.25f, 20.0f);
    EXPECT_EQ(CoverageOf(clear[12 * 64 + 11]), 16);
    EXPECT_EQ(CoverageOf(clear[12 * 64 + 18]), 4);
    for (uint32_t p : clear)
        ASSERT_EQ(p >> 24, 0x40u) << std::hex << p;
}

TEST_F(DrawerTest, TheHoleOfAnOStaysEmpty) {
    const std::vector<uint8_t> ring = RingOutline(0, -20 * kPixel, 20 * kPixel, 0, 6 * kPixel);
    const std::vector<uint32_t> pixels = DrawAt(ring, 10.0f, 40.0f);
    // The ring spans columns 10 to 29 and rows 20 to 39 with bands 6 pixels wide, so its hole
    // covers columns 16 to 23 and rows 26 to 33.
    EXPECT_EQ(CoverageOf(pixels[22 * 64 + 12]), 16) << "the ring";
    EXPECT_EQ(CoverageOf(pixels[30 * 64 + 20]), 0) << "the hole";
    EXPECT_EQ(CoverageOf(pixels[30 * 64 + 27]), 16) << "the ring on the far side";
}

TEST_F(DrawerTest, OutlineAroundBoldStrokeAroundFill) {
    mDrawer.SetColor(255, TVec4(0, 0, 1, 1), 1.0f);  // outline: blue
    mDrawer.SetColor(254, TVec4(0, 1, 0, 1), 1.0f);  // bold: green
    mDrawer.SetColor(1, TVec4(1, 0, 0, 1), 1.0f);    // fill: red
    // Both widths are measured from the edge of the fill. The 3-pixel outline reaches columns 17
    // and 42, and the 1-pixel bold stroke covers its innermost pixel, columns 19 and 40.
    mDrawer.SetStrokes(3.0f, 1.0f);
    // A 20-pixel square from column 20 to 39, rows 20 to 39.
    const std::vector<uint32_t> p = DrawAt(RectOutline(0, -20 * kPixel, 20 * kPixel, 0), 20.0f, 40.0f);
    const auto at = [&](int x, int y) { return p[size_t(y * 64 + x)] & 0x00FFFFFFu; };
    EXPECT_EQ(at(30, 30), 0xFF0000u) << "fill inside";
    EXPECT_EQ(at(20, 30), 0xFF0000u) << "fill on top of the strokes at its edge";
    EXPECT_EQ(at(19, 30), 0x00FF00u) << "bold stroke just outside";
    EXPECT_EQ(at(40, 30), 0x00FF00u);
    EXPECT_EQ(at(17, 30), 0x0000FFu) << "outline outside the bold stroke";
    EXPECT_EQ(at(42, 30), 0x0000FFu);
    EXPECT_EQ(at(15, 30), 0x000000u) << "nothing beyond the outline";
    EXPECT_EQ(at(30, 16), 0x000000u);
}

TEST_F(DrawerTest, CacheReplaysUntilTheSubPixelPositionChanges) {
    const std::vector<uint8_t> square = RectOutline(0, -4 * kPixel, 4 * kPixel, 0);
    const TOutline outline{square.data(), int(square.size())};
    mDrawer.BeginText(10.0f, 10.0f, mTexture);
    mDrawer.DrawGlyph(outline, 0, 0);
    mDrawer.DrawGlyph(outline, 0, 0);
    EXPECT_EQ(mDrawer.GetRasterisedCount(), 1);
    EXPECT_EQ(mDrawer.GetReplayedCount(), 1);
    mDrawer.DrawGlyph(outline, 1, 0);  // a quarter pixel to the right
    EXPECT_EQ(mDrawer.GetRasterisedCount(), 2);
    // 16 and 4 quarter pixels are 4 pixels right and 1 down, so the fraction is again that of the
    // first draw and its entry is replayed.
    mDrawer.DrawGlyph(outline, 16, 4);  // whole pixels away: the same phase
    EXPECT_EQ(mDrawer.GetRasterisedCount(), 2);
    EXPECT_EQ(mDrawer.GetReplayedCount(), 2);
    mDrawer.SetScale(4.0f, 5.0f);
    mDrawer.DrawGlyph(outline, 0, 0);
    mDrawer.SetItalic(true);
    mDrawer.DrawGlyph(outline, 0, 0);
    EXPECT_EQ(mDrawer.GetRasterisedCount(), 4) << "scale and slant are part of the key";
    // One entry each for the first phase, the quarter-pixel phase, the new scale and the slant.
    EXPECT_EQ(mDrawer.GetCacheEntries(), 4);
    mDrawer.EndText();

    // A replay lands exactly where a fresh rasterisation would.
    ClearTexture();
    // The drawer still has scale 4 x 5 and the slant, and (30, 30) has the same phase as (10, 10),
    // so the last entry recorded above fits. The new drawer below gets the same settings but
    // starts with an empty cache and has to rasterise.
    const std::vector<uint32_t> replayed = DrawAt(square, 30.0f, 30.0f);
    TQmMiniVecDraw fresh;
    fresh.SetColor(1, TVec4(1, 1, 1, 1), 1.0f);
    fresh.SetScale(4.0f, 5.0f);
    fresh.SetItalic(true);
    ClearTexture();
    fresh.BeginText(30.0f, 30.0f, mTexture);
    fresh.DrawGlyph(outline, 0, 0);
    fresh.EndText();
    EXPECT_EQ(ReadTexture(), replayed);
}

TEST_F(DrawerTest, RunTimeOutlinesAreKeyedByTheirContents) {
    // Caret and underline bars are built in one buffer: the same address, different shapes.
    std::vector<uint8_t> buffer = RectOutline(0, -2 * kPixel, 2 * kPixel, 0);
    mDrawer.BeginText(10.0f, 10.0f, mTexture);
    mDrawer.DrawShape({buffer.data(), int(buffer.size())}, 0, 0);
    buffer = RectOutline(0, -2 * kPixel, 9 * kPixel, 0);
    // With equal lengths, only the bytes themselves can tell the two shapes apart.
    ASSERT_EQ(buffer.size(), RectOutline(0, 0, 1, 1).size());
    // 40 * 4 quarter pixels put the bar's lower edge at row 50, so it fills rows 48 and 49 and
    // columns 10 to 18.
    mDrawer.DrawShape({buffer.data(), int(buffer.size())}, 0, 40 * 4);
    mDrawer.EndText();
    EXPECT_EQ(mDrawer.GetRasterisedCount(), 2);
    const std::vector<uint32_t> p = ReadTexture();
    EXPECT_EQ(CoverageOf(p[49 * 64 + 17]), 16) << "the wider bar is drawn as itself";
    // Column 17 lies outside the first shape, which ends at column 11, and would be filled if the
    // wide bar had been drawn in its place.
    EXPECT_EQ(CoverageOf(p[9 * 64 + 17]), 0);
    mDrawer.BeginText(10.0f, 10.0f, mTexture);
    mDrawer.DrawShape({buffer.data(), int(buffer.size())}, 0, 0);
    mDrawer.EndText();
    EXPECT_EQ(mDrawer.GetReplayedCount(), 1) << "equal contents replay";
}

TEST_F(DrawerTest, CacheIsTrimmedToItsBudgetButKeepsTheNewEntry) {
    const std::vector<uint8_t> square = RectOutline(0, -4 * kPixel, 4 * kPixel, 0);
    const TOutline outline{square.data(), int(square.size())};
    mDrawer.SetCacheBudget(4096);
    mDrawer.BeginText(10.0f, 10.0f, mTexture);
    for (int i = 0; i < 200; ++i) {
        // The scale is part of the cache key, so the 200 steps from 4.00 to 5.99 each miss and
        // record a new entry.
        mDrawer.SetScale(4.0f + float(i) * 0.01f, 4.0f);  // text whose scale changes every frame
        mDrawer.DrawGlyph(outline, 0, 0);
        EXPECT_LE(mDrawer.GetCacheBytes(), size_t(4096));
    }
    EXPECT_EQ(mDrawer.GetRasterisedCount(), 200);
    EXPECT_LT(mDrawer.GetCacheEntries(), 200);
    EXPECT_GE(mDrawer.GetCacheEntries(), 1);
    mDrawer.DrawGlyph(outline, 0, 0);
    EXPECT_EQ(mDrawer.GetReplayedCount(), 1) << "the entry just recorded survives the trim";
    // Back to the scale of step 0, whose entry must have been dropped by now: the draw counts as a
    // rasterisation, not a replay.
    mDrawer.SetScale(4.0f, 4.0f);
    mDrawer.DrawGlyph(outline, 0, 0);
    EXPECT_EQ(mDrawer.GetRasterisedCount(), 201) << "the oldest entries went first";
    mDrawer.EndText();
}

TEST_F(DrawerTest, ATextureThatCannotBeLockedGetsNothing) {
    const std::vector<uint8_t> square = RectOutline(0, -8 * kPixel, 8 * kPixel, 0);
    std::shared_ptr<TTexture> gone = TTexture::Create(32, 32, true);
    ASSERT_NE(gone, nullptr);
    gone->ReleaseDeviceData();
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_FALSE(gone->Lock(&pixels, &pitch));
    // BeginText still answers true, so a caller doesn't learn here that the texture can't be
    // locked.
    EXPECT_TRUE(mDrawer.BeginText(10.0f, 10.0f, gone));
    mDrawer.DrawGlyph({square.data(), int(square.size())}, 0, 0);
    mDrawer.EndText();
    ASSERT_TRUE(Facade().BeginDraw(false));
    Facade().EndDraw(false);
    // The glyph would cover columns 10 to 17 and rows 2 to 9, so this pixel would show it if it
    // had gone to the screen instead.
    EXPECT_EQ(Pixel(12, 5) & 0x00FFFFFFu, 0u) << "nor does the screen";
}

TEST_F(DrawerTest, ColourRampsFollowCoverageAndAlpha) {
    mDrawer.SetColor(7, TVec4(1, 0.5f, 0, 1), 0.5f);  // any style but 1, 254, 255: the fourth slot
    // Rounds down to 127. Entry 0 then has alpha 16 * 127 / 256 = 7, entry 15 has 127 and entry 31
    // has 255 * 127 / 256 = 126, while the colour stays FF7F00 throughout.
    const int a = int(255 * 0.5f);
    EXPECT_EQ(mDrawer.RampEntry(7, 0), uint32_t((16 * a) / 256) << 24 | 0xFF7F00u);
    EXPECT_EQ(mDrawer.RampEntry(7, 15), uint32_t((256 * a) / 256) << 24 | 0xFF7F00u);
    EXPECT_EQ(mDrawer.RampEntry(7, 31), uint32_t((255 * a) / 256) << 24 | 0xFF7F00u);
    EXPECT_EQ(mDrawer.RampEntry(9, 31), mDrawer.RampEntry(7, 31)) << "one slot for the other styles";
}

TEST_F(DrawerTest, ProbeFindsItsCandidateOnTheSoftwareDevice) {
    TQmMiniVecDraw drawer;
    drawer.ProbeDevice();
    EXPECT_EQ(drawer.GetBatchSize(), 256);
    ExpectDefaultOffsets(drawer);

    // With those offsets a glyph drawn on the screen covers exactly its pixels.
    const std::vector<uint8_t> square = RectOutline(0, -8 * kPixel, 8 * kPixel, 0);
    drawer.SetColor(1, TVec4(1, 1, 1, 1), 1.0f);
    drawer.SetScale(4.0f, 4.0f);
    ASSERT_TRUE(Facade().BeginDraw(false));
    Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    // A null texture sends the glyphs to the screen, which is why this stands between BeginDraw
    // and EndDraw and Flush is called before the frame ends.
    drawer.BeginText(100.0f, 100.0f, nullptr);
    drawer.DrawGlyph({square.data(), int(square.size())}, 0, 0);
    drawer.Flush();
    Facade().EndDraw(false);
    EXPECT_EQ(Pixel(100, 92) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Pixel(107, 99) & 0xFFFFFF, 0xFFFFFFu);
    // The square fills columns 100 to 107 and rows 92 to 99. These four pixels lie one step
    // outside its left, right, top and bottom edges, so an offset wrong by a whole pixel fails on
    // some side.
    EXPECT_EQ(Pixel(99, 95) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(108, 95) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(103, 91) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(103, 100) & 0xFFFFFF, 0u);
}

TEST_F(DrawerTest, ProbeWithoutARenderTargetUsesTheDefaultOffsets) {
    // Queued before the probe runs, so that its attempt to create a surface meets the failure.
    Control().createSurfaceResults.push_back(tw::platform::DisplayResult::Failed);
    Control().createSurfaceResults.push_back(tw::platform::DisplayResult::Failed);
    TQmMiniVecDraw noTarget;
    noTarget.ProbeDevice();
    ExpectDefaultOffsets(noTarget);
    EXPECT_EQ(noTarget.GetBatchSize(), 256) << "no retry: nothing was drawn, nothing failed";
}

TEST_F(DrawerTest, ProbeOnADeviceThatDrawsNothingUsesSmallerBatches) {
    for (int i = 0; i < 64; ++i)
        Control().drawResults.push_back(tw::platform::DisplayResult::Failed);
    TQmMiniVecDraw blind;
    blind.ProbeDevice();
    // Failed draws lower the batch size from 256 to 64, unlike a missing render target, which
    // leaves it alone.
    EXPECT_EQ(blind.GetBatchSize(), 64);
    // Drops failures the probe didn't use up, so they can't reach later draws.
    Control().drawResults.clear();
}

TEST_F(DrawerTest, OutlinesStopAtUnknownCommandsAndTheirEnd) {
    // A square, then a command no font uses, then a second square that is never read.
    std::vector<uint8_t> outline = RectOutline(0, -4 * kPixel, 4 * kPixel, 0);
    outline.pop_back();  // the end command
    outline.push_back(99);
    const std::vector<uint8_t> second = RectOutline(20 * kPixel, -4 * kPixel, 24 * kPixel, 0);
    outline.insert(outline.end(), second.begin(), second.end());
    std::vector<uint32_t> p = DrawAt(outline, 10.0f, 20.0f);
    EXPECT_EQ(CoverageOf(p[18 * 64 + 12]), 16) << "the first square";
    // The second square would fill columns 30 to 33 and rows 16 to 19, so this pixel lies inside
    // it.
    EXPECT_EQ(CoverageOf(p[18 * 64 + 32]), 0) << "nothing after the unknown command";

    // Outline bytes cut inside an operand: read up to their end and no further.
    ClearTexture();
    const std::vector<uint8_t> whole = RectOutline(0, -4 * kPixel, 4 * kPixel, 0);
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        // Copies just the bytes before the cut, so a read past the end would leave this vector
        // instead of finding the rest of the outline.
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        mDrawer.BeginText(10.0f, 20.0f, mTexture);
        mDrawer.DrawShape({part.data(), int(part.size())}, 0, 0);  // keyed by contents: each cut is new
        mDrawer.EndText();
    }
    // The cuts from 1 to size - 1 each rasterise once, and the DrawAt at the start of the test
    // adds the one that makes up the full size.
    EXPECT_EQ(mDrawer.GetRasterisedCount(), int(whole.size()));
}
