// Sprite trees: drawing order, moving children, bounds, alpha hit tests, the live count, and
// animated sprites over an animation built here.
#include "engine/graphics/sprite.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/tests/anim_fixtures.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/texture.h"

#include <string>

namespace {

// Builds small PNGs in memory, loads them as textures through the asset folder and hangs them on
// trees of sprites. The trees are then checked from outside: by the pixels they leave on the
// screen, by their bounds and by hit tests at single points. A depth of -1 takes in the whole tree
// and 0 the sprite alone, for drawing, bounds and hit tests alike. Rectangles are compared as
// "left,top,right,bottom" text, so a failure prints all four edges.
std::string Text(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A picture of one colour; alphas per column when given.
std::vector<uint8_t> SolidPng(int width, int height, uint32_t rgb, std::vector<int> columnAlpha = {}) {
    PngFixture f;
    f.width = width;
    f.height = height;
    // PNG colour type 6 is RGB with alpha, so each pixel needs exactly four samples, in the order
    // pushed below.
    f.colourType = 6;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            f.samples.push_back(uint8_t(rgb >> 16));
            f.samples.push_back(uint8_t(rgb >> 8));
            f.samples.push_back(uint8_t(rgb));
            // A list that is not empty needs at least width entries; each row repeats the same
            // alphas.
            f.samples.push_back(uint8_t(columnAlpha.empty() ? 255 : columnAlpha[size_t(x)]));
        }
    return MakePng(f);
}

class SpriteTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
    }
    std::shared_ptr<TTexture> Picture(const std::string& name, const std::vector<uint8_t>& png) {
        WriteFile("assets/" + name, png);
        // The file has only just been written, so the folder is scanned again before the picture
        // is asked for by name.
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        return TTexture::Get(name.c_str());
    }
    // Draws one whole frame over opaque black, so a pixel the tree leaves alone reads 0xFF000000.
    // A failed ASSERT in here ends only this helper; the calling test runs on.
    void DrawTree(TSprite& sprite, int depth = -1) {
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        ASSERT_TRUE(Facade().Begin2d());
        Facade().SetFilter(0);
        sprite.Draw(DrawParams(), depth);
        Facade().End2d();
        Facade().EndDraw(true);
    }
};

}  // namespace

TEST_F(SpriteTest, ChildrenDrawBehindOrInFrontByLayer) {
    std::shared_ptr<TSprite> body = TSprite::Create(0, Picture("red.png", SolidPng(4, 4, 0xFF0000)));
    // Pictures are centred on their position: the 4x4 body covers 98 to 101 both ways, the 8x8
    // aura 96 to 103 and the 2x2 children 99 to 100. So (96, 96) shows the aura alone, (98, 98)
    // the body over the aura, and (100, 100) is covered by the body and both small children.
    body->mParams = DrawParams(TVec2(100, 100), 1);
    std::shared_ptr<TSprite> aura = TSprite::Create(-1, Picture("green.png", SolidPng(8, 8, 0x00FF00)));
    std::shared_ptr<TSprite> first = TSprite::Create(0, Picture("blue.png", SolidPng(2, 2, 0x0000FF)));
    std::shared_ptr<TSprite> second = TSprite::Create(0, Picture("white.png", SolidPng(2, 2, 0xFFFFFF)));
    std::shared_ptr<TSprite> beside = TSprite::Create(5, Picture("blue.png", SolidPng(2, 2, 0x0000FF)));
    beside->mParams = DrawParams(TVec2(10, 0), 1);
    body->AddChild(beside);
    body->AddChild(first);
    body->AddChild(second);
    body->AddChild(aura);  // added last, sorted first
    // Added in layers 5, 0, 0, -1, the children are kept as -1, 0, 0, 5.
    ASSERT_EQ(body->GetChildren().size(), 4u);
    EXPECT_EQ(body->GetChildren()[0], aura);
    EXPECT_EQ(body->GetChildren()[3], beside);

    DrawTree(*body);
    EXPECT_EQ(Pixel(96, 96), 0xFF00FF00u) << "the aura shows around the body";
    EXPECT_EQ(Pixel(98, 98), 0xFFFF0000u) << "layer -1 is drawn before the body's picture";
    EXPECT_EQ(Pixel(100, 100), 0xFFFFFFFFu) << "equal layers draw in the order they were added";
    EXPECT_EQ(Pixel(110, 100), 0xFF0000FFu) << "children are placed under the parent's transform";

    DrawTree(*body, 0);
    EXPECT_EQ(Pixel(96, 96), 0xFF000000u) << "depth 0 draws the sprite alone";
    EXPECT_EQ(Pixel(100, 100), 0xFFFF0000u);

    // With both small children hidden, the body's red is on top again at the centre.
    first->SetVisible(false);
    second->SetVisible(false);
    DrawTree(*body);
    EXPECT_EQ(Pixel(100, 100), 0xFFFF0000u);
    body->SetVisible(false);
    DrawTree(*body);
    EXPECT_EQ(Pixel(96, 96), 0xFF000000u) << "an invisible parent hides its whole tree";
    EXPECT_EQ(Pixel(110, 100), 0xFF000000u);
}

