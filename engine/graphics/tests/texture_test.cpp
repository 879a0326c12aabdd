// Textures: cache keys, names and options, size limits and the built-in cursor.
#include "engine/core/asset_manager.h"
#include "engine/core/path_map.h"
#include "engine/core/system_cursor_image.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/graphics_link.h"
#include "engine/graphics/image_decoder.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"
#include "platform/display/display_device.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tw::platform;

namespace {

// Texel (x, y) of the test pictures: red and green count the column and row.
uint32_t TestColour(int x, int y) {
    // Both channels wrap at a byte, so red repeats after 8 columns and green after 16 rows, which
    // still gives each texel of the small 4 x 2 pictures its own colour. Blue stays at 0x10, so no
    // texel is black and a drawn pixel can be told from a cleared one. Texel (1, 2), for example,
    // is 0xFF409010: red 2 * 0x20, green 3 * 0x30.
    return 0xFF000000u | uint32_t((x + 1) * 0x20 & 0xFF) << 16 | uint32_t((y + 1) * 0x30 & 0xFF) << 8 | 0x10u;
}

// Samples go in row by row as red, green, blue, three to a pixel. The colour's alpha is dropped,
// so the tests count on these files having no alpha of their own.
PngFixture TestPicture(int width, int height) {
    PngFixture f;
    f.width = width;
    f.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = TestColour(x, y);
            f.samples.push_back(uint8_t(c >> 16));
            f.samples.push_back(uint8_t(c >> 8));
            f.samples.push_back(uint8_t(c));
        }
    return f;
}

class TextureTest : public GraphicsTest {
protected:
    // The base fixture has to be set up before a display can be opened on it. A fatal failure here
    // keeps the test body from running without a device.
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
    }
    // Reads one texel through a lock that is released before returning. The pitch is used as an
    // index into 32-bit pixels, so it counts pixels and not bytes. 0xDEADBEEF stands for a failed
    // lock; it can't be mistaken for a TestColour, whose low byte is 0x10, and the restore test
    // relies on it to show that a surface is gone.
    uint32_t Texel(TTexture& texture, int x, int y) {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!texture.Lock(&pixels, &pitch))
            return 0xDEADBEEF;
        const uint32_t value = pixels[y * pitch + x];
        texture.Unlock();
        return value;
    }
    // Opens a frame and a 2D scope with point filtering, clears the screen black.
    void BeginFrame() {
        // An ASSERT in a helper leaves only the helper, so after a failure here the calling test
        // still goes on to its drawing.
        ASSERT_TRUE(Facade().BeginDraw(false));
        // Opaque black, 0xFF000000, is the value the tests expect wherever nothing was drawn, so
        // the fill comes before any drawing.
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        ASSERT_TRUE(Facade().Begin2d());
    }
    // Scopes close in the reverse order of BeginFrame. Tests read the screen with Pixel or Drawing
    // only after this.
    void EndFrame() {
        Facade().End2d();
        Facade().EndDraw(true);
    }
};

}  // namespace

// A key is the file name, then the options, then ":tex". Slashes and backslashes give the same
// key, while an option such as ":m" or ":s" makes a separate texture of the same file. The shared
// pointers stay in scope while their keys are looked up, since an entry does not outlive its last
// owner.
TEST_F(TextureTest, CacheKeysShareLoadedTextures) {
    WriteAsset("images/a/b.png", MakePng(TestPicture(2, 2)));
    std::shared_ptr<TTexture> slash = TTexture::Get("images/a/b.png");
    ASSERT_TRUE(slash);
    EXPECT_EQ(TTexture::Get("images\\a\\b.png"), slash);
    std::shared_ptr<TTexture> mipmapped = TTexture::Get("images/a/b.png", kTextureGetMipmap);
    EXPECT_NE(mipmapped, slash) << "other options, other key";
    EXPECT_TRUE(TAssetManager::Get()->Find("images/a/b.png:tex"));
    EXPECT_TRUE(TAssetManager::Get()->Find("images/a/b.png:m:tex"));

    std::shared_ptr<TTexture> masked = TTexture::GetWithAlphaMask("images/a/b.png", "images/a/b.png");
    ASSERT_TRUE(masked);
    EXPECT_TRUE(TAssetManager::Get()->Find("images/a/b.png:images/a/b.png:tex"));

    std::shared_ptr<TTexture> simple = TTexture::GetSimple("images/a/b.png");
    ASSERT_TRUE(simple);
    EXPECT_TRUE(TAssetManager::Get()->Find("images/a/b.png:s:tex"));
    EXPECT_TRUE(simple->IsSimple());

    // The temporary shared pointer dies at the end of this statement. The raw pointer is used
    // below only as a number to form the key, and is not dereferenced.
    TTexture* target = TTexture::Create(8, 8, false).get();  // dropped at once
    EXPECT_FALSE(
        TAssetManager::Get()->Find(TString::Format("%" PRIxPTR ":tex:r", reinterpret_cast<uintptr_t>(target))));
}

