// The shop view: the easing curves, the pan toward a script's target, the edge pan in both
// scrolling modes and the bounds.
#include "game/actors/tests/world_fixture.h"
#include "game/core/game_mode.h"

#include <cmath>

namespace {

// Checks the easing curves as plain functions, then drives the shop's view tick by tick and reads
// its offset. The fixture lets x run from 0 at the left end to -224 at the right, and each of the
// Steps advances UpdateView by 0.02 s. Smooth picks the scrolling mode and has to be called before
// stepping; the mouse position or ScrollViewTo then gives the view its direction.
class ViewTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        mWorld->mScrollMin = TVec2(0.0f, 0.0f);
        mWorld->mScrollMax = TVec2(-224.0f, 0.0f);
        mWorld->mPlayState = kPlayStory;
    }
    void TearDown() override {
        // The query is set through a free function, not on the world, so it would stay in force
        // for later tests if it were not cleared.
        SetSmoothScrollQuery(nullptr);
        WorldTest::TearDown();
    }
    void Smooth(bool on) {
        SetSmoothScrollQuery([on] { return on; });
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            mWorld->UpdateView(0.02f);
    }
    float X() const { return mWorld->GetViewOffset().x; }
};

TEST(Easing, CurvesAtTheirKnownPoints) {
    struct Case {
        float in, ease, inverse, wave;
    };
    // Ease matches 6t^5 - 15t^4 + 10t^3: at 0.25 that is 0.00586 - 0.05859 + 0.15625 = 0.10352. It
    // is not clamped, hence 3.375 at 1.5.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, -1.0f},
        {0.25f, 0.103515625f, 1.0f / 3.0f, 0.0f},
        {0.375f, 0.275208f, 0.41957f, 0.75f},
        {0.5f, 0.5f, 0.5f, 1.0f},
        {0.75f, 0.896484375f, 2.0f / 3.0f, 0.0f},
        {1.0f, 1.0f, 1.0f, -1.0f},
        {1.5f, 3.375f, 1.0f, 1.0f},    // the wave repeats; InverseEase clamps
        {-0.5f, -2.375f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Ease(c.in), c.ease, 1e-4f) << c.in;
        EXPECT_NEAR(InverseEase(c.in), c.inverse, 1e-4f) << c.in;
        EXPECT_NEAR(Wave(c.in), c.wave, 1e-4f) << c.in;
    }
    // InverseEase undoes a half cosine, not Ease: a third of the way the cosine gives 0.25, and
    // 0.25 maps back to 1/3. Steps of 0.125 are exact in binary, so the loop does reach 1.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f)
        EXPECT_NEAR(InverseEase(0.5f - 0.5f * std::cos(t * 3.14159265f)), t, 1e-4f) << "undoes a half cosine at " << t;
}

TEST_F(ViewTest, SmoothPanSpeedGrowsTowardTheEdges) {
    Smooth(true);
    struct Case {
        int mouse;
        float perTick;
    };
    // Each pixel inside the 100-pixel margin adds 0.2 to the step: at 0 that is 100 * 0.2 = 20, at
    // 799 it is 99 * 0.2 = 19.8 the other way.
    const Case cases[] = {{400, 0.0f}, {100, 0.0f}, {700, 0.0f}, {99, 0.2f}, {0, 20.0f}, {701, -0.2f}, {799, -19.8f}};
    for (const Case& c : cases) {
        mWorld->mViewOffset = TVec2(-100.0f, 0.0f);
        mWorld->OnMouseMove(TPoint(c.mouse, 300));
        Steps(1);
        EXPECT_NEAR(X(), -100.0f + c.perTick, 1e-3f) << c.mouse;
    }
    mWorld->OnMouseMove(TPoint(0, 300));
    Steps(20);
    EXPECT_EQ(X(), 0.0f) << "held at the left end";
    mWorld->OnMouseMove(TPoint(799, 300));
    Steps(30);
    EXPECT_EQ(X(), -224.0f) << "held at the right end";
}

TEST_F(ViewTest, EasedPanStartsBeyondTheMarginsAndRunsToItsEnd) {
    Smooth(false);
    for (int mouse : {30, 400, 770}) {
        mWorld->OnMouseMove(TPoint(mouse, 300));
        Steps(5);
        EXPECT_EQ(X(), 0.0f) << "no pan at " << mouse;
    }
    mWorld->OnMouseMove(TPoint(771, 300));
    Steps(1);
    mWorld->OnMouseMove(TPoint(400, 300));  // leaving the edge does not stop it
    Steps(19);
    EXPECT_NEAR(X(), -224.0f * Ease(0.5f), 0.5f) << "halfway after 0.4 s";
    // A full pan lasts 0.8 s, or 40 steps; the 41st leaves room for rounding in the summed time.
    Steps(21);
    EXPECT_EQ(X(), -224.0f);
    EXPECT_EQ(mWorld->mScrollStep, 0);
    EXPECT_EQ(mWorld->mLastScrollStep, 1);

    // Back to the left, from wherever the view stands, without a jump.
    mWorld->mViewOffset = TVec2(-112.0f, 0.0f);
    mWorld->OnMouseMove(TPoint(29, 300));
    Steps(1);
    EXPECT_GT(X(), -112.0f);
    EXPECT_LT(X(), -100.0f);
    // 21 steps suffice from the middle where a full pan needs 40, so the pan has joined its curve
    // halfway.
    Steps(20);
    EXPECT_EQ(X(), 0.0f);
}

TEST_F(ViewTest, APanTowardTheEndItStandsAtDoesNotMove) {
    Smooth(false);
    mWorld->mViewOffset = TVec2(-224.0f, 0.0f);
    mWorld->OnMouseMove(TPoint(790, 300));
    // Looks after every step, since a pan that began again from the left end could jump and still
    // come to rest at -224.
    for (int i = 0; i < 3; ++i) {
        Steps(1);
        EXPECT_EQ(X(), -224.0f);
    }
    EXPECT_EQ(mWorld->mScrollStep, 0) << "finished at once";
}

TEST_F(ViewTest, ScriptsScrollOnlyInTheHaltedStateOrATutorial) {
    Smooth(true);
    mWorld->OnMouseMove(TPoint(400, 300));
    mWorld->ScrollViewTo(TVec2(512.0f, 300.0f));
    EXPECT_EQ(mWorld->mScrollTarget.x, 0.0f) << "free play ignores it";

    mWorld->mPlayState = kPlayHalted;
    mWorld->ScrollViewTo(TVec2(512.0f, 300.0f));
    // The target is put in the middle of the 800-pixel screen: 400 - 512 = -112.
    EXPECT_EQ(mWorld->mScrollTarget.x, -112.0f);
    Steps(1);
    EXPECT_NEAR(X(), -11.2f, 1e-4f) << "a tenth of the way a tick";
    // Each tick leaves nine tenths of the gap, so after 200 more the rest of the 112 pixels is far
    // below the tolerance.
    Steps(200);
    EXPECT_NEAR(X(), -112.0f, 1e-3f);

    // y follows the target only while scripted, and is never clamped.
    mWorld->mScrollTarget = TVec2(-112.0f, 500.0f);
    Steps(200);
    EXPECT_NEAR(mWorld->GetViewOffset().y, 500.0f, 1e-2f);
    mWorld->mPlayState = kPlayStory;
    mWorld->OnMouseMove(TPoint(0, 0));
    Steps(5);
    EXPECT_NEAR(mWorld->GetViewOffset().y, 500.0f, 1e-2f);
}

}  // namespace
