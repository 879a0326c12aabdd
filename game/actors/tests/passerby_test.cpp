// Passers-by: the straight walk and its step count, frames that wrap and never reach the count,
// and the world's list: the lanes, the order from back to front, and the finished ones leaving.
#include "engine/core/path_map.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/tests/anim_fixtures.h"
#include "game/actors/passerby.h"
#include "game/actors/tests/world_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class PasserbyTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Three frames of 10 x 50 pixels.
        WriteFile("assets/test/walker_sheet.png", MakeSheetPng(30, 50));
        std::string xml =
            "<sequence name=\"walker\" source=\"\"><img name=\"walker_sheet.png\" w=\"30\" h=\"50\"/><framelist>";
        for (int i = 0; i < 3; ++i)
            xml += "<frame name=\"w" + std::to_string(i) + "\" x=\"" + std::to_string(i * 10) +
                   "\" y=\"0\" w=\"10\" h=\"50\" regx=\"5\" regy=\"25\"/>";
        xml += "</framelist></sequence>";
        WriteFile("assets/test/walker.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        ASSERT_EQ(TAnimatedTexture::Get(TString("test/walker.xml"))->GetFrameCount(), 3);
    }
    Passerby Walker(TVec2 start, TVec2 end, float speed, float frameLength = 4.0f) {
        return Passerby(mWorld.get(), TString("test/walker.xml"), frameLength, start, end, speed, false, 1.0f);
    }
    static int StepsToTheEnd(Passerby& p) {
        int steps = 0;
        while (!p.IsDone() && steps < 10000) {
            p.Step();
            ++steps;
        }
        return steps;
    }
};

TEST_F(PasserbyTest, StepsToTheEndOfTheWalk) {
    Passerby still = Walker(TVec2(5, 5), TVec2(5, 5), 2.0f);
    EXPECT_TRUE(still.IsDone()) << "a walk of no length is done at once";
    still.Step();
    EXPECT_EQ(still.GetWalked(), TVec2(0, 0));

    // 21 pixels at 2 a step: 10.5 steps make 11, each of 21 / 10.5, ending one pixel past the end.
    Passerby walker = Walker(TVec2(0, 100), TVec2(21, 100), 2.0f);
    EXPECT_FLOAT_EQ(walker.GetTotalSteps(), 10.5f);
    EXPECT_EQ(StepsToTheEnd(walker), 11);
    EXPECT_NEAR(walker.GetWalked().x, 22.0f, 1e-4f);
    walker.Step();
    EXPECT_NEAR(walker.GetWalked().x, 22.0f, 1e-4f) << "a finished walk stays put";

    Passerby stuck = Walker(TVec2(0, 0), TVec2(50, 0), 0.0f);
    EXPECT_TRUE(stuck.IsDone()) << "no speed never arrives: done at once";
}

TEST_F(PasserbyTest, FramesAdvanceEveryFrameLengthAndWrap) {
    Passerby walker = Walker(TVec2(0, 100), TVec2(40, 100), 1.0f);
    struct Case {
        int steps, frame;
    };
    const Case cases[] = {{3, 0}, {4, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 0}, {16, 1}};
    int done = 0;
    for (const Case& c : cases) {
        for (; done < c.steps; ++done)
            walker.Step();
        EXPECT_EQ(walker.GetFrame(), c.frame) << c.steps << " steps";
    }
    // The figure stands 0.34 of its height above its shadow.
    EXPECT_FLOAT_EQ(walker.GetSortY(), 100.0f - 17.0f);
    EXPECT_FLOAT_EQ(walker.GetDrawParams().mTransform.m[2][1], 100.0f - 17.0f);

    // Without an animation, or with no frame length, the frame stays 0 and nothing is drawn.
    Passerby missing(mWorld.get(), TString("test/none.xml"), 4.0f, TVec2(0, 0), TVec2(40, 0), 1.0f, false, 1.0f);
    Passerby standing = Walker(TVec2(0, 0), TVec2(40, 0), 1.0f, 0.0f);
    for (int i = 0; i < 20; ++i) {
        missing.Step();
        standing.Step();
    }
    EXPECT_EQ(missing.GetFrame(), 0);
    EXPECT_EQ(standing.GetFrame(), 0);
    missing.Draw();
    standing.Draw();
}

TEST_F(PasserbyTest, TheWorldsListWalksTheLanesBackToFront) {
    ShopWorld& w = *mWorld;
    w.StartPasserby(CustomerType::kDad, false);  // the lower lane, mirrored
    w.StartPasserby(CustomerType::kGirl, true);  // the girl on the upper lane, smaller
    ASSERT_EQ(w.mPassersby.size(), 2u);
    EXPECT_TRUE(w.mPassersby[0].GetDrawParams().mFlags & kDrawMirrorX);
    EXPECT_FALSE(w.mPassersby[1].GetDrawParams().mFlags & kDrawMirrorX);
    EXPECT_FLOAT_EQ(w.mPassersby[0].GetDrawParams().mTransform.m[0][0], 0.85f);
    EXPECT_FLOAT_EQ(w.mPassersby[1].GetDrawParams().mTransform.m[0][0], 0.7f);

    // The upper lane starts lower on the screen (y 280) and walks up; the lower lane walks down
    // from y 10: after the first step the list is back to front, and stays so every tick.
    w.UpdatePassersby();
    EXPECT_LT(w.mPassersby[0].GetSortY(), w.mPassersby[1].GetSortY());
    EXPECT_FLOAT_EQ(w.mPassersby[1].GetSortY(), 280.0f - 270.0f / w.mPassersby[1].GetTotalSteps());
    int ticks = 0;
    while (!w.mPassersby.empty() && ticks < 2000) {
        w.UpdatePassersby();
        ++ticks;
        for (size_t i = 1; i < w.mPassersby.size(); ++i)
            ASSERT_LE(w.mPassersby[i - 1].GetSortY(), w.mPassersby[i].GetSortY()) << "tick " << ticks;
    }
    EXPECT_TRUE(w.mPassersby.empty()) << "the finished ones leave";
    // The girl's 844 pixels at 1.5 a step take the longest: 563 steps.
    EXPECT_EQ(ticks + 1, 563);

    w.StartPasserby(CustomerType::kWoman, true);
    w.RemovePassersby(true);
    EXPECT_TRUE(w.mPassersby.empty());
}