// A name without an extension finds the .png or the .jpg, and the .png wins when both exist. The
// name of the file that was found is stored in the texture's data.
TEST_F(TextureTest, NamesFindTheirFiles) {
    WriteAsset("images/shadow.jpg", MakeJpeg(4, 4, std::vector<uint8_t>(48, 200)));
    std::shared_ptr<TTexture> jpg = TTexture::Get("images/shadow");
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->GetData()->mName, TString("images/shadow.jpg"));
    WriteAsset("images/shadow.png", MakePng(TestPicture(4, 4)));
    // The last reference has to go first: a live texture under the same name would be shared, and
    // the new .png would not be looked for.
    jpg.reset();
    std::shared_ptr<TTexture> png = TTexture::Get("images/shadow");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->GetData()->mName, TString("images/shadow.png"));

    EXPECT_FALSE(TTexture::Get("images/missing.png")) << "a missing file with an extension is not tried as .jpg";
    WriteAsset("images/other.bmp", {1, 2, 3});
    EXPECT_FALSE(TTexture::Get("images/other.bmp"));
}

// Options can follow the file name after a question mark, separated by commas, or be passed as
// flags. The missing extension is filled in before the question mark, so "logo?alpha,mipmap" is
// stored as "logo.png?alpha,mipmap".
TEST_F(TextureTest, LoadOptionsInTheName) {
    PngFixture f = TestPicture(4, 4);
    WriteAsset("logo.png", MakePng(f));
    std::shared_ptr<TTexture> logo = TTexture::Get("logo?alpha,mipmap");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->GetData()->mName, TString("logo.png?alpha,mipmap")) << "kept for restoring";
    EXPECT_TRUE(logo->HasAlpha()) << "forced although the file has none";
    EXPECT_TRUE(logo->GetData()->HasOption(kTextureMipmap));
    auto* data = dynamic_cast<TDxTextureData*>(logo->GetData());
    ASSERT_TRUE(data && data->GetSurface());
    // 4 x 4 halves to 2 x 2 and then to 1 x 1, which makes three levels with the full size.
    EXPECT_EQ(data->GetSurface()->MipLevelCount(), 3);

    std::shared_ptr<TTexture> plain = TTexture::Get("logo.png");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->HasAlpha()) << "an RGB png decides: no alpha";
    EXPECT_FALSE(
        TTexture::Get("logo.png", kTextureGetAlpha | kTextureGetNoAlpha)->GetData()->HasOption(kTextureAlphaFromFile));
    // The texture is a temporary here, kept alive until the end of the full expression, so it can
    // be asked directly. With both flags set, alpha is forced on and, as checked above, no longer
    // taken from the file.
    EXPECT_TRUE(TTexture::Get("logo.png", kTextureGetAlpha | kTextureGetNoAlpha)->HasAlpha()) << "alpha wins";
}

