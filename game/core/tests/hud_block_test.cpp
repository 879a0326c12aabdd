// The HUD: weekday and clock, the cash counter, rings and stars, the boards' slide, the goal
// switch, the walk-out tokens and the goal banners.
#include "game/core/hud_block.h"

#include "engine/graphics/render_facade.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"
#include "game/core/tests/hud_text_world.h"

#include <cmath>

namespace {

// Adds nothing to its base; it gives the HUD tests their own suite name and HudDrawTest something
// to extend.
class HudTest : public HudTextWorldTest {};

constexpr float kPi = 3.14159265f;

}  // namespace

// These rules are static functions of plain numbers, so no world is built. The day is cut into six
// equal parts, and a weekday lasts up to and including its end: with 45 s, 22.5 s left is exactly
// three sixths gone and still Wed, while 22.4 s left (22.6 gone, 3.01 sixths) is Thur.
TEST(HudBlockRules, WeekdayAndClockHand) {
    struct Case {
        float timeLeft, shiftLength;
        const char* weekday;
        float angle;
        const char* what;
    };
    // The angle is a full turn times the share of the shift gone. It is not clamped, so 0.02 s
    // past closing gives slightly more than a turn, while the weekday stays at Sat. A shift length
    // of zero or less must not be divided by; it yields Mon and angle 0.
    const Case cases[] = {
        {45.0f, 45.0f, "Mon", 0.0f, "the day's start"},
        {22.5f, 45.0f, "Wed", kPi, "half way"},
        {22.4f, 45.0f, "Thur", 2.0f * kPi * 22.6f / 45.0f, "just past half way"},
        {7.4f, 45.0f, "Sat", 2.0f * kPi * (45.0f - 7.4f) / 45.0f, "the last sixth"},
        {0.0f, 45.0f, "Sat", 2.0f * kPi, "closed"},
        {-0.02f, 45.0f, "Sat", 2.0f * kPi * 45.02f / 45.0f, "past closing"},
        {0.0f, 0.0f, "Mon", 0.0f, "no shift (week 0): Mon, hand up"},
        {10.0f, -3.0f, "Mon", 0.0f, "a negative shift length"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(HudBlock::WeekdayName(HudBlock::WeekdayIndex(c.timeLeft, c.shiftLength)), c.weekday) << c.what;
        EXPECT_NEAR(HudBlock::ClockHandAngle(c.timeLeft, c.shiftLength), c.angle, 1e-4f) << c.what;
    }
}

// Every threshold is strict: landing exactly on it earns nothing yet. Rings depend on the goal
// alone, stars on the span from goal to expert goal, so with 60 and 80 the first star needs more
// than 70 and the second more than 80.
TEST(HudBlockRules, RingsAndStars) {
    struct Case {
        int earnings, goal, expert;
        int rings, stars;
        const char* what;
    };
    // Stars need an expert goal above the goal, whatever the earnings: 900 against 500 and 500 has
    // none. The row with goal -10 and expert goal 0 passes that condition, so it gets both stars
    // although it has no rings.
    const Case cases[] = {
        {15, 60, 80, 0, 0, "a quarter is not above a quarter"},
        {16, 60, 80, 1, 0, "above a quarter"},
        {30, 60, 80, 1, 0, "half is not above half"},
        {31, 60, 80, 2, 0, "above half"},
        {45, 60, 80, 2, 0, "three quarters is not above three quarters"},
        {46, 60, 80, 3, 0, "above three quarters"},
        {70, 60, 80, 3, 0, "half way to the expert goal"},
        {71, 60, 80, 3, 1, "past half way to the expert goal"},
        {81, 60, 80, 3, 2, "past the expert goal"},
        {50, 0, 0, 0, 0, "no goal: no rings, no stars"},
        {50, -10, 0, 0, 2, "a negative goal has no rings"},
        {900, 500, 500, 3, 0, "equal goals: no stars"},
        {900, 500, 400, 3, 0, "an expert goal below the goal: no stars"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HudBlock::GoalRings(c.earnings, c.goal), c.rings) << c.what;
        EXPECT_EQ(HudBlock::ExpertStars(c.earnings, c.goal, c.expert), c.stars) << c.what;
    }
}

TEST_F(HudTest, TheCashCountsInBigStepsAndOutlinesTheGap) {
    ShopWorld& w = StoryWeek(1);
    const HudBlock& hud = w.mHud;
    EXPECT_STREQ(hud.GetCashText().CStr(), "$0");
    w.mDayEarnings = 12345;
    w.UpdateHud();
    EXPECT_STREQ(hud.GetCashText().CStr(), "<outline color='00ff00' size=5>$10000</outline>");
    // Starts at 1 because one update has already run. The limit of 1000 ends the loop if the
    // counter never arrives, so the test fails instead of hanging.
    int updates = 1;
    while (hud.GetDisplayedCash() != 12345 && updates < 1000) {
        w.UpdateHud();
        ++updates;
    }
    // One update to reach 10000, then 23 steps of 100 to 12300 and 45 steps of 1 to 12345.
    EXPECT_EQ(updates, 1 + 23 + 45);
    EXPECT_STREQ(hud.GetCashText().CStr(), "<outline color='00ff00' size=1>$12345</outline>")
        << "the outline is measured before the step";
    // The previous update closed the last gap of 1 but still drew its outline. This one starts
    // with no gap, so the plain amount appears.
    w.UpdateHud();
    EXPECT_STREQ(hud.GetCashText().CStr(), "$12345");

    w.mDayEarnings = 12340;  // counting down
    w.UpdateHud();
    EXPECT_STREQ(hud.GetCashText().CStr(), "<outline color='00ff00' size=1>$12344</outline>");
}

TEST_F(HudTest, BoardsShowFromTheFirstTickUntilTheDayIsFinished) {
    ShopWorld& w = StoryWeek(1);
    EXPECT_FLOAT_EQ(w.mHud.GetSlide(), 0.0f);
    Ticks(1);
    EXPECT_FLOAT_EQ(w.mHud.GetSlide(), 0.05f);
    // At 0.05 a tick the slide is full after 20 ticks; 31 in all would give 1.55 without the stop.
    Ticks(30);
    EXPECT_FLOAT_EQ(w.mHud.GetSlide(), 1.0f) << "the slide stops at its duration";
    EXPECT_EQ(w.mHud.GetWeekday(), 0);

    w.EndDay(true);  // closed, nobody inside: the day is finished
    ASSERT_TRUE(w.IsDayFinished());
    // The same tick starts the slide back from 1 and moves the weekday to its last value.
    Ticks(1);
    EXPECT_FLOAT_EQ(w.mHud.GetSlide(), 0.95f);
    EXPECT_EQ(w.mHud.GetWeekday(), 5) << "Sat once the shift is over";
}

TEST_F(HudTest, WeeksWithoutAShiftOfTheirOwn) {
    // Week 0 has no shift: nothing to show, the clock stands up.
    ShopWorld& w = Build(false);
    ASSERT_EQ(w.GetWeek(), 0);
    EXPECT_FLOAT_EQ(w.mShiftLength, 0.0f);
    Ticks(3);
    EXPECT_FLOAT_EQ(w.mHud.GetSlide(), 0.0f) << "week 0 is finished at once";
    EXPECT_FLOAT_EQ(HudBlock::ClockHandAngle(w.mShiftTimeLeft, w.mShiftLength), 0.0f);

    // Week 53 keeps the shift of week 52, which the last day started with.
    w.mProgress.At(ProgressRecord::kWeek) = 52;
    w.StartDay();
    w.AdvanceWeek();
    ASSERT_EQ(w.GetWeek(), 53);
    EXPECT_FLOAT_EQ(w.mShiftLength, 300.0f);
    // Half of 300 is exactly on the boundary between the third and fourth weekday, which belongs
    // to the earlier one.
    w.mShiftTimeLeft = 150.0f;
    w.UpdateHud();
    EXPECT_EQ(w.mHud.GetWeekday(), 2) << "half of week 52's shift left: Wed";
}

TEST_F(HudTest, TheGoalTextSwitchesToTheExpertGoal) {
    ShopWorld& w = StoryWeek(2);
    w.UpdateHud();
    EXPECT_STREQ(w.mHud.GetTargetText().CStr(), "$100");
    EXPECT_STREQ(w.mHud.GetTargetLabel().CStr(), "goal");
    // Exactly the goal is enough to switch, unlike the rings, which need more than their
    // threshold.
    w.mDayEarnings = 100;
    w.UpdateHud();
    EXPECT_STREQ(w.mHud.GetTargetText().CStr(), "$200");
    EXPECT_STREQ(w.mHud.GetTargetLabel().CStr(), "expert");
    EXPECT_FLOAT_EQ(w.mHud.GetGoalSwitch(), 0.05f) << "the expert icon drops in over 20 updates";
}

TEST_F(HudTest, WalkOutTokensFollowTheWalkOuts) {
    ShopWorld& w = Build(true);
    // The value starts at 5 and heads for 5 minus the walk-outs, here 4.
    w.mWalkOuts = 1;
    w.UpdateHud();
    EXPECT_FLOAT_EQ(w.mHud.GetWalkOutValue(), 4.97f);
    // The distance of 1 takes 34 updates at 0.03, so 40 more would overshoot to 3.77 if the value
    // were not held at its target.
    for (int i = 0; i < 40; ++i)
        w.UpdateHud();
    EXPECT_FLOAT_EQ(w.mHud.GetWalkOutValue(), 4.0f) << "down 0.03 an update, never past the target";
    w.mWalkOuts = 0;
    w.UpdateHud();
    EXPECT_FLOAT_EQ(w.mHud.GetWalkOutValue(), 4.06f) << "up 0.06 an update";
}

TEST_F(HudTest, GoalBannersRunOnceAndMarkTheGoalReached) {
    ShopWorld& w = StoryWeek(1);
    w.UpdateGoalBanners();
    EXPECT_EQ(w.mActiveBanner, GoalBanner::kNone) << "no banner below the goal";
    EXPECT_FALSE(w.mGoalBannerShown);

    // Week 1 has goal 60 and expert goal 80; meeting the goal exactly starts its banner.
    w.mDayEarnings = 60;
    int goalTicks = 0;
    float peak = 0.0f;
    // The first call, in the loop's initialiser, already starts the banner and is counted. The
    // call that clears it ends the loop uncounted. The level is sampled after each update so that
    // the peak is seen before the fade.
    for (w.UpdateGoalBanners(); w.mActiveBanner == GoalBanner::kGoal; w.UpdateGoalBanners()) {
        ++goalTicks;
        peak = std::max(peak, w.mGoalBannerLevel);
    }
    EXPECT_TRUE(w.mGoalBannerShown) << "the goal reached flag is set the first time";
    EXPECT_EQ(goalTicks, 30 + 25 + 30) << "a grow of 0.6 s, a hold of 0.5 s and a fade of 0.6 s";
    EXPECT_FLOAT_EQ(w.mGoalBannerLevel, 0.0f) << "faded out";
    EXPECT_GE(peak, 1.0f);
    EXPECT_EQ(w.mActiveBanner, GoalBanner::kNone) << "the expert goal is not met: no second banner";

    w.mDayEarnings = 80;
    w.UpdateGoalBanners();
    EXPECT_EQ(w.mActiveBanner, GoalBanner::kExpert);
    EXPECT_TRUE(w.mExpertBannerShown);

    // Challenge mode runs no reached flags.
    ShopWorld& c = Build(true);
    c.UpdateGoalBanners();
    EXPECT_FALSE(c.mGoalBannerShown);
}

namespace {

// The HUD drawn alone over black with one-colour test pictures.
class HudDrawTest : public HudTest {
protected:
    // Writes a 20 by 20 opaque picture: the samples go out as R, G, B, A, and the alpha byte of
    // the argument is ignored in favour of 255. The folder is scanned again after each write so
    // that the new file can be found by name.
    void Picture(const std::string& name, uint32_t argb) {
        PngFixture f;
        f.width = f.height = 20;
        f.colourType = 6;
        for (int i = 0; i < 20 * 20; ++i)
            f.samples.insert(f.samples.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 255});
        WriteFile("assets/" + name, MakePng(f));
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    }
    // Must return void, since ASSERT_TRUE leaves the function with a plain return.
    void Frame(ShopWorld& w) {
        ASSERT_TRUE(DrawOverBlack([&] { w.DrawHud(); }));
    }
};

// Opaque and all different, so a single pixel tells which picture was drawn there.
constexpr uint32_t kUp = 0xFFC81E1E, kDown = 0xFF1EC81E, kHilite = 0xFF1E1EC8, kClock = 0xFFC8C81E,
                   kGoalIcon = 0xFF1EC8C8;

}  // namespace