TEST_F(SpriteTest, AddingMovesAChildOnce) {
    std::shared_ptr<TSprite> a = TSprite::Create(0), b = TSprite::Create(0), child = TSprite::Create(1);
    a->AddChild(child);
    a->AddChild(child);
    EXPECT_EQ(a->GetChildren().size(), 1u) << "adding a child of this sprite changes nothing";
    // A sprite has one parent at a time: adding it to b takes it out of a, which is why removing
    // it from a fails afterwards.
    b->AddChild(child);
    EXPECT_TRUE(a->GetChildren().empty());
    EXPECT_EQ(child->GetParent(), b.get());
    EXPECT_FALSE(a->RemoveChild(child));
    EXPECT_TRUE(b->RemoveChild(child));
    EXPECT_EQ(child->GetParent(), nullptr);

    b->AddChild(child);
    // The test still holds the child, so it outlives its parent; a parent pointer left in place
    // would dangle.
    b.reset();
    EXPECT_EQ(child->GetParent(), nullptr) << "a dying parent lets its children go";
}

TEST_F(SpriteTest, BoundsOfTreesInScreenPixels) {
    std::shared_ptr<TTexture> wide = Picture("wide.png", SolidPng(64, 32, 0xFF0000));
    std::shared_ptr<TSprite> root = TSprite::Create(0);
    // The empty box is inside out, left beyond right, so taking minimum and maximum with a real
    // box gives just the real box.
    EXPECT_EQ(Text(root->GetBounds(DrawParams(), -1)), "10000000,10000000,-10000000,-10000000") << "nothing to measure";
    EXPECT_FALSE(root->HitTest(TVec2(0, 0), DrawParams(), -1, -1));

    std::shared_ptr<TSprite> child = TSprite::Create(0, wide);
    child->mParams = DrawParams(TVec2(100, 50), 1);
    root->AddChild(child);
    // 64x32 centred on (100, 50): 100 - 32 = 68, 50 - 16 = 34, 100 + 32 = 132, 50 + 16 = 66.
    EXPECT_EQ(Text(root->GetBounds(DrawParams(), -1)), "68,34,132,66");
    EXPECT_EQ(Text(root->GetBounds(DrawParams(), 0)), "10000000,10000000,-10000000,-10000000");

    std::shared_ptr<TSprite> hidden = TSprite::Create(0, wide);
    hidden->mParams = DrawParams(TVec2(300, 50), 1, 0.5f, kDrawCentre);  // half size, top-left at the position
    hidden->SetVisible(false);
    root->AddChild(hidden);
    // The hidden child spans 300 to 332 and 50 to 66, so only the right edge of the joint box
    // moves.
    EXPECT_EQ(Text(root->GetBounds(DrawParams(), -1)), "68,34,332,66") << "an invisible child still counts";

    root->mParams = DrawParams(TVec2(-100.5f, 0), 1);
    // The child is measured directly, with the root's parameters passed as its parent transform.
    // Its centre is at -100.5 + 100 = -0.5, so its edges are -32.5 and 31.5, which become -32 and
    // 31; rounding down would give -33.
    EXPECT_EQ(Text(child->GetBounds(root->mParams, 0)), "-32,34,31,66") << "edges truncate toward zero";
}