TEST_F(TextureTest, SizesAndTheLargeImageLimit) {
    struct Case {
        const char* name;
        int width, height;
        bool loads;
        unsigned surfaceWidth, surfaceHeight;
        int offsetX;  // centred in the longest side's power of two, whatever the surface's width
    };
    // Each side of the surface is rounded up to a power of two on its own, but the offset uses the
    // longer one: for 300 x 100 it is (512 - 300) / 2 = 106, and for 20 x 70 it is (128 - 20) / 2
    // = 54 although the surface is only 32 wide. An odd remainder rounds down, as in (2048 - 1025)
    // / 2 = 511. The first two rows use the same picture, so only "slow" lifts the limit, which
    // 1024 still meets and 1025 does not.
    const Case cases[] = {
        {"wide.png", 1025, 10, false, 0, 0, 0},
        {"wide.png?slow", 1025, 10, true, 2048, 16, 511},
        {"full.png", 1024, 1024, true, 1024, 1024, 0},
        {"short.png", 300, 100, true, 512, 128, 106},
        {"dot.png", 1, 1, true, 1, 1, 0},
        {"tall.png", 20, 70, true, 32, 128, 54},
        // Exactly a power of two wide: the surface is as wide as the picture.
        {"floor.png", 64, 100, true, 64, 128, 32},
        {"square.png", 64, 64, true, 64, 64, 0},
    };
    for (const Case& c : cases) {
        // The options are not part of the file's name on disk. Without a question mark find
        // returns npos, and substr then keeps the whole name.
        const std::string file = std::string(c.name).substr(0, std::string(c.name).find('?'));
        WriteAsset(file, MakePng(TestPicture(c.width, c.height)));
        std::shared_ptr<TTexture> texture = TTexture::Get(c.name);
        ASSERT_EQ(bool(texture), c.loads) << c.name;
        // A refused picture has no data to measure; that it was meant to be refused is already
        // checked.
        if (!texture)
            continue;
        EXPECT_EQ(texture->GetWidth(), c.width) << c.name;
        EXPECT_EQ(texture->GetHeight(), c.height) << c.name;
        EXPECT_EQ(texture->GetData()->mSurfaceWidth, c.surfaceWidth) << c.name;
        EXPECT_EQ(texture->GetData()->mSurfaceHeight, c.surfaceHeight) << c.name;
        EXPECT_EQ(texture->GetData()->mOffsetX, c.offsetX) << c.name;
    }
}

TEST_F(TextureTest, OversizedPicturesAreRefusedFromTheirHeader) {
    // Files cut short inside their pixel data: decoding them at all leaves a decoder line in the log.
    std::vector<uint8_t> png = MakePng(TestPicture(1025, 2));
    // The cut leaves the header whole, so the size can still be read. Only a decoder that goes on
    // to the pixel data can notice that something is missing.
    png.resize(png.size() - 20);
    std::vector<uint8_t> jpeg = MakeJpeg(1025, 2, std::vector<uint8_t>(1025 * 2 * 3, 0x80));
    jpeg.resize(jpeg.size() - 20);
    WriteAsset("cut.png", png);
    WriteAsset("cut.jpg", jpeg);
    struct Case {
        const char* name;
        const char* decoder;
        bool decoded;
    };
    const Case cases[] = {
        {"cut.png", "DecodePng:", false},  // above 1024: refused before decoding
        {"cut.jpg", "DecodeJpeg:", false},
        {"cut.png?slow", "DecodePng:", true},  // allowed: decoded, and found cut short
        {"cut.jpg?slow", "DecodeJpeg:", true},
    };
    for (const Case& c : cases) {
        // Log lines pile up over the cases, so what counts is whether this load added one, not
        // whether one exists.
        const int before = CountLogged(c.decoder);
        std::shared_ptr<TTexture> texture = TTexture::Get(c.name);
        // Only the refused cases promise that no texture comes back. For the decoded ones the test
        // looks at the log alone.
        if (!c.decoded) {
            EXPECT_FALSE(texture) << c.name;
        }
        EXPECT_EQ(CountLogged(c.decoder) > before, c.decoded) << c.name;
    }
}