TEST_F(HudDrawTest, PauseButtonClockAndGoalIconByModeAndMouse) {
    Picture("gui/pause_up.png", kUp);
    Picture("gui/pause_down.png", kDown);
    Picture("gui/pause_hilite.png", kHilite);
    Picture("gui/clock.png", kClock);
    Picture("gui/goal.png", kGoalIcon);

    ShopWorld& w = StoryWeek(1);
    Ticks(20);  // the boards slid in
    EXPECT_TRUE(w.GetHud().IsOnPauseButton(TPoint(39, 51)));
    EXPECT_TRUE(w.GetHud().IsOnPauseButton(TPoint(29, 41))) << "20 by 20 about (39, 51): 29 .. 48";
    EXPECT_FALSE(w.GetHud().IsOnPauseButton(TPoint(49, 51)));
    EXPECT_FALSE(w.GetHud().IsOnPauseButton(TPoint(39, 61)));
    struct Case {
        TPoint mouse;
        bool down;
        // The image covers x 29 to 48 and y 41 to 60, so (49, 61) lies just outside it. Moved by 2
        // it covers 31 to 50 and 43 to 62, which takes that pixel in; the second probe therefore
        // detects the shift.
        uint32_t at39, at49;  // pixels (39, 51) and (49, 61)
        const char* what;
    };
    const Case cases[] = {
        {TPoint(300, 300), false, kUp, 0xFF000000u, "away: the up image"},
        {TPoint(300, 300), true, kUp, 0xFF000000u, "pressed elsewhere: still up"},
        {TPoint(40, 52), false, kHilite, 0xFF000000u, "over it: the hilite"},
        {TPoint(40, 52), true, kDown, kDown, "pressed on it: the down image, 2 pixels lower right"},
    };
    for (const Case& c : cases) {
        w.mMousePosition = c.mouse;
        w.mMouseButtonDown = c.down;
        Frame(w);
        EXPECT_EQ(Pixel(39, 51), c.at39) << c.what;
        EXPECT_EQ(Pixel(49, 61), c.at49) << c.what;
    }
    // Reads the frame left by the last case; the mouse state does not matter to these two
    // pictures.
    EXPECT_EQ(Pixel(144, 39), kClock) << "story: the clock";
    EXPECT_EQ(Pixel(665, 35), kGoalIcon) << "story: the goal icon (its corner, clear of the amount)";

    ShopWorld& c = Build(true);
    Ticks(20);
    Frame(c);
    EXPECT_NE(Pixel(144, 39), kClock) << "challenge: no clock";
    EXPECT_NE(Pixel(665, 35), kGoalIcon) << "challenge: no goal icon";
}