TEST_F(SpriteTest, HitTestReadsTexelAlphaAgainstTheThreshold) {
    // Columns of alpha 0, 127, 128, 255 at x 98..101, rows 49 and 50.
    std::shared_ptr<TTexture> ramp = Picture("ramp.png", SolidPng(4, 2, 0xFFFFFF, {0, 127, 128, 255}));
    std::shared_ptr<TSprite> sprite = TSprite::Create(0, ramp);
    sprite->mParams = DrawParams(TVec2(100, 50), 1);
    struct Case {
        float x, y;
        // A point hits when its alpha is at least this value.
        int threshold;
        bool hit;
    };
    const Case cases[] = {
        {98, 49, 1, false},                          // alpha 0
        {98, 49, -1, true},                          // a negative threshold is a bounds test
        {99, 50, 128, false},                        // alpha 127 misses at 128
        {99, 50, 127, true},  {100, 49, 128, true},  // alpha 128
        {101, 50, 255, true}, {102, 50, -1, false},  // right edge is outside
        {97, 50, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sprite->HitTest(TVec2(c.x, c.y), DrawParams(), c.threshold, -1), c.hit)
            << c.x << "," << c.y << " threshold " << c.threshold;

    // Sprite alpha and tint do not count: the texel's alpha decides.
    sprite->mParams.mAlpha = 0.25f;
    sprite->mParams.mColor = TVec4(0, 0, 0, 0.1f);
    // Were they counted, 128 * 0.25 * 0.1 would leave about 3 and miss the threshold of 128.
    EXPECT_TRUE(sprite->HitTest(TVec2(100, 49), DrawParams(), 128, -1));
    EXPECT_FALSE(sprite->HitTest(TVec2(99, 49), DrawParams(), 128, -1));
    sprite->SetVisible(false);
    // This texel's alpha is 255, so only the visibility can make it miss.
    EXPECT_FALSE(sprite->HitTest(TVec2(101, 49), DrawParams(), 1, -1)) << "invisible sprites never hit";
}

TEST_F(SpriteTest, OverlappingChildrenAddUpInTheHitTest) {
    std::shared_ptr<TTexture> faint = Picture("faint.png", SolidPng(4, 4, 0xFFFFFF, {100, 100, 100, 100}));
    std::shared_ptr<TSprite> body = TSprite::Create(0, faint);
    body->mParams = DrawParams(TVec2(100, 100), 1);
    // With default parameters the child lies exactly over the body, so both pictures cover the
    // tested point.
    body->AddChild(TSprite::Create(1, faint));
    EXPECT_FALSE(body->HitTest(TVec2(100, 100), DrawParams(), 150, 0)) << "the body alone holds 100";
    EXPECT_TRUE(body->HitTest(TVec2(100, 100), DrawParams(), 150, -1)) << "with its child, 200";
    // The thresholds enclose the sum: 150 is above one picture's 100 but within 200, and 201 is
    // just out of reach.
    EXPECT_FALSE(body->HitTest(TVec2(100, 100), DrawParams(), 201, -1));

    // The screen is left as it was drawn.
    DrawTree(*body);
    const uint32_t drawn = Pixel(100, 100);
    // The pixel is read before and after, so a hit test that drew into the visible picture would
    // be noticed.
    EXPECT_TRUE(body->HitTest(TVec2(100, 100), DrawParams(), 150, -1));
    EXPECT_EQ(Pixel(100, 100), drawn);
}

TEST_F(SpriteTest, TheHitTestTakesWhatTheTreeDrawsAtEveryPixel) {
    // Pictures apart from each other, their edges between pixels; one a level deeper, behind,
    // mirrored and half size. Every pixel of the tree's box hits exactly where the tree draws.
    std::shared_ptr<TTexture> solid = Picture("solid.png", SolidPng(6, 5, 0xFFFFFF));
    std::shared_ptr<TSprite> root = TSprite::Create(0, solid);
    root->mParams = DrawParams(TVec2(20, 20), 1);
    std::shared_ptr<TSprite> right = TSprite::Create(1, solid);
    right->mParams = DrawParams(TVec2(17.6f, 3.3f), 1);
    root->AddChild(right);
    std::shared_ptr<TSprite> deeper = TSprite::Create(-1, solid);
    // Positions add up through the parents: x is 20 + 17.6 - 9.5 = 28.1 and y is 20 + 3.3 + 14.7 =
    // 38.
    deeper->mParams = DrawParams(TVec2(-9.5f, 14.7f), 1, 0.5f, kDrawMirrorX);
    right->AddChild(deeper);
    DrawTree(*root);
    int drawn = 0;
    // The scan leaves a margin around all three pictures, so false hits outside them are caught
    // too.
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x) {
            const bool shows = (Pixel(x, y) & 0xFFFFFFu) != 0;
            drawn += shows;
            EXPECT_EQ(root->HitTest(TVec2(float(x), float(y)), DrawParams(), 1, -1), shows) << x << "," << y;
        }
    // The full-size pictures cover 6 * 5 = 30 pixels each. The half-size one is 3 by 2.5, so it is
    // sure of only two full rows, 3 * 2 = 6.
    EXPECT_GE(drawn, 30 + 30 + 6) << "all three pictures are on screen";
}