TEST_F(TextureTest, SlowPictureClaimingMoreThanItsFileHoldsIsNotDecoded) {
    // 17 x 4104 allowed by "slow" (an 8192-pixel square), but the file ends after its header.
    std::vector<uint8_t> jpeg = MakeJpeg(17, 4104, std::vector<uint8_t>(17 * 4104 * 3, 0x80));
    // Keeps everything up to the first scan header and just 8 bytes after it, far below the 642
    // the message asks for. The size in the header is therefore believable by the limit but not by
    // the length of the file.
    jpeg.resize(EndOfFirstScanHeader(jpeg) + 8);
    WriteAsset("tall.jpg", jpeg);
    EXPECT_FALSE(TTexture::Get("tall.jpg?slow"));
    EXPECT_TRUE(Logged("DecodeJpeg: tall.jpg: Picture of 17 x 4104 needs at least 642 bytes of data"));
}

TEST_F(TextureTest, BuiltInArrowCursorIsA32BitSimpleTexture) {
    // The test writes no file of this name, so the image must be registered before the load.
    RegisterSystemCursorImage();
    std::shared_ptr<TTexture> arrow = TGraphicsLink().LoadSimpleTexture("__systemcursor__.png");
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->IsSimple());
    EXPECT_TRUE(arrow->HasAlpha());
    EXPECT_EQ(arrow->GetWidth(), 32);
    EXPECT_EQ(arrow->GetHeight(), 32);
    // A black tip and edge, white inside, transparent around it in the cursor's colour key, magenta
    // (a clear black surround would be drawn as a black square).
    EXPECT_EQ(Texel(*arrow, 0, 0), 0xFF000000u);
    EXPECT_EQ(Texel(*arrow, 3, 8), 0xFFFFFFFFu);
    // The whole word is compared, so a transparent texel must keep its magenta: alpha is zero but
    // the colour bits are not cleared.
    EXPECT_EQ(Texel(*arrow, 20, 3), 0x00FF00FFu);
    EXPECT_EQ(Texel(*arrow, 31, 31), 0x00FF00FFu);
}