// No device is lost here: the refresh task is asked whether it is due and then run by hand, and
// the label must come back as another texture object.
TEST_F(HudTest, TheTextTexturesAreRenderedAgainAfterADeviceLoss) {
    ShopWorld& w = StoryWeek(1);
    ASSERT_NE(w.GetNewLabelTexture(), nullptr);
    const TTexture* before = w.GetNewLabelTexture().get();
    EXPECT_TRUE(w.mTextureRefresh.IsReady(TaskKind::kDue));
    EXPECT_TRUE(w.mTextureRefresh.Run()) << "the task stays registered";
    EXPECT_NE(w.GetNewLabelTexture().get(), before);
}

// The "new" label keeps its flag's shape: drawn over a tab or a card, nothing around the flag
// may show (a picture drawn into a target comes out opaque).
TEST_F(HudTest, TheNewLabelIsClearAroundItsFlag) {
    CopyAsset("images/newflag.png");
    ShopWorld& w = StoryWeek(1);
    w.RenderTextTextures();
    ASSERT_NE(w.GetNewLabelTexture(), nullptr);
    TTexture& label = *w.GetNewLabelTexture();
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(label.Lock(&pixels, &pitch));
    auto alpha = [&](int x, int y) { return pixels[y * pitch + x] >> 24; };  // the pitch counts pixels
    // The four corners of the 64 by 64 label and two points near the middle of its top and bottom
    // edges, all outside the flag's shape.
    const uint32_t corners[] = {alpha(0, 0), alpha(63, 0), alpha(0, 63), alpha(63, 63), alpha(32, 4), alpha(32, 60)};
    const uint32_t centre = alpha(12, 32);
    // The alphas are copied out before this, because the pixel pointer may be used only while the
    // texture is locked; the checks follow afterwards.
    label.Unlock();
    for (uint32_t a : corners)
        EXPECT_EQ(a, 0u);
    EXPECT_EQ(centre, 255u) << "the flag itself";
}
