// The tutorial in the shop's frame: the bubble and its text over the shop while a tutorial runs,
// drawn from the committed pictures and font (a preview is written to build/previews).
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/asset_loaders.h"
#include "engine/ui/font_layer.h"
#include "game/core/tests/built_world.h"
#include "game/core/tests/preview_png.h"


#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

class TutorialDrawTest : public BuiltWorldTest {
protected:
    void SetUp() override {
        BuiltWorldTest::SetUp();
        RegisterEngineAssetLoaders();
        const std::string assets = std::string(TW_SOURCE_DIR) + "/assets";
        SetAssetFolder(assets.c_str());
        ScanAssetFolder(TString(assets.c_str()), "");
        mLayer = std::make_unique<TFontLayer>();
        mLayer->ProbeDevice();
    }
    void TearDown() override {
        BuiltWorldTest::TearDown();
        mLayer.reset();
        for (const char* const* extension = kEngineAssetExtensions; *extension; ++extension)
            RegisterAssetLoader(*extension, nullptr);
    }
    std::vector<uint32_t> Frame() {
        EXPECT_TRUE(DrawOverBlack([&] { mWorld->Draw(); }));
        std::vector<uint32_t> pixels;
        pixels.reserve(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    static int CountDifferent(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const TRect& r) {
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(600, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(800, r.right); ++x)
                n += a[size_t(y * 800 + x)] != b[size_t(y * 800 + x)] ? 1 : 0;
        return n;
    }
    std::unique_ptr<TFontLayer> mLayer;
};

}  // namespace

TEST_F(TutorialDrawTest, TheBubbleAndItsTextShowOverTheShopWhileATutorialRuns) {
    ShopWorld& w = StoryWeek(1);
    w.mTicks = 5;
    ASSERT_TRUE(w.StartTutorial(kTutorialBase));
    w.mPlayState = kPlayTutorial;
    w.mPointerShown = true;
    w.mPointerTarget = &w.mCages[kCageSlotFishTank];
    const std::vector<uint32_t> without = Frame();
    w.mTutorial.ShowMessage("Click a fish in the tank to pick it up.", 400, 220);
    ASSERT_EQ(w.mTutorial.GetBubble().GetChosenBox(), 1);
    const std::vector<uint32_t> with = Frame();

    const TVec2 at = w.mTutorial.GetBubble().GetPosition();
    const TRect text = w.mTutorial.GetBubble().GetTextRect();
    const TRect bubble(int(at.x) - 100, int(at.y) - 60, int(at.x) + 100, int(at.y) + 60);
    EXPECT_GT(CountDifferent(without, with, bubble), 5000) << "the bubble picture";
    EXPECT_EQ(CountDifferent(without, with, TRect(0, 420, 800, 600)), 0) << "nothing below it";
    // The text is black on the bubble's light inside.
    int dark = 0;
    for (int y = text.top; y < text.top + 48; ++y)
        for (int x = text.left; x < text.left + 120; ++x)
            dark += (with[size_t(y * 800 + x)] & 0xFFFFFF) < 0x404040 ? 1 : 0;
    EXPECT_GT(dark, 50) << "the message's letters";

    // The bubble's right half lies over the still wall and counter (the tank's fish move).
    const TRect still(int(at.x) + 20, int(at.y) - 50, int(at.x) + 90, int(at.y) + 40);
    ASSERT_GT(CountDifferent(without, with, still), 2000);
    w.mTutorial.Finish(true);
    EXPECT_EQ(CountDifferent(without, Frame(), still), 0) << "a finished tutorial shows no bubble";

    EXPECT_TRUE(WritePreviewPng("tutorial_bubble.png", 800, 600,
                                [&](int x, int y) { return with[size_t(y * 800 + x)]; }));
}

// Where the pointer has no side clear of the bubble, it is drawn over the bubble, not hidden by it.
TEST_F(TutorialDrawTest, ThePointerShowsOverTheBubbleItLandsOn) {
    ShopWorld& w = StoryWeek(1);
    w.mTicks = 5;
    ASSERT_TRUE(w.StartTutorial(kTutorialBase));
    w.mPlayState = kPlayTutorial;
    w.mTutorial.ShowMessage("Click a fish in the tank to pick it up.", 400, 220);
    const TRect bubble = w.mTutorial.GetBubble().GetPictureRect();
    // A pointer at a place of the screen, its arrow in the bubble's middle.
    w.mBobPhase = 0.0f;
    w.mPointerTarget = nullptr;
    w.mPointerShown = true;
    w.mPointerSideFor = nullptr;
    w.mPointerSide = ArrowSide::kRight;  // the arrow right of the point, pointing left at it
    const TVec2 middle(float(bubble.left + bubble.right) * 0.5f, float(bubble.top + bubble.bottom) * 0.5f);
    w.mArrowPos = TVec2(0.0f, 0.0f);
    const TRect origin = w.TutorialPointerRect();
    w.mArrowPos = middle - TVec2(float(origin.left + origin.right) * 0.5f, float(origin.top + origin.bottom) * 0.5f);
    const TRect arrow = w.TutorialPointerRect();
    ASSERT_TRUE(bubble.Contains(TPoint{arrow.left, arrow.top}) && bubble.Contains(TPoint{arrow.right - 1, arrow.bottom - 1}))
        << "the arrow lies wholly on the bubble";
    const std::vector<uint32_t> with = Frame();
    w.mPointerShown = false;
    const std::vector<uint32_t> without = Frame();
    EXPECT_GT(CountDifferent(without, with, arrow), 500) << "the arrow's pixels over the bubble";
}

// Along a low strip the message lies on one line, the picture drawn inside the strip alone; a
// message too long for one line is refused and keeps its box, and the next message goes back to
// the boxes.
TEST_F(TutorialDrawTest, AStripTakesAOneLineMessageAndRefusesALongerOne) {
    ShopWorld& w = StoryWeek(1);
    w.mTicks = 5;
    ASSERT_TRUE(w.StartTutorial(kTutorialBase));
    w.mPlayState = kPlayTutorial;
    const std::vector<uint32_t> without = Frame();
    const TRect strip(305, 510, 795, 566);
    const TString line("Spare pets sell back: click the red fish's sell button.");
    w.mTutorial.ShowMessage(line, 400, 220);
    ASSERT_TRUE(w.mTutorial.FitBubbleStrip(strip));
    const TutorialBubble& bubble = w.mTutorial.GetBubble();
    ASSERT_TRUE(bubble.IsStrip());
    const TRect picture = bubble.GetPictureRect();
    EXPECT_EQ(std::vector<int>({picture.left, picture.top, picture.right, picture.bottom}),
              std::vector<int>({strip.left, strip.top, strip.right, strip.bottom}));
    const std::vector<uint32_t> with = Frame();
    // Below the tank and the street, whose figures move, the floor stands still.
    EXPECT_EQ(CountDifferent(without, with, TRect(0, 420, 800, strip.top)), 0) << "nothing above the strip";
    EXPECT_EQ(CountDifferent(without, with, TRect(0, strip.top, strip.left, 600)), 0) << "nothing left of it";
    EXPECT_EQ(CountDifferent(without, with, TRect(strip.right, strip.top, 800, 600)), 0) << "nothing right of it";
    EXPECT_GT(CountDifferent(without, with, strip), strip.Width() * strip.Height() / 2) << "the picture";
    // The letters: dark, on one line across most of the strip.
    int dark = 0, left = 800, right = 0;
    for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = strip.left; x < strip.right; ++x)
            if ((with[size_t(y * 800 + x)] & 0xFFFFFF) < 0x404040 && y > strip.top + 12 && y < strip.bottom - 16) {
                ++dark;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(dark, 300) << "the message's letters";
    EXPECT_GT(right - left, strip.Width() / 2) << "one line";

    w.mTutorial.ShowMessage(line + " " + line, 400, 220);
    const int box = w.mTutorial.GetBubble().GetChosenBox();
    EXPECT_FALSE(w.mTutorial.FitBubbleStrip(strip)) << "two lines' worth";
    EXPECT_FALSE(w.mTutorial.GetBubble().IsStrip());
    EXPECT_EQ(w.mTutorial.GetBubble().GetChosenBox(), box);
    w.mTutorial.ShowMessage(line, 400, 220);
    EXPECT_FALSE(w.mTutorial.GetBubble().IsStrip()) << "a new message in the boxes";
}