TEST_F(TextureTest, NarrowSurfacesDrawWhatSquareOnesDrew) {
    // Each picture beside the same pixels at the left of a file as wide as its tall side, whose
    // surface is square, drawn through a source rectangle of the picture's size: scaled, turned and
    // at a fraction of a pixel, linear filtering reads past every edge, and the screens must match.
    // A picture exactly a power of two wide fills its surface's width, so filtering past its right
    // edge meets its own last column, as a square power-of-two picture's always did, and not a
    // transparent one (an opaque floor drawn to the screen's edge showed a see-through seam): its
    // square twin repeats that column past the picture.
    auto picture = [](int width, int height, int fileWidth, bool edgeRepeats) {
        PngFixture f;
        f.width = fileWidth;
        f.height = height;
        f.colourType = 6;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < fileWidth; ++x) {
                const uint32_t c = x < width ? TestColour(x, y) : edgeRepeats ? TestColour(width - 1, y) : 0;
                // The colour is packed as ARGB while PNG stores red, green, blue, alpha, so the
                // alpha in the top byte is taken last.
                for (int shift : {16, 8, 0, 24})
                    f.samples.push_back(uint8_t(c >> shift));
            }
        return MakePng(f);
    };
    struct Case {
        int width, height;
        unsigned narrowSurface;
        bool edgeRepeats;
    };
    // Widths 20, 32 and 100 give surfaces 32, 32 and 128 wide, while the twins take the power of
    // two above the height: 128, 128 and 256. Only the 32 wide picture fills its surface, so only
    // its twin repeats the edge.
    const Case cases[] = {{20, 70, 32, false}, {32, 70, 32, true}, {100, 180, 128, false}};
    for (const Case& c : cases) {
        const int side = int(tw_power_of_two_above(unsigned(c.height)));
        WriteAsset("narrow.png", picture(c.width, c.height, c.width, false));
        WriteAsset("square.png", picture(c.width, c.height, side, c.edgeRepeats));
        std::shared_ptr<TTexture> narrow = TTexture::Get("narrow.png");
        std::shared_ptr<TTexture> square = TTexture::Get("square.png");
        ASSERT_TRUE(narrow && square);
        // Without these two checks the comparison could pass with both textures laid out alike,
        // and would then prove nothing about narrow surfaces.
        ASSERT_EQ(narrow->GetData()->mSurfaceWidth, c.narrowSurface) << c.width;
        ASSERT_EQ(square->GetData()->mSurfaceWidth, unsigned(side)) << c.width;
        // Draws the texture three times in one frame, at scales 1, 1.45 and 1.9 and turned by 0,
        // 0.3 and 0.6 radians. It returns a copy of the screen, because the next call draws over
        // it.
        auto screen = [&](TTexture& texture) {
            BeginFrame();
            for (int i = 0; i < 3; ++i) {
                DrawParams p(TVec2(150.37f + 250 * i, 200.61f), 1, 1.0f + 0.45f * i, kDrawSourceRect);
                // Limits the square twin to the picture's own columns, so both textures are asked
                // for the same area.
                p.mSource = TRect(0, 0, c.width, c.height);
                p.mTransform.Rotate(0.3f * i);
                texture.Draw(p);
            }
            EndFrame();
            // Row by row: a call per pixel is slow in a sanitised build.
            const Surface& drawing = Drawing();
            const size_t rowBytes = size_t(drawing.Width()) * drawing.FormatInfo().bytesPerPixel;
            std::vector<uint8_t> bytes;
            for (int y = 0; y < drawing.Height(); ++y)
                bytes.insert(bytes.end(), drawing.Row(y), drawing.Row(y) + rowBytes);
            return bytes;
        };
        const std::vector<uint8_t> drawn = screen(*narrow);
        EXPECT_TRUE(drawn == screen(*square)) << c.width << " x " << c.height;
        ASSERT_EQ(Drawing().FormatInfo().bytesPerPixel, 4);
        // Two blank screens would match as well, so this makes sure something was drawn. The
        // fourth byte of each pixel is left out, since the cleared background is opaque too. No
        // scale is below 1, so three drawings of 20 x 70 must light more than 4200 pixels.
        int lit = 0;
        for (size_t at = 0; at + 4 <= drawn.size(); at += 4)
            lit += (drawn[at] | drawn[at + 1] | drawn[at + 2]) != 0;
        EXPECT_GT(lit, 3 * c.width * c.height) << "all three drawn, none smaller than the picture";
    }
}

TEST_F(TextureTest, ShortSurfaceLoadsEveryRow) {
    // The decoded buffer is 512 x 512; the surface only 512 x 128.
    WriteAsset("short.png", MakePng(TestPicture(300, 100)));
    std::shared_ptr<TTexture> texture = TTexture::Get("short.png", kTextureGetMipmap);
    ASSERT_TRUE(texture);
    // The first, a middle and the last row and column are read, so rows lost or shifted on the way
    // from the taller buffer would show. Picture texel (0, 0) is at the surface's left edge:
    // mOffsetX does not move the stored pixels.
    for (int y : {0, 50, 99})
        for (int x : {0, 150, 299})
            EXPECT_EQ(Texel(*texture, x, y), TestColour(x, y)) << x << "," << y;
    EXPECT_EQ(Texel(*texture, 400, 120) & 0xFFFFFF, 0u) << "outside the picture";
    auto* data = dynamic_cast<TDxTextureData*>(texture->GetData());
    ASSERT_TRUE(data && data->GetSurface());
    Surface* level1 = data->GetSurface()->MipLevel(1);
    ASSERT_TRUE(level1);
    EXPECT_EQ(level1->Height(), 64);
    // Box filter of texels (0..1, 0..1).
    const uint32_t expected = TestColour(0, 0);
    const uint32_t mip = level1->ReadArgb(0, 0);
    EXPECT_NEAR(int((mip >> 16) & 0xFF), int(((TestColour(0, 0) >> 16 & 0xFF) + (TestColour(1, 0) >> 16 & 0xFF)) / 2),
                1);
    EXPECT_NEAR(int((mip >> 8) & 0xFF), int(((expected >> 8 & 0xFF) + (TestColour(0, 1) >> 8 & 0xFF)) / 2), 1);
}