TEST_F(SpriteTest, LiveCountIsPublished) {
    // Expectations are relative to this count, so sprites already alive do not matter.
    const int before = TSprite::GetLiveCount();
    {
        std::shared_ptr<TSprite> a = TSprite::Create(0);
        std::shared_ptr<TAnimatedSprite> b = TAnimatedSprite::Create(0);
        EXPECT_STREQ(GetGlobalSetting("current_sprite_count").CStr(), std::to_string(before + 2).c_str());
        EXPECT_STREQ(b->ClassName(), "TAnimatedSprite");
        EXPECT_TRUE(b->IsKindOf(&TSprite::ClassId));
        EXPECT_FALSE(a->IsKindOf(&TAnimatedSprite::ClassId));
    }
    // Both sprites died with the block, and the published setting must follow the count down as
    // well as up.
    EXPECT_STREQ(GetGlobalSetting("current_sprite_count").CStr(), std::to_string(before).c_str());
}

TEST_F(SpriteTest, AnimatedSpriteWantsItsOwnFrame) {
    WriteFile("assets/sheet.png", MakeSheetPng(64, 8));
    AnmBytes anm;
    // The first frame is 40x4 with its registration point at (10, 2), the numbers the bounds below
    // are worked out from.
    anm.Header(2, "sheet.png", "", 2).Frame(2, 10, 2, 0, 0, 40, 4, 1, {}, "a").Frame(2, 1, 1, 40, 0, 4, 4, 1, {}, "b");
    WriteFile("assets/walk.anm", anm.bytes);
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    std::shared_ptr<TAnimatedTexture> walk = TAnimatedTexture::Get("walk");
    ASSERT_TRUE(walk);

    // Both sprites share one animation, which has a single current frame, while each sprite stores
    // the frame it wants. Whichever sprite last set or drew a valid frame decides what the
    // animation shows.
    std::shared_ptr<TAnimatedSprite> one = TAnimatedSprite::Create(0), two = TAnimatedSprite::Create(0);
    one->SetImage(walk);
    two->SetImage(walk);
    EXPECT_EQ(one->GetAnimation(), walk);
    one->mParams = DrawParams(TVec2(100, 50), 1);
    one->SetFrame(0);
    two->SetFrame(1);
    EXPECT_EQ(walk->GetCurrentFrame(), 1) << "a frame in range is applied at once";
    two->SetFrame(7);
    EXPECT_EQ(two->GetFrame(), 7) << "stored";
    EXPECT_EQ(walk->GetCurrentFrame(), 1) << "but not applied";
    // A negative frame is not even stored, unlike one past the end.
    two->SetFrame(-5);
    EXPECT_EQ(two->GetFrame(), 7);

    DrawTree(*one);
    EXPECT_EQ(walk->GetCurrentFrame(), 0) << "drawing applies the wanted frame";
    // The picture's top left corner lands at (100 - 10, 50 - 2), so this pixel is the sheet's
    // first.
    EXPECT_EQ(Pixel(90, 48), SheetColour(0, 0));

    EXPECT_EQ(Text(one->GetBounds(DrawParams(), -1)), "90,48,130,52") << "measured around the registration point";
    EXPECT_EQ(one->mParams.mFlags & kDrawCentre, 0u) << "the centre flag is cleared again";
    one->mParams.mFlags |= kDrawMirrorX;
    // Unmirrored, the picture reaches 10 left and 30 right of x = 100; mirrored, it reaches 30
    // left and 10 right, giving 70 to 110.
    EXPECT_EQ(Text(one->GetBounds(DrawParams(), -1)), "70,48,110,52") << "the pivot mirrors with the picture";

    two->Draw(DrawParams(), -1);  // out of range: the animation keeps frame 0
    EXPECT_EQ(walk->GetCurrentFrame(), 0);
    // A plain texture is accepted as the image too, and the sprite then has no animation to
    // report.
    two->SetImage(Picture("plain.png", SolidPng(2, 2, 0xFF0000)));
    EXPECT_FALSE(two->GetAnimation());
}
