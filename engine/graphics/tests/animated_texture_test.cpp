// Frame animations: both file forms built here, inheritance of registration and transforms,
// damaged files, frame selection and pixel-exact frame drawing.
#include "engine/graphics/animated_texture.h"
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/tests/anim_fixtures.h"
#include "engine/graphics/tests/graphics_fixture.h"

#include <string>

namespace {

// Writes animation files and their sheets into the test's asset folder, loads them through
// TAnimatedTexture::Get and checks what comes out: the parsed record, the chosen frame or the
// pixels drawn. The fixture opens a windowed display first, and the drawing tests wrap their calls
// in BeginFrame and EndFrame before they read pixels back. Sheet colours follow the column and row
// of a texel, so a pixel shows which part of the sheet was drawn. Sheets have to be written before
// the animation is requested, because Get fails when the image does not load.
std::string RectText(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class AnimatedTextureTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
    }
    void WriteAssetText(const std::string& name, const std::string& text) {
        WriteAsset(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // An ASSERT here leaves only this helper, not the test that called it. Filter 0 is set for
    // every frame because the tests compare exact colours.
    void BeginFrame() {
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        ASSERT_TRUE(Facade().Begin2d());
        Facade().SetFilter(0);
    }
    void EndFrame() {
        Facade().End2d();
        Facade().EndDraw(true);
    }
    // Lit means anything but opaque black, the colour BeginFrame fills with. The right and bottom
    // edges are left out, and no opaque sheet texel can pass for black since its blue is 0x40.
    int CountLit(const TRect& area) {
        int lit = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                lit += Pixel(x, y) != 0xFF000000u;
        return lit;
    }
};

// Frame b alone sets regx, regy, xform and alpha, so a shows the defaults and c what is carried
// over. The note element between frames must not be counted, and the xform of b stops at five
// numbers.
const char kThreeFrames[] =
    "<sequence name=\"walk\" source=\"walk.fla\">"
    "<img name=\"sheet.png\" w=\"16\" h=\"8\"/>"
    "<framelist>"
    "<frame name=\"a\" x=\"0\" y=\"0\" w=\"4\" h=\"2\"><anchor name=\"hand\" x=\"3\" y=\"1\"/></frame>"
    "<note/>"
    "<frame name=\"b\" x=\"4\" y=\"0\" w=\"6\" h=\"3\" regx=\"3\" regy=\"2\" xform=\"1 0 0 1 5\" alpha=\"0.5\"/>"
    "<frame name=\"c\" x=\"0\" y=\"4\" w=\"2\" h=\"4\"/>"
    "</framelist>"
    "</sequence>";

}  // namespace

TEST_F(AnimatedTextureTest, XmlFramesInheritRegistrationAndTransform) {
    WriteAsset("anims/a/sheet.png", MakeSheetPng(16, 8));
    WriteAssetText("anims/a/walk.xml", kThreeFrames);
    std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Get("anims/a/walk");
    ASSERT_TRUE(anim);
    const TAnimationRecord& r = *anim->GetRecord();
    EXPECT_STREQ(r.mSequenceName.CStr(), "walk");
    EXPECT_STREQ(r.mSource.CStr(), "walk.fla");
    EXPECT_STREQ(r.mFolder.CStr(), "anims/a/");
    EXPECT_EQ(r.mImageRegX, 0);
    EXPECT_EQ(r.mImageW, 16);
    ASSERT_EQ(anim->GetFrameCount(), 3) << "only frame elements count";
    // The frames measure 4 x 2, 6 x 3 and 2 x 4, so the widest and the tallest are different
    // frames and the two maxima must be taken separately.
    EXPECT_EQ(r.mWidestFrame, 6);
    EXPECT_EQ(r.mTallestFrame, 4);

    const TAnimFrame& a = r.mFrames[0];
    EXPECT_EQ(a.mRegX, 0) << "the first frame without regx gets (0, 0)";
    EXPECT_FALSE(a.HasXform());
    EXPECT_FLOAT_EQ(a.mAlpha, 1.0f);
    ASSERT_EQ(a.mAnchorCount, 1);
    EXPECT_STREQ(a.mAnchors[0].mName.CStr(), "hand");
    EXPECT_EQ(a.mAnchors[0].mX, 3);

    const TAnimFrame& b = r.mFrames[1];
    EXPECT_EQ(b.mRegX, 3);
    EXPECT_EQ(b.mRegY, 2);
    const float five[6] = {1, 0, 0, 1, 5, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(b.mXform[i], five[i]) << "five numbers leave ty at 0; value " << i;
    EXPECT_FLOAT_EQ(b.mAlpha, 0.5f);

    const TAnimFrame& c = r.mFrames[2];
    EXPECT_EQ(c.mRegX, 3) << "a frame without regx takes the previous frame's";
    EXPECT_EQ(c.mRegY, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(c.mXform[i], five[i]) << "a frame without xform takes the previous one; value " << i;

    // The file has no script, so one is made from the frame count. Its frame numbers start at 1,
    // while SetFrame and mFrames start at 0.
    EXPECT_STREQ(r.mScript.CStr(), "function DoAnim()\n    delay(60);\n    frames{1,2,3};\nend\n");
    EXPECT_STREQ(anim->GetClassName(), "TAnimatedTexture");
    EXPECT_EQ(TAnimatedTexture::Get("anims/a/walk"), anim) << "shared while held";
    EXPECT_EQ(TAnimatedTexture::Cast(anim), anim);
    EXPECT_FALSE(TAnimatedTexture::Cast(nullptr));
}

TEST_F(AnimatedTextureTest, FindsTheFileAndTheSheet) {
    // The sheet lies in the root while the animations are in anims/, so these loads have to look
    // beyond the animation's own folder.
    WriteAsset("sheet.png", MakeSheetPng(16, 8));
    WriteAssetText("anims/dog.xml", std::string(kThreeFrames));
    AnmBytes anm;
    // The binary twin of dog has one frame and the XML three, so the frame count tells which file
    // was read.
    anm.Header(2, "sheet.png", "", 1).Frame(2, 0, 0, 0, 0, 4, 4, 1, {}, "only");
    WriteAsset("anims/dog.anm", anm.bytes);
    WriteAsset("anims/cat.anm", anm.bytes);
    WriteAsset("anims/UPPER.ANM", anm.bytes);
    WriteAssetText("anims/script.xml",
                   "<sequence><img name=\"sheet.png\"/><framelist><frame w=\"1\"/></framelist>"
                   "<script luascript=\"\">function DoAnim() end</script></sequence>");
    struct Case {
        const char* name;
        int frames;
    };
    const Case cases[] = {
        {"anims/dog", 3},        // .xml before .anm; the sheet falls back to the name alone
        {"anims/cat", 1},        // only the binary form exists
        {"anims/cat.anm", 1},    // a name that is a file is read by its extension
        {"anims/UPPER.ANM", 1},  // in any letter case
        {"anims/script", 1},    {"anims/none", -1},
    };
    for (const Case& c : cases) {
        std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Get(c.name);
        if (c.frames < 0) {
            EXPECT_FALSE(anim) << c.name;
            continue;
        }
        ASSERT_TRUE(anim) << c.name;
        EXPECT_EQ(anim->GetFrameCount(), c.frames) << c.name;
    }
    EXPECT_STREQ(TAnimatedTexture::Get("anims/script")->GetRecord()->mScript.CStr(), "function DoAnim() end")
        << "an empty luascript takes the element's text";

    // An image-name argument replaces the file's; one that does not load fails the whole Get.
    EXPECT_TRUE(TAnimatedTexture::Get("anims/cat", "sheet.png"));
    EXPECT_FALSE(TAnimatedTexture::Get("anims/cat", "missing.png"));
}

TEST_F(AnimatedTextureTest, BinaryVersionsOneAndTwo) {
    WriteAsset("anims/sheet.png", MakeSheetPng(16, 8));
    AnmBytes v1;
    // Alpha 0 is passed but Frame writes none for version 1, so the 1.0 expected below can only be
    // the loader's default. The second frame is the larger in both directions and the only one
    // with a transform.
    v1.Header(1, "sheet.png", "", 2)
        .Frame(1, 1, 2, 0, 0, 4, 2, 0, {}, "first", {{5, 6}, {7, 8}})
        .Frame(1, 0, 0, 4, 0, 8, 5, 0, {2, 0, 0, 2, 1, 1}, "second");
    WriteAsset("anims/v1.anm", v1.bytes);
    AnmBytes v2;
    v2.Header(2, "sheet.png", "", 1)
        .Frame(2, 1, 1, 0, 0, 4, 2, 0.25f, {}, "half")
        .Tag("SCRP")
        .Str("function DoAnim() end");
    WriteAsset("anims/v2.anm", v2.bytes);

    std::shared_ptr<TAnimatedTexture> one = TAnimatedTexture::Get("anims/v1");
    ASSERT_TRUE(one);
    const TAnimationRecord& r1 = *one->GetRecord();
    EXPECT_STREQ(r1.mSequenceName.CStr(), "seq");
    // Header writes 3, 4, 64 and 32 whatever the sheet; the real one is 16 x 8, so these values
    // must come from the file and not from the picture.
    EXPECT_EQ(r1.mImageRegX, 3);
    EXPECT_EQ(r1.mImageH, 32);
    ASSERT_EQ(r1.mFrameCount, 2);
    EXPECT_FLOAT_EQ(r1.mFrames[0].mAlpha, 1.0f) << "version 1 carries no alpha";
    EXPECT_EQ(r1.mFrames[0].mRegY, 2);
    ASSERT_EQ(r1.mFrames[0].mAnchorCount, 2);
    EXPECT_EQ(r1.mFrames[0].mAnchors[1].mY, 8);
    EXPECT_STREQ(r1.mFrames[0].mAnchors[1].mName.CStr(), "anchor1");
    EXPECT_FALSE(r1.mFrames[0].HasXform());
    EXPECT_TRUE(r1.mFrames[1].HasXform());
    EXPECT_EQ(r1.mWidestFrame, 8);
    EXPECT_EQ(r1.mTallestFrame, 5);
    EXPECT_STREQ(r1.mScript.CStr(), "function DoAnim()\n    delay(60);\n    frames{1,2};\nend\n");

    std::shared_ptr<TAnimatedTexture> two = TAnimatedTexture::Get("anims/v2");
    ASSERT_TRUE(two);
    EXPECT_FLOAT_EQ(two->GetRecord()->mFrames[0].mAlpha, 0.25f);
    EXPECT_STREQ(two->GetRecord()->mScript.CStr(), "function DoAnim() end");
}

TEST_F(AnimatedTextureTest, NoFramesLoadsAndDrawsNothing) {
    WriteAsset("sheet.png", MakeSheetPng(16, 8));
    AnmBytes empty;
    // The count is 0 and no entry follows. The binary form accepts this, while the XML form
    // refuses a framelist without a frame, as DamagedFilesAreRefused checks.
    empty.Header(2, "sheet.png", "", 0);
    WriteAsset("empty.anm", empty.bytes);
    std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Get("empty.anm");
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->GetFrameCount(), 0);
    EXPECT_EQ(anim->GetWidth(), 0);
    EXPECT_STREQ(anim->GetRecord()->mScript.CStr(), "function DoAnim()\n    delay(60);\nend\n");
    EXPECT_EQ(RectText(anim->GetFrameRect(0)), "0,0,0,0");
    BeginFrame();
    anim->DrawAt(100, 100, 1, 1, 0, 0);
    EndFrame();
    EXPECT_EQ(CountLit(TRect(0, 0, 200, 200)), 0);
}

TEST_F(AnimatedTextureTest, DamagedFilesAreRefused) {
    WriteAsset("sheet.png", MakeSheetPng(16, 8));
    auto good = [] {
        AnmBytes b;
        b.Header(2, "sheet.png", "", 1).Frame(2, 0, 0, 0, 0, 4, 4, 1, {}, "f", {{1, 1}});
        return b;
    };
    // The one frame entry takes 80 bytes: 24 for six integers, 4 for alpha, 24 for the transform,
    // 5 for the name, 4 for the anchor count, 12 for the anchor's position and name length, 7 for
    // "anchor0". The frame count is the 4 bytes before it, at offset 67 of 151.
    const size_t frameCountAt = good().bytes.size() - (6 * 4 + 4 + 6 * 4 + 4 + 1 + 4 + 12 + 7) - 4;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Overwrites four bytes of a sound file, low byte first as U32 writes them, so the length
    // stays the same and just one value is wrong.
    auto patched = [&](size_t at, uint32_t value) {
        AnmBytes b = good();
        for (int i = 0; i < 4; ++i)
            b.bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
        return b.bytes;
    };
    cases.push_back({"wrong first tag", patched(0, 0x4D494E42)});
    // Offset 12 is the length of the sequence name, after the tag and two 32-bit values.
    cases.push_back({"sequence name longer than the file", patched(12, 0x7FFFFFF0)});
    cases.push_back({"frame count far past the data", patched(frameCountAt, 100000)});
    // An anchor takes at least 12 bytes, and 0x40000000 times 12 is a multiple of 2^32, so a size
    // check done in 32 bits would see 0 and let the count through.
    cases.push_back({"anchor count far past the data", patched(good().bytes.size() - 4 - 12 - 7, 0x40000000)});
    {
        std::vector<uint8_t> cut = good().bytes;
        cut.resize(cut.size() - 3);
        cases.push_back({"last anchor name cut short", cut});
    }
    {
        AnmBytes b = good();
        b.Tag("SCRP").U32(50).Str("x");
        cases.push_back({"script longer than the file", b.bytes});
    }
    {
        AnmBytes b;
        b.Tag("ANIM").U32(0).U32(2).Str("s").Str("t").Tag("IMGX");
        cases.push_back({"wrong image tag", b.bytes});
    }
    {
        AnmBytes b;
        b.Tag("ANIM").U32(0).U32(2).Str("s").Str("t").Tag("IMGN").I32(0).I32(0).I32(1).I32(1).Str("sheet.png").Str("");
        b.Tag("FRMX").U32(0);
        cases.push_back({"wrong frames tag", b.bytes});
    }
    // The index runs on into the XML cases, so every file has its own name and no earlier result
    // can answer for it: bad0 to bad7 are binary, bad8 to bad12 XML.
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "bad" + std::to_string(index++) + ".anm";
        WriteAsset(name, c.bytes);
        EXPECT_FALSE(TAnimatedTexture::Get(name.c_str())) << c.what;
    }

    const char* xmlCases[] = {
        "<other/>",
        "<sequence><framelist><frame w=\"1\"/></framelist></sequence>",
        "<sequence><img name=\"sheet.png\"/></sequence>",
        "<sequence><img name=\"sheet.png\"/><framelist><note/></framelist></sequence>",
        "<sequence><img name=\"missing.png\"/><framelist><frame w=\"1\"/></framelist></sequence>",
    };
    for (const char* text : xmlCases) {
        const std::string name = "bad" + std::to_string(index++) + ".xml";
        WriteAssetText(name, text);
        EXPECT_FALSE(TAnimatedTexture::Get(name.c_str())) << text;
    }
    // Asked before the file exists and again after: the first failure must not be remembered.
    EXPECT_TRUE(TAnimatedTexture::Get("good.anm") == nullptr);
    WriteAsset("good.anm", good().bytes);
    EXPECT_TRUE(TAnimatedTexture::Get("good.anm")) << "the fixture itself is sound";
}

TEST_F(AnimatedTextureTest, FramesOutsideTheSheetAreRefused) {
    WriteAsset("sheet.png", MakeSheetPng(16, 8));
    struct Case {
        const char* what;
        int x, y, w, h;
        bool loads;
    };
    // An edge may touch the sheet's border but not cross it: 16 + 0 fits a width of 16, 1 + 16
    // does not. 0x7FFFFFF0 + 0x20 is past the largest int, so a plain int sum could turn negative
    // and seem to fit.
    const Case cases[] = {
        {"the whole sheet", 0, 0, 16, 8, true},
        {"an empty frame", 16, 8, 0, 0, true},
        {"one pixel past the right", 1, 0, 16, 8, false},
        {"one pixel past the bottom", 0, 1, 16, 8, false},
        {"right edge overflows an int", 0x7FFFFFF0, 0, 0x20, 1, false},
        {"negative width", 4, 0, -2, 1, false},
        {"negative position", -1, 0, 2, 1, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        AnmBytes anm;
        anm.Header(2, "sheet.png", "", 1).Frame(2, 0, 0, c.x, c.y, c.w, c.h, 1, {}, "f");
        const std::string name = "rect" + std::to_string(index++) + ".anm";
        WriteAsset(name, anm.bytes);
        EXPECT_EQ(TAnimatedTexture::Get(name.c_str()) != nullptr, c.loads) << c.what;
        const std::string xml = "rect" + std::to_string(index++) + ".xml";
        WriteAssetText(xml, "<sequence><img name=\"sheet.png\"/><framelist><frame x=\"" + std::to_string(c.x) +
                                "\" y=\"" + std::to_string(c.y) + "\" w=\"" + std::to_string(c.w) + "\" h=\"" +
                                std::to_string(c.h) + "\"/></framelist></sequence>");
        EXPECT_EQ(TAnimatedTexture::Get(xml.c_str()) != nullptr, c.loads) << c.what << " (xml)";
    }
}

TEST_F(AnimatedTextureTest, FrameSelection) {
    WriteAsset("a/sheet.png", MakeSheetPng(16, 8));
    WriteAssetText("a/walk.xml", kThreeFrames);
    std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Get("a/walk");
    ASSERT_TRUE(anim);
    struct Case {
        int set, expected;
    };
    // The cases share one animation and build on each other: -2 and 3 are refused and leave frame
    // 1 from the first case in place. -1 is accepted and selects no frame.
    const Case cases[] = {{1, 1}, {-2, 1}, {3, 1}, {2, 2}, {-1, -1}, {0, 0}};
    for (const Case& c : cases) {
        anim->SetFrame(c.set);
        EXPECT_EQ(anim->GetCurrentFrame(), c.expected) << "set " << c.set;
    }
    anim->SetFrame(1);
    EXPECT_EQ(anim->GetWidth(), 6);
    EXPECT_EQ(anim->GetHeight(), 3);
    EXPECT_EQ(RectText(anim->GetFrameRect(1)), "4,0,10,3");
    EXPECT_EQ(RectText(anim->GetFrameRect(3)), "0,0,0,0");
    EXPECT_EQ(anim->GetFrameOrigin(1).x, 3);
    anim->SetFrame(-1);
    EXPECT_EQ(anim->GetWidth(), 0);
}

TEST_F(AnimatedTextureTest, DrawsTheFrameAroundItsMirroredPivot) {
    WriteAsset("sheet.png", MakeSheetPng(64, 8));
    AnmBytes anm;
    anm.Header(2, "sheet.png", "", 3)
        .Frame(2, 10, 1, 8, 2, 40, 3, 1, {}, "wide")
        .Frame(2, 0, 0, 0, 0, 2, 2, 1, {1, 0, 0, 1, 5, 0}, "shifted")
        .Frame(2, 0, 0, 0, 0, 2, 2, 0.5f, {}, "half");
    WriteAsset("pivot.anm", anm.bytes);
    std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Get("pivot.anm");
    ASSERT_TRUE(anim);

    // Frame texel (fx, fy) is sheet texel (8 + fx, 2 + fy); regx 10, regy 1.
    BeginFrame();
    anim->SetFrame(0);
    anim->DrawAt(100, 50, 1, 1, 0, 0);
    EndFrame();
    EXPECT_EQ(Pixel(90, 49), SheetColour(8, 2)) << "the frame's top-left lies regx, regy before the position";
    EXPECT_EQ(Pixel(100, 50), SheetColour(18, 3));
    EXPECT_EQ(Pixel(129, 51), SheetColour(47, 4));
    EXPECT_EQ(CountLit(TRect(0, 0, 200, 100)), 40 * 3) << "only the frame is drawn";

    BeginFrame();
    // Frame 0 is still selected. The pivot moves from 10 to 40 - 10 = 30, so the picture covers
    // columns 70 to 109, and column 70 shows the frame's last texel column.
    anim->DrawAt(100, 50, 1, 1, 0, kDrawMirrorX);
    EndFrame();
    EXPECT_EQ(Pixel(70, 49), SheetColour(47, 2)) << "mirrored, the pivot is 30 pixels from the left edge";
    EXPECT_EQ(Pixel(109, 49), SheetColour(8, 2));
    EXPECT_EQ(Pixel(110, 49), 0xFF000000u);
    EXPECT_EQ(Pixel(69, 49), 0xFF000000u);

    // A source rectangle is taken inside the frame.
    BeginFrame();
    DrawParams p(TVec2(100, 50), 1, 1, kDrawSourceRect | kDrawCentre);
    // Two texels wide and one high, starting at frame texel (2, 1), which is sheet texel (10, 3).
    p.mSource = TRect(2, 1, 4, 2);
    anim->Draw(p);
    EndFrame();
    EXPECT_EQ(Pixel(100, 50), SheetColour(10, 3));
    EXPECT_EQ(CountLit(TRect(0, 0, 200, 100)), 2);

    BeginFrame();
    anim->SetFrame(1);
    anim->DrawAt(100, 50, 1, 1, 0, 0);
    EndFrame();
    EXPECT_EQ(Pixel(105, 50), SheetColour(0, 0)) << "the frame's transform moves it by its tx";

    BeginFrame();
    anim->SetFrame(2);
    anim->DrawAt(100, 50, 1, 1, 0, 0);
    EndFrame();
    // Red of texel (0, 0) is 8, so half over black gives 4, with 1 allowed for rounding. The pixel
    // also shows that a binary frame without a transform does not take the previous one, whose tx
    // of 5 would leave column 100 black.
    const uint32_t half = Pixel(100, 50);
    EXPECT_NEAR(int((half >> 16) & 0xFF), int((SheetColour(0, 0) >> 16) & 0xFF) / 2, 1) << "frame alpha 0.5";
}