TEST_F(TextureTest, SquareOnlyDeviceGetsSquareSurfaces) {
    // SetUp has already opened a display with the usual capabilities. The facade is destroyed
    // before the device is changed and opened again, so that the new one sees the square-only
    // flag.
    TRenderFacade::Destroy();
    Control().renderDevices[0].squareTexturesOnly = true;
    ASSERT_TRUE(OpenDisplay(false));
    WriteAsset("short.png", MakePng(TestPicture(300, 100)));
    std::shared_ptr<TTexture> texture = TTexture::Get("short.png");
    ASSERT_TRUE(texture);
    // The height follows the width's 512 instead of being rounded from 100 to 128.
    EXPECT_EQ(texture->GetData()->mSurfaceHeight, 512u);
    EXPECT_EQ(Texel(*texture, 299, 99), TestColour(299, 99));
    std::shared_ptr<TTexture> simple = TTexture::GetSimple("short.png");
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->GetData()->mSurfaceHeight, 128u) << "simple textures keep their height";
}

TEST_F(TextureTest, JpegPixelsMatchTheLibrary) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 20 * 12; ++i) {
        rgb.push_back(uint8_t(i * 7));
        rgb.push_back(uint8_t(255 - i));
        rgb.push_back(uint8_t(i * 3));
    }
    const std::vector<uint8_t> jpeg = MakeJpeg(20, 12, rgb);
    WriteAsset("photo.jpg", jpeg);
    std::shared_ptr<TTexture> texture = TTexture::Get("photo");
    ASSERT_TRUE(texture);
    int width = 0, height = 0;
    // JPEG loses detail, so the loaded texels can't be compared with the samples that went in. The
    // same bytes are decoded by the reference instead, and the match must be exact.
    const std::vector<uint8_t> reference = DecodeJpegReference(jpeg, &width, &height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* r = &reference[(size_t(y) * width + x) * 3];
            ASSERT_EQ(Texel(*texture, x, y), 0xFF000000u | r[0] << 16 | r[1] << 8 | r[2]) << x << "," << y;
        }
}

TEST_F(TextureTest, BrokenJpegGivesAnEmptyTexture) {
    std::vector<uint8_t> broken = MakeJpeg(16, 16, std::vector<uint8_t>(16 * 16 * 3, 9));
    // Thirty bytes are too few to hold a picture, so this file breaks off early while the next one
    // has no bytes at all. Both must give a null texture and a log line that names the file.
    broken.resize(30);
    WriteAsset("broken.jpg", broken);
    WriteAsset("empty.jpg", {});
    EXPECT_FALSE(TTexture::Get("broken.jpg"));
    EXPECT_FALSE(TTexture::Get("empty.jpg"));
    EXPECT_TRUE(Logged("DecodeJpeg: broken.jpg:"));
    EXPECT_TRUE(Logged("DecodeJpeg: empty.jpg:"));
    WriteAsset("fine.jpg", MakeJpeg(4, 4, std::vector<uint8_t>(48, 100)));
    EXPECT_TRUE(TTexture::Get("fine.jpg")) << "decoding goes on after a bad file";
}

TEST_F(TextureTest, AlphaMaskTakesTheMaskRedChannel) {
    WriteAsset("floor.png", MakePng(TestPicture(4, 4)));
    PngFixture mask;
    mask.width = 4;
    mask.height = 4;
    // Colour type 0 is greyscale in PNG, so there is one sample to a pixel, rising from 0 to 240
    // in steps of 16.
    mask.colourType = 0;
    for (int i = 0; i < 16; ++i)
        mask.samples.push_back(uint8_t(i * 16));
    WriteAsset("floor_mask.png", MakePng(mask));
    std::shared_ptr<TTexture> texture = TTexture::GetWithAlphaMask("floor.png", "floor_mask");
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->HasAlpha());
    // Texel (1, 2) is mask sample 2 * 4 + 1 = 9, so alpha is 144, or 0x90, and the whole texel is
    // 0x90409010. The colour comes from the first picture unchanged.
    EXPECT_EQ(Texel(*texture, 1, 2), (TestColour(1, 2) & 0xFFFFFF) | uint32_t(9 * 16) << 24);
    EXPECT_EQ(texture->GetData()->mAlphaName, TString("floor_mask.png"));
    // A missing mask fails the whole load; the picture is not returned without it.
    EXPECT_FALSE(TTexture::GetWithAlphaMask("floor.png", "nothing.png"));
}

