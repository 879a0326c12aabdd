// The tutorial runner and the world's tutorial step: lines held back by waits, the ways a
// tutorial ends, which tutorial starts, and the bubble's choice of box.
#include "game/core/tutorial.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/animated_sprite.h"
#include "game/actors/mess.h"

#include "game/core/tests/hud_text_world.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

class TutorialTest : public HudTextWorldTest {
protected:
    void WriteTutorial(int number, const std::string& text) {
        const std::string name = TutorialFileName(number).CStr();
        WriteAsset(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // A story world whose tutorial runs the given file, nothing else pending.
    ShopWorld& Running(const std::string& text, int number = kTutorialBase) {
        ShopWorld& w = Build(false);
        WriteTutorial(number, text);
        EXPECT_TRUE(w.StartTutorial(number));
        return w;
    }
    // The first day of a week, its new items shown, at its first tick.
    ShopWorld& Day(bool challenge) {
        ShopWorld& w = challenge ? Build(true) : StoryWeek(1);
        PresentAll();
        w.mTicks = 0;
        return w;
    }
    // Lines that keep a tutorial running for many checks whether or not they are carried out.
    static std::string LongTutorial() {
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += "waitfor 1000\n";
        return text;
    }
};

}  // namespace

TEST_F(TutorialTest, AWaitHoldsTheNextLineForThatManyChecks) {
    ShopWorld& w = Running("waitfor 1000\nwaitfor 1000\n");
    w.mWaitCounter = 3;
    for (int check = 1; check <= 3; ++check) {
        w.CheckTutorialStep();
        EXPECT_EQ(w.mTutorial.GetLineIndex(), 0u) << "check " << check;
    }
    w.CheckTutorialStep();
    EXPECT_EQ(w.mTutorial.GetLineIndex(), 1u) << "the line comes with the 4th check";
}

TEST_F(TutorialTest, PendingInputAndTheShopTargetHoldTheLine) {
    struct Case {
        const char* what;
        void (*hold)(ShopWorld&);
        void (*release)(ShopWorld&);
    };
    const Case cases[] = {
        {"a click", [](ShopWorld& w) { w.mWaitForClick = true; }, [](ShopWorld& w) { w.mWaitForClick = false; }},
        {"a drop", [](ShopWorld& w) { w.mWaitForInteract = true; }, [](ShopWorld& w) { w.mWaitForInteract = false; }},
        {"a shop target", [](ShopWorld& w) { w.mShopTargetKind = ShopTargetKind::kBuy; },
         [](ShopWorld& w) { w.mShopTargetKind = ShopTargetKind::kNone; }},
    };
    ShopWorld& w = Build(false);
    // Lines that hold nothing themselves: only the case's own hold keeps them back.
    WriteTutorial(kTutorialBase, "showarrow 120 80\nshowarrow 0 0\n");
    for (const Case& c : cases) {
        ASSERT_TRUE(w.StartTutorial(kTutorialBase));
        w.mArrowPos = TVec2(0, 0);
        c.hold(w);
        for (int i = 0; i < 5; ++i)
            w.CheckTutorialStep();
        EXPECT_EQ(w.mTutorial.GetLineIndex(), 0u) << c.what;
        EXPECT_EQ(w.mArrowPos, TVec2(0, 0)) << c.what << ": no line ran";
        c.release(w);
        w.CheckTutorialStep();
        EXPECT_EQ(w.mTutorial.GetLineIndex(), 1u) << c.what;
        EXPECT_EQ(w.mArrowPos, TVec2(120, 80)) << c.what << ": the first line ran";
    }
}

// "Click anywhere to continue" shows while a tutorial waits for any click; a wait whose click must
// land on a target, or that a drop target holds, does not claim that any click will do.
TEST_F(TutorialTest, TheContinuePromptShowsOnlyWhileAnyClickWillDo) {
    ShopWorld& w = Running("waitfor click\nsettarget fish tank\nwaitfor click\nsetdroptarget fish tank\n"
                           "waitfor click\n");
    struct Step {
        int lines;  // lines to run, each answered click released first
        bool shown;
        const char* what;
    };
    const Step steps[] = {{1, true, "a click anywhere"},
                          {2, false, "a click on the fish tank"},
                          {2, false, "a drop onto the fish tank"}};
    for (const Step& s : steps) {
        w.mWaitForClick = false;
        for (int i = 0; i < s.lines; ++i)
            w.CheckTutorialStep();
        ASSERT_TRUE(w.mWaitForClick) << s.what;
        EXPECT_EQ(w.IsContinuePromptShown(), s.shown) << s.what;
    }
}

TEST_F(TutorialTest, ACompletionObjectHoldsUntilItIsDone) {
    // The keeper holds the line while it walks; a cage is no kind the check knows: done at once.
    // The lines hold nothing themselves.
    ShopWorld& w = Running("showarrow 1 2\nshowarrow 3 4\nshowarrow 5 6\n");
    FRShopKeeper& keeper = w.GetShopKeeper();
    const CellPos at = keeper.GetPositionCell();
    keeper.WalkTo(at.x - 3, at.y, false);
    ASSERT_FALSE(keeper.IsStopped());
    w.mCompletionObject = &keeper;
    w.CheckTutorialStep();
    EXPECT_EQ(w.mTutorial.GetLineIndex(), 0u) << "the keeper is still walking";
    EXPECT_EQ(w.mCompletionObject, &keeper);
    keeper.ClearPath();
    for (int i = 0; i < 200 && !keeper.IsStopped(); ++i)
        keeper.UpdateWalk();
    ASSERT_TRUE(keeper.IsStopped());
    w.CheckTutorialStep();
    EXPECT_EQ(w.mCompletionObject, nullptr);
    EXPECT_EQ(w.mTutorial.GetLineIndex(), 1u) << "the line comes with the check that finds it stopped";

    w.mCompletionObject = &w.mCages[kCageSlotFishTank];
    w.CheckTutorialStep();
    EXPECT_EQ(w.mCompletionObject, nullptr);
    EXPECT_EQ(w.mTutorial.GetLineIndex(), 2u);
}

// The mop step played by a player who clicks: the press on the mop answers the step, the release
// lets it go. Let go of before the mess is clean, whether the next step has begun or not, the
// step that asks for the mop comes back with its pointer, and the press on the mop where it
// points takes it up again; held down and rubbed over the mess, it ends the tutorial, also when
// it is let go with the very stroke that cleans the mess, before the tutorial looks again.
TEST_F(TutorialTest, AMopLetGoOfTooSoonBringsBackTheStepThatAsksForIt) {
    constexpr size_t kGrabWaits = 4, kScrubWaits = 7;  // the lines after each step's wait
    const struct {
        int beforeRelease;  // checks between taking the mop and letting it go too soon
        int afterClean;     // checks between the stroke that cleans the mess and letting go
    } kCases[] = {{0, 0}, {3, 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.beforeRelease << " " << c.afterClean);
        const int checksBeforeRelease = c.beforeRelease;
        ShopWorld& w = Running("showmessage 400 220 grab\npointat mop\nsettarget mop\nwaitfor click\n"
                               "showmessage 400 220 scrub\npointat mess 0\nwaitfor mess 0\n"
                               "pointat nothing\nwaitfor 1000\n",
                               kTutorialMop);
        w.mPlayState = kPlayTutorial;
        w.mProgress.At(ProgressRecord::kWeek) = 10;  // the mop's first week
        const std::shared_ptr<TTexture> box = Picture("box.png", 40, 40, false);
        const auto put = [&](FRActor& actor, float x, float y) {
            actor.GetSprite()->SetImage(box);
            actor.GetSprite()->mParams.mTransform.m[2][0] = x;
            actor.GetSprite()->mParams.mTransform.m[2][1] = y;
        };
        put(w.mMop, 100, 400);
        FRMess* mess = w.AddMess(std::make_unique<FRMess>(&w.mFloor, &w, 0.0f, 5, 5));
        put(*mess, 500, 450);
        w.mViewOffset = TVec2(0, 0);
        const auto press = [&](int x, int y) {
            w.OnMouseMove(TPoint(x, y));
            w.PickAt(true);
            w.ClickObject(TPoint(x, y), DrawParams(), 1, -1);
        };
        const auto checks = [&](int count) {
            for (int i = 0; i < count; ++i)
                w.CheckTutorialStep();
        };
        const auto asksForTheMop = [&] {
            EXPECT_EQ(w.mTutorial.GetLineIndex(), kGrabWaits);
            EXPECT_TRUE(w.mWaitForClick);
            EXPECT_EQ(w.mTutorialTarget, &w.mMop);
            EXPECT_EQ(w.mPointerTarget, &w.mMop);
            EXPECT_TRUE(w.mPointerShown);
        };
        checks(4);
        asksForTheMop();

        press(100, 400);
        ASSERT_TRUE(w.mMopInHand);
        checks(checksBeforeRelease);
        w.PickAt(false);
        EXPECT_FALSE(w.mMopInHand);
        asksForTheMop();
        checks(5);
        asksForTheMop();

        // Pressed where the arrow points and rubbed over the mess, button held.
        press(100, 400);
        ASSERT_TRUE(w.mMopInHand);
        checks(3);
        EXPECT_EQ(w.mTutorial.GetLineIndex(), kScrubWaits);
        EXPECT_EQ(w.mPointerTarget, mess);
        for (int stroke = 0; stroke < 60 && !mess->IsAlmostClean(); ++stroke)
            w.OnMouseMove(TPoint(500 + stroke % 2, 440));
        EXPECT_TRUE(mess->IsAlmostClean());
        checks(c.afterClean);
        w.PickAt(false);
        checks(2);
        EXPECT_FALSE(w.mPointerShown);
        EXPECT_NE(w.mTutorialTarget, &w.mMop) << "the mop is not asked for again over a clean floor";
        EXPECT_GT(w.mTutorial.GetLineIndex(), kScrubWaits) << "done with the mop, the tutorial goes on";
        EXPECT_FALSE(w.mWaitForClick);
    }
}

TEST_F(TutorialTest, EndAMissingFileAndRunningOutFinishAsDone) {
    struct Case {
        const char* what;
        const char* file;  // null: no file at all
        int checks;        // to the finish
    };
    const Case cases[] = {
        {"end alone", "end\n", 1},
        {"end with a carriage return", "end\r\n", 1},
        {"a missing file", nullptr, 1},
        {"running out of lines", "showarrow 1 2\n\n\nshowarrow 3 4\n", 3},
        {"end before more lines", "showarrow 1 2\nend\nshowarrow 3 4\n", 2},
    };
    ShopWorld& w = Build(false);
    for (const Case& c : cases) {
        if (c.file)
            WriteTutorial(kTutorialVet, c.file);
        else
            std::filesystem::remove(mRoot + "/assets/" + TutorialFileName(kTutorialVet).CStr());
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        w.mTutorial.SetDone(kTutorialVet, false);
        w.mTutorialResult = TutorialResult::kSkipped;  // an earlier skip
        ASSERT_TRUE(w.StartTutorial(kTutorialVet));
        w.mPlayState = kPlayTutorial;
        for (int i = 1; i < c.checks; ++i)
            w.CheckTutorialStep();
        EXPECT_TRUE(w.IsTutorialRunning()) << c.what;
        w.CheckTutorialStep();
        EXPECT_FALSE(w.IsTutorialRunning()) << c.what;
        EXPECT_TRUE(w.IsTutorialDone(kTutorialVet)) << c.what;
        EXPECT_EQ(w.mTutorialResult, TutorialResult::kCompleted) << c.what << ": a finish after a skip";
        EXPECT_EQ(w.mPlayState, kPlayStory) << c.what;
    }
}

TEST_F(TutorialTest, StartAndIsDoneRefuseNumbersOutOfRange) {
    ShopWorld& w = Build(false);
    for (int number : {-1, 6, 7, 1000}) {
        EXPECT_FALSE(w.StartTutorial(number)) << number;
        EXPECT_FALSE(w.IsTutorialRunning()) << number;
    }
    w.mTutorial.Finish(true);  // none runs: flag 6
    EXPECT_TRUE(w.IsTutorialDone(kNoTutorial));
    for (int number : {-1, 7, 1 << 30})
        EXPECT_FALSE(w.IsTutorialDone(number)) << number;
    EXPECT_TRUE(TutorialFileName(kTutorialCount).IsEmpty());
    EXPECT_EQ(TutorialFileName(kTutorialMop), "tutorials/mop.tut");
}

TEST_F(TutorialTest, ASkipCountsAsDoneAndDoesNotRestart) {
    WriteTutorial(kTutorialBase, LongTutorial());
    ShopWorld& w = Day(false);
    Ticks(6);
    ASSERT_TRUE(w.IsTutorialRunning());
    ASSERT_EQ(w.mTutorial.GetCurrent(), kTutorialBase);
    w.mTutorial.ShowMessage("Hello", 400, 300);
    w.StopTutorial(true);  // the skip button's way
    EXPECT_TRUE(w.IsTutorialDone(kTutorialBase));
    EXPECT_FALSE(w.mTutorial.IsBubbleShown());
    Ticks(3);
    EXPECT_FALSE(w.IsTutorialRunning()) << "a skipped tutorial is not started again";
    EXPECT_EQ(w.mPlayState, kPlayStory);
}

TEST_F(TutorialTest, StartHidesAStaleBubble) {
    ShopWorld& w = Running(LongTutorial());
    w.mTutorial.ShowMessage("Hello", 400, 300);
    ASSERT_TRUE(w.mTutorial.IsBubbleShown());
    w.mTutorial.Finish(false);
    w.mTutorial.ShowMessage("Left over", 400, 300);
    ASSERT_TRUE(w.StartTutorial(kTutorialBowls));
    EXPECT_FALSE(w.mTutorial.IsBubbleShown());
}

TEST_F(TutorialTest, TheFirstTutorialNotDoneStartsFromTickFive) {
    struct Case {
        const char* what;
        std::vector<int> done;
        std::vector<UpgradeId> owned;
        bool escaped;
        bool challenge;
        int expected;  // kNoTutorial for none
    };
    const Case cases[] = {
        {"the base tutorial first",
         {},
         {kUpgradeWaterStation, kUpgradeVetStation, kUpgradeGravelStation},
         true,
         false,
         kTutorialBase},
        {"the bowls with the water station",
         {kTutorialBase},
         {kUpgradeWaterStation, kUpgradeVetStation, kUpgradeGravelStation},
         true,
         false,
         kTutorialBowls},
        {"no station, no station tutorial", {kTutorialBase}, {}, false, false, kNoTutorial},
        {"the gravel before the vet",
         {kTutorialBase, kTutorialBowls},
         {kUpgradeVetStation, kUpgradeGravelStation},
         false,
         false,
         kTutorialGravel},
        {"the vet",
         {kTutorialBase, kTutorialBowls, kTutorialGravel},
         {kUpgradeWaterStation, kUpgradeVetStation, kUpgradeGravelStation},
         false,
         false,
         kTutorialVet},
        {"the mop with a pet loose",
         {kTutorialBase, kTutorialBowls, kTutorialGravel, kTutorialVet},
         {kUpgradeWaterStation, kUpgradeVetStation, kUpgradeGravelStation},
         true,
         false,
         kTutorialMop},
        {"never in challenge play", {}, {}, false, true, kNoTutorial},
    };
    for (int number = 0; number < kTutorialCount; ++number)
        WriteTutorial(number, LongTutorial());
    // One day of each mode, set back between the cases.
    bool challenge = true;
    for (const Case& c : cases) {
        if (!mWorld || challenge != c.challenge)
            Day(c.challenge);
        challenge = c.challenge;
        ShopWorld& w = *mWorld;
        w.StopTutorial(false);
        for (int number = 0; number < Tutorial::kDoneFlagCount; ++number)
            w.mTutorial.SetDone(number, false);
        for (int number : c.done)
            w.mTutorial.SetDone(number, true);
        for (UpgradeId id : {kUpgradeWaterStation, kUpgradeVetStation, kUpgradeGravelStation})
            w.mProgress.Upgrade(id) = 0;
        for (UpgradeId id : c.owned)
            w.mProgress.Upgrade(id) = 1;
        w.mEscapedPets[1].SetActive(c.escaped);
        w.mTicks = 0;
        Ticks(4);
        EXPECT_FALSE(w.IsTutorialRunning()) << c.what << ": not before tick 5";
        Ticks(2);
        EXPECT_EQ(w.mTutorial.GetCurrent(), c.expected) << c.what;
        if (c.expected != kNoTutorial) {
            EXPECT_EQ(w.mPlayState, kPlayTutorial) << c.what;
            EXPECT_GE(w.mTutorial.GetLineIndex(), 1u) << c.what << ": its first line came on the tick it started";
        }
        w.mEscapedPets[1].SetActive(false);
    }
}

TEST_F(TutorialTest, TheBubbleTakesTheSmallestBoxTheTextFits) {
    // The box font: a line is 24 pixels high; box A holds two lines, B four, C anything longer.
    ShopWorld& w = Build(false);
    Tutorial& tutorial = w.mTutorial;
    struct Case {
        const char* text;
        int box;
        float scale;
    };
    const Case cases[] = {
        {"AB<br>CD", 0, 0.3333f},
        {"AB<br>CD<br>EF", 1, 0.6667f},
        {"AB<br>CD<br>EF<br>GH", 1, 0.6667f},
        {"AB<br>CD<br>EF<br>GH<br>IJ", 2, 1.0f},
    };
    for (const Case& c : cases) {
        tutorial.ShowMessage(c.text, 400, 300);
        const TutorialBubble& bubble = tutorial.GetBubble();
        EXPECT_EQ(bubble.GetChosenBox(), c.box) << c.text;
        EXPECT_FLOAT_EQ(bubble.GetScale(), c.scale) << c.text;
    }
    // At exactly box A's height the text still takes box A: two lines of 25 pixels.
    tutorial.ShowMessage("<font size='26'>AB<br>CD</font>", 400, 300);
    EXPECT_EQ(tutorial.GetBubble().GetChosenBox(), 1) << "52 pixels";
    tutorial.ShowMessage("<font size='25'>AB<br>CD</font>", 400, 300);
    EXPECT_EQ(tutorial.GetBubble().GetChosenBox(), 0);
    const TRect a = tutorial.GetBubble().MeasureBox(0);
    EXPECT_EQ(a.Height(), 50);
    // Centred on the anchor: the bubble sits on the middle of the text.
    const TutorialBubble& bubble = tutorial.GetBubble();
    EXPECT_EQ(bubble.GetTextRect().left, 400 - a.Width() / 2);
    EXPECT_EQ(bubble.GetTextRect().top, 300 - a.Height() / 2);
    EXPECT_FLOAT_EQ(bubble.GetPosition().x, float(bubble.GetTextRect().left + a.Width() / 2));
    EXPECT_FLOAT_EQ(bubble.GetPosition().y, float(bubble.GetTextRect().top + a.Height() / 2));
}

TEST_F(TutorialTest, ATutorialLinesFaultIsLoggedOnceUnderItsOwnFile) {
    ShopWorld& w = Running("dance\ndance\nwaitfor 1000\n", kTutorialVet);
    w.mScriptSource = "events/events07.dat";
    for (int check = 0; check < 3; ++check)
        w.CheckTutorialStep();
    EXPECT_EQ(CountLogged("tutorials/vet.tut: unknown command \"dance\" ignored"), 1);
    EXPECT_EQ(w.mScriptSource, TString("events/events07.dat")) << "the week's commands are logged under the week";
    w.ScriptCommand("dance");
    EXPECT_EQ(CountLogged("events/events07.dat: unknown command \"dance\" ignored"), 1);
}

// Over the floor the bubble's tail points toward what the step speaks of: the thing the pointer
// stands at, else the keeper. The tail is drawn at the bubble's lower left as the picture has it,
// and mirrored to the upper right for a subject up and to the right, the round part kept on the text.
TEST_F(TutorialTest, TheBubblesTailPointsTowardWhatTheStepSpeaksOf) {
    CopyAsset("images/tutorial_bubble.png");
    ShopWorld& w = Running(LongTutorial());
    w.mTutorial.ShowMessage("AB<br>CD", 400, 300);
    const TVec2 at = w.mTutorial.GetBubble().GetPosition();
    ASSERT_FLOAT_EQ(w.mTutorial.GetBubble().GetScale(), 0.3333f);
    // Bright pixels of the frame in a 7 x 5 patch around a point given from the bubble's middle.
    const auto drawnNear = [&](float dx, float dy) {
        int count = 0;
        for (int y = -2; y <= 2; ++y)
            for (int x = -3; x <= 3; ++x)
                count += (Pixel(int(at.x + dx) + x, int(at.y + dy) + y) & 0xFF) > 0x80;
        return count;
    };
    const auto drawn = [&] {
        EXPECT_TRUE(DrawOverBlack([&] { w.DrawFloorTutorialBubble(); }));
    };
    // The keeper stands below and left of the bubble: the tail stays where the picture has it.
    w.mKeeper.GetSprite()->SetImage(Picture("images/keeper.png", 20, 40, false));
    w.mKeeper.GetSprite()->mParams.mTransform.m[2][0] = at.x - 200 - w.GetViewOffset().x;
    w.mKeeper.GetSprite()->mParams.mTransform.m[2][1] = at.y + 150 - w.GetViewOffset().y;
    drawn();
    EXPECT_GT(drawnNear(-40, 35), 10) << "the tail at the lower left, toward the keeper";
    EXPECT_EQ(drawnNear(40, -36), 0);
    // The pointer at a stack up and to the right: the tail turns to it, the round part stays put.
    FRActor& stack = w.mTools[kToolSlotFishFood];
    stack.GetSprite()->SetImage(Picture("images/stack.png", 30, 30, false));
    stack.GetSprite()->mParams.mTransform.m[2][0] = at.x + 200 - w.GetViewOffset().x;
    stack.GetSprite()->mParams.mTransform.m[2][1] = at.y - 150 - w.GetViewOffset().y;
    w.mPointerTarget = &stack;
    w.mPointerShown = true;
    drawn();
    EXPECT_GT(drawnNear(40, -36), 10) << "the tail at the upper right, toward the stack";
    EXPECT_EQ(drawnNear(-40, 35), 0);
    for (const TVec2& inside : {TVec2(0, -30), TVec2(-44, 0), TVec2(44, 0)})
        EXPECT_GT(drawnNear(inside.x, inside.y), 20) << "the round part where it was: " << inside.x << "," << inside.y;
}

// On each side of its target the pointer's arrow points at it: its tip, the narrow end, is the
// end nearer the target, with the committed arrow pictures.
TEST_F(TutorialTest, ThePointersArrowPointsAtItsTargetFromEverySide) {
    CopyAsset("images/alert_left.png");
    CopyAsset("images/alert_right.png");
    ShopWorld& w = Running(LongTutorial());
    w.mOverlays[FloorOverlay::kAlertLeft] = TTexture::Get(TString("images/alert_left"));
    w.mOverlays[FloorOverlay::kAlertRight] = TTexture::Get(TString("images/alert_right"));
    ASSERT_TRUE(w.mOverlays[FloorOverlay::kAlertLeft] && w.mOverlays[FloorOverlay::kAlertRight]);
    FRActor& stack = w.mTools[kToolSlotFishFood];
    stack.GetSprite()->SetImage(Picture("images/stack.png", 40, 40, false));
    stack.GetSprite()->mParams.mTransform.m[2][0] = 400.0f - w.GetViewOffset().x;
    stack.GetSprite()->mParams.mTransform.m[2][1] = 300.0f - w.GetViewOffset().y;
    w.mPointerTarget = &stack;
    w.mPointerShown = true;
    w.mBobPhase = 0.0f;
    const char* const kSides[kArrowSideCount] = {"right of", "left of", "above", "below"};
    for (ArrowSide side : kArrowSides) {
        w.mPointerSideFor = &stack;
        w.mPointerSide = side;
        EXPECT_TRUE(DrawOverBlack([&] { w.DrawTutorialPointer(); }));
        // The arrow's drawn box, and its pixels in the third of it nearest the target and farthest.
        TRect box(800, 600, 0, 0);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (Pixel(x, y) & 0xFFFFFF)
                    box = TRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                std::max(box.bottom, y + 1));
        ASSERT_GT(box.Width(), 20) << kSides[Index(side)];
        const bool across = side == ArrowSide::kRight || side == ArrowSide::kLeft;  // beside the target
        const int length = across ? box.Width() : box.Height();
        // Whether a point lies in the near or the far third, the target being left, right, up or down.
        const int start = across ? box.left : box.top;
        const bool targetBefore =
            side == ArrowSide::kRight || side == ArrowSide::kBelow;  // left of the arrow, or above it
        int nearEnd = 0, farEnd = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                if (!(Pixel(x, y) & 0xFFFFFF))
                    continue;
                const int along = (across ? x : y) - start;
                const int third = along * 3 / length;
                if (third == (targetBefore ? 0 : 2))
                    ++nearEnd;
                else if (third == (targetBefore ? 2 : 0))
                    ++farEnd;
            }
        EXPECT_LT(nearEnd, farEnd) << "the arrow " << kSides[Index(side)] << " its target points away from it";
    }
}