TEST_F(TextureTest, DrawsArePixelExact) {
    WriteAsset("pic.png", MakePng(TestPicture(4, 2)));
    std::shared_ptr<TTexture> texture = TTexture::Get("pic.png");
    ASSERT_TRUE(texture);
    // Where texel (tx, ty) of the 4x2 picture lands: screen = origin + tx * dxx + ty * dxy ...
    struct Case {
        const char* name;
        uint32_t flags;
        float rotation, scale;
        int originX, originY;    // screen pixel of texel (0, 0)
        int stepX[2], stepY[2];  // screen step for one texel along x, along y
    };
    // Unturned, the 4 x 2 picture starts at (100 - 2, 50 - 1) = (98, 49), and mirroring in x puts
    // texel 0 at its other end, 101. A quarter turn takes a step along x to one down the screen
    // and a step along y to one to the left. At double size each texel covers a 2 x 2 block, and
    // the table gives the block's top-left pixel.
    const Case cases[] = {
        {"centred on the position", 0, 0, 1, 98, 49, {1, 0}, {0, 1}},
        {"mirrored horizontally", kDrawMirrorX, 0, 1, 101, 49, {-1, 0}, {0, 1}},
        {"mirrored vertically", kDrawMirrorY, 0, 1, 98, 50, {1, 0}, {0, -1}},
        {"both mirrors turn it half round", kDrawMirrorX | kDrawMirrorY, 0, 1, 101, 50, {-1, 0}, {0, -1}},
        {"quarter turn", 0, float(M_PI / 2), 1, 100, 48, {0, 1}, {-1, 0}},
        {"quarter turn at double size", 0, float(M_PI / 2), 2, 100, 46, {0, 2}, {-2, 0}},
    };
    for (const Case& c : cases) {
        // Each case gets a freshly cleared frame, so the count below can't include pixels of the
        // case before it.
        BeginFrame();
        Facade().SetFilter(0);
        texture->DrawAt(100, 50, 1, c.scale, c.rotation, c.flags);
        EndFrame();
        for (int ty = 0; ty < 2; ++ty)
            for (int tx = 0; tx < 4; ++tx) {
                const int sx = c.originX + tx * c.stepX[0] + ty * c.stepY[0];
                const int sy = c.originY + tx * c.stepX[1] + ty * c.stepY[1];
                EXPECT_EQ(Pixel(sx, sy), TestColour(tx, ty)) << c.name << " texel " << tx << "," << ty;
            }
        // The 20 x 20 window holds even the largest drawing, 4 wide and 8 high around (100, 50).
        // The eight texels cover 8 pixels at scale 1 and 32 at scale 2; stray or missing pixels
        // change the count.
        int covered = 0;
        for (int y = 40; y < 60; ++y)
            for (int x = 90; x < 110; ++x)
                covered += Pixel(x, y) != 0xFF000000u;
        EXPECT_EQ(covered, int(8 * c.scale * c.scale)) << c.name << ": nothing drawn outside the picture";
    }
}

TEST_F(TextureTest, CentreAndSourceRectangle) {
    WriteAsset("pic.png", MakePng(TestPicture(4, 2)));
    std::shared_ptr<TTexture> texture = TTexture::Get("pic.png");
    ASSERT_TRUE(texture);
    BeginFrame();
    DrawParams p(TVec2(10, 20), 1, 1, kDrawCentre | kDrawSourceRect);
    // Takes columns 1 and 2 of both rows. Columns 0 and 3 must not show, which the black pixels at
    // x = 9 and x = 12 confirm.
    p.mSource = TRect(1, 0, 3, 2);
    texture->Draw(p);
    EndFrame();
    EXPECT_EQ(Pixel(10, 20), TestColour(1, 0)) << "the source's top-left lands on the position";
    EXPECT_EQ(Pixel(11, 21), TestColour(2, 1));
    EXPECT_EQ(Pixel(12, 20), 0xFF000000u);
    EXPECT_EQ(Pixel(9, 20), 0xFF000000u);
}

// A simple texture is turned away at each use tried here: drawing it leaves the screen black,
// setting it leaves no texture set, and it can't become a render target.
TEST_F(TextureTest, SimpleTexturesAreNeverDrawn) {
    WriteAsset("cursor.png", MakePng(TestPicture(4, 4)));
    std::shared_ptr<TTexture> simple = TTexture::GetSimple("cursor.png");
    ASSERT_TRUE(simple);
    BeginFrame();
    simple->DrawAt(100, 100, 1, 1, 0, 0);
    Facade().SetTexture(simple);
    EXPECT_FALSE(Facade().GetTexture());
    EndFrame();
    EXPECT_EQ(Pixel(100, 100), 0xFF000000u);
    EXPECT_FALSE(Facade().BeginRenderTarget(simple, TRenderTargetMode::kOpaque));
}

TEST_F(TextureTest, CopyToClipsTheSourceRectangle) {
    WriteAsset("pic.png", MakePng(TestPicture(4, 2)));
    std::shared_ptr<TTexture> texture = TTexture::Get("pic.png");
    std::shared_ptr<TTexture> target = TTexture::Create(8, 8, false);
    ASSERT_TRUE(texture && target);
    // Clipped to the picture this becomes (0, 0, 4, 2). The part cut off at the left and top does
    // not shift the destination, so texel (0, 0) still lands on (2, 3) and texel (3, 1) on (5, 4).
    const TRect everything(-5, -5, 9999, 9999);
    texture->CopyTo(2, 3, &everything, target.get());
    EXPECT_EQ(Texel(*target, 2, 3), TestColour(0, 0));
    EXPECT_EQ(Texel(*target, 5, 4), TestColour(3, 1));
    // A null rectangle means the whole picture and a null target the screen.
    texture->CopyTo(790, 590, nullptr, nullptr);
    EXPECT_EQ(Pixel(793, 591), TestColour(3, 1));
    texture->CopyTo(798, 599, nullptr, nullptr);  // partly off screen: the rest is cut
    EXPECT_EQ(Pixel(799, 599), TestColour(1, 0));
}

// Releasing the device data leaves the texture object valid but without a surface, and Restore
// loads it again from the file name it kept.
TEST_F(TextureTest, RestoreReloadsOrReportsAMissingFile) {
    WriteAsset("pic.png", MakePng(TestPicture(4, 2)));
    std::shared_ptr<TTexture> texture = TTexture::Get("pic.png");
    ASSERT_TRUE(texture);
    texture->ReleaseDeviceData();
    EXPECT_EQ(Texel(*texture, 0, 0), 0xDEADBEEFu) << "no surface";
    EXPECT_TRUE(texture->GetData()->Restore());
    EXPECT_EQ(Texel(*texture, 3, 1), TestColour(3, 1));

    // The file is removed from disk and its name from the known paths before the next restore is
    // tried.
    std::remove((mRoot + "/assets/pic.png").c_str());
    RemovePathTarget("pic.png");
    // The earlier Restore brought the surface back, so it has to be released again for the failed
    // one to leave the texture empty.
    texture->ReleaseDeviceData();
    EXPECT_FALSE(texture->GetData()->Restore());
    EXPECT_TRUE(Logged("TDxTextureData::Restore: Failed to restore from file pic.png."));
    BeginFrame();
    texture->DrawAt(100, 100, 1, 1, 0, 0);
    EndFrame();
    EXPECT_EQ(Pixel(100, 100), 0xFF000000u) << "a texture without pixels draws nothing";
}
