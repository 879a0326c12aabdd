// How a customer looks: standing and walking frames, carried boxes, impatience and the bubble.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/render_facade.h"
#include "game/actors/customer_anim_table.h"
#include "game/actors/tests/customer_fixture.h"

#include <vector>

namespace {
// Each picture has a colour of its own, so a single pixel tells which one was drawn there. The
// white has equal red and green, which makes any reddening show up as a difference between the
// two.
constexpr uint32_t kBubbleWhite = 0xF0F0F0, kDenialBlue = 0x1E1EC8, kMarkGreen = 0x1EC81E;

uint8_t Red(uint32_t argb) { return uint8_t(argb >> 16); }
uint8_t Green(uint32_t argb) { return uint8_t(argb >> 8); }
}  // namespace

TEST_F(CustomerTest, AStandingCustomerShowsFrameSixOfItsLowerLeftWalk) {
    struct Case {
        int frames;
        int shown;  // -1: nothing
    };
    // The frame shown is 6 or the last one there is: ten and seven frames give 6, three give 2,
    // and an empty animation gives -1.
    const Case cases[] = {{10, 6}, {7, 6}, {3, 2}, {0, -1}};
    for (const Case& c : cases) {
        WriteDadAnims(c.frames, 0);
        // Each round writes the same file names with another frame count, so the table of loaded
        // animations is emptied before the next customer asks for them.
        mWorld->mCustomerAnims.Clear();
        FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed);
        // None of these facings is the lower left one. A standing customer must ignore where its
        // walker faces, and must not be mirrored for a facing to the right either.
        for (Facing facing : {Facing::kRightDown, Facing::kLeftUp, Facing::kUp}) {
            customer.GetWalker().mFacing = facing;
            customer.Animate(true);
            EXPECT_EQ(customer.GetSprite()->GetAnimation(), customer.GetWalkAnim(kWalkLl)) << c.frames;
            EXPECT_EQ(customer.GetSprite()->GetFrame(), c.shown) << c.frames << " frames, facing " << Number(facing);
            EXPECT_FALSE(customer.GetSprite()->mParams.mFlags & kDrawMirrorX);
        }
        mWorld->RemoveCustomers(true);
    }
}

TEST_F(CustomerTest, AServedCustomerCarriesTheBoxBehindWhenWalkingAway) {
    WriteDadAnims(8, 0);
    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed);
    customer.OnServed();
    struct Case {
        CellPos step;
        Facing facing;
        bool carryUl, mirrored, behind;
    };
    using enum Facing;
    // There are two carry animations, both drawn facing left, and facing right mirrors them.
    // Straight up has no carry animation, so the walk from behind is shown. The box is behind for
    // the three upward facings and in front for the two downward ones.
    const Case cases[] = {
        {{6, 5}, kLeftUp, true, false, true},      // carry ul, the box behind
        {{5, 6}, kRightUp, true, true, true},      // carry ul mirrored
        {{5, 5}, kUp, false, false, true},         // the walk, the box behind
        {{6, 7}, kRightDown, false, true, false},  // carry ll mirrored, box in front
        {{7, 6}, kLeftDown, false, false, false},  // carry ll
    };
    for (const Case& c : cases) {
        // The steps are given as neighbours of (6, 6), so the customer goes back there before each
        // one.
        ASSERT_TRUE(customer.PlaceOnCell(6, 6));
        ASSERT_TRUE(customer.GetWalker().BeginStep(c.step.x, c.step.y, false));
        // The walker gets three updates to turn and set off. The facing is checked before the
        // look, so a wrong turn is not mistaken for a wrong picture.
        for (int i = 0; i < 3; ++i)
            customer.GetWalker().Advance(1.0f);
        ASSERT_EQ(customer.GetWalker().mFacing, c.facing);
        customer.Animate(true);
        const std::shared_ptr<TAnimatedTexture>& shown = customer.GetSprite()->GetAnimation();
        if (c.facing == kUp)
            EXPECT_EQ(shown, customer.GetWalkAnim(kWalkUb));
        else
            EXPECT_EQ(shown, c.carryUl ? customer.GetCarryAnimUl() : customer.GetCarryAnimLl()) << Number(c.facing);
        EXPECT_EQ((customer.GetSprite()->mParams.mFlags & kDrawMirrorX) != 0, c.mirrored) << Number(c.facing);
        EXPECT_EQ(customer.IsBoxBehind(), c.behind) << Number(c.facing);
    }
}

TEST_F(CustomerTest, CarryOffsetsRiseAndFallTwicePerCycle) {
    std::vector<TVec2> offsets;
    FRCustomer::BuildCarryOffsets(8, TVec2(0, -16), TVec2(0, -20), offsets);
    const float expected[8] = {0, -8, -16, -8, 0, -10, -20, -10};
    // The cycle has two rises and falls, each quarter two frames long. The first peaks at -16 in
    // frame 2 and the second at -20 in frame 6, with the frames between halfway: -8 and -10.
    ASSERT_EQ(offsets.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(offsets[size_t(i)].y, expected[i]) << "frame " << i;
    // The vector still holds the eight offsets from above, or those of the round before, so this
    // also checks that it is resized and overwritten. Four quarters need at least a frame each,
    // and with fewer the offsets are all zero.
    for (int frames : {0, 1, 3}) {
        FRCustomer::BuildCarryOffsets(frames, TVec2(0, -16), TVec2(0, -20), offsets);
        EXPECT_EQ(offsets.size(), size_t(frames));
        for (const TVec2& offset : offsets)
            EXPECT_EQ(offset.y, 0.0f) << frames << " frames are too few to carry with a swing";
    }
}

TEST_F(CustomerTest, ImpatienceStepsUpAndBack) {
    // The businessman from frame 0 up to 5 and back; he turns at 3 on the way down now and then.
    for (const char* facing : {"ll", "lf", "ul", "ub"})
        WriteAnim(std::string("customers/businessman/bman_") + facing + ".anm", 8);
    // Six frames, 0 to 5, are just enough for a sequence that turns at 5.
    WriteAnim("customers/bman_impatient/bman_imp.anm", 6);
    FRCustomer& businessman = Make(CustomerType::kBusinessman, PetSpecies::kFish, PetColour::kRed);
    businessman.BecomeImpatient();
    ASSERT_TRUE(businessman.IsImpatientPlaying());
    std::vector<int> frames;
    // Its length depends on the random turns, so the loop is bounded: a sequence that never ended
    // would fail the check after it instead of hanging the test.
    for (int tick = 0; tick < 2000 && businessman.IsImpatientPlaying(); ++tick) {
        businessman.Animate(true);
        // Only changes are recorded, so a frame held for several ticks counts once and the steps
        // can be compared one by one.
        if (frames.empty() || frames.back() != businessman.GetSprite()->GetFrame())
            frames.push_back(businessman.GetSprite()->GetFrame());
        EXPECT_EQ(businessman.GetSprite()->GetAnimation(),
                  businessman.GetImpatientFrame() >= 0
                      ? mWorld->mCustomerAnims.Get(CustomerType::kBusinessman).impatient
                      : nullptr);
    }
    EXPECT_FALSE(businessman.IsImpatientPlaying()) << "it ends";
    ASSERT_GE(frames.size(), 8u);
    // Only the first seven entries are fixed. After 4 comes 3, where chance decides whether he
    // goes on down or turns up again, so the rest is checked by its step size and its last frame.
    const std::vector<int> start(frames.begin(), frames.begin() + 7);
    EXPECT_EQ(start, (std::vector<int>{0, 1, 2, 3, 4, 5, 4}));
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(std::abs(frames[i] - frames[i - 1]), 1) << "one frame at a time";
    EXPECT_EQ(frames.back(), 0);

    // Another type turns at 8 (where it may stay a while) and ends at 0 or 6 going down.
    WriteDadAnims(8, 10);
    // The dad's animations have only now been written, so the table is emptied for them to be
    // loaded. He stands at (9, 9) because the businessman still occupies (6, 6).
    mWorld->mCustomerAnims.Clear();
    FRCustomer& dad = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed, {9, 9});
    // The starting frame, 0 or 6, and the turns are random; five fixed seeds try several courses
    // and repeat them exactly on every run.
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        mWorld->SeedRandom(seed);
        dad.BecomeImpatient();
        const int first = dad.GetImpatientFrame();
        EXPECT_TRUE(first == 0 || first == 6);
        int last = first, top = first;
        for (int tick = 0; tick < 3000 && dad.IsImpatientPlaying(); ++tick) {
            dad.Animate(true);
            last = dad.GetImpatientFrame();
            top = std::max(top, last);
        }
        EXPECT_FALSE(dad.IsImpatientPlaying()) << "seed " << seed;
        EXPECT_LE(top, 8);
        // The frame is read after Animate, so on the tick that ends the sequence it may already be
        // -1 and no longer the 0 or 6 it stopped at.
        EXPECT_TRUE(last == 0 || last == 6 || last == -1) << "seed " << seed << " ended at " << last;
    }
}

TEST_F(CustomerTest, ShortOrMissingImpatienceNeverStarts) {
    struct Case {
        const char* name;
        CustomerType type;
        int idleFrames;
        bool starts;
    };
    WriteDadAnims(8, 8);
    WriteAnim("customers/bman_impatient/bman_imp.anm", 5);
    // An animation must contain the frame at which its sequence turns. The dad turns at 8, but
    // eight frames end at 7; the businessman turns at 5, but five frames end at 4. Starting either
    // would run past the end.
    const Case cases[] = {
        {"a dad's of 8 frames", CustomerType::kDad, 8, false},
        {"a businessman's of 5", CustomerType::kBusinessman, 5, false},
        {"the girl has none", CustomerType::kGirl, 0, false},
    };
    for (const Case& c : cases) {
        FRCustomer& customer = Make(c.type, PetSpecies::kFish, PetColour::kRed);
        customer.BecomeImpatient();
        EXPECT_EQ(customer.IsImpatientPlaying(), c.starts) << c.name;
        EXPECT_TRUE(customer.IsSparkling()) << c.name << ": the anger shows all the same";
        mWorld->RemoveCustomers(true);
    }
}

TEST_F(CustomerTest, BubbleContentsBlinkWhenMoodOrPatienceRunLow) {
    struct Case {
        float mood;
        int rejections;
        unsigned ticks;
        bool shown;
    };
    // The limit includes its own value: a mood of 0.2 blinks and 0.21 does not. Three rejections
    // start the blinking even from a mood of 0.9. The contents are hidden at tick 10 of the blink
    // and back by tick 30 or 40.
    const Case cases[] = {
        {0.9f, 0, 10, true},  {0.9f, 0, 40, true},   // content
        {0.2f, 0, 10, false}, {0.2f, 0, 40, true},   // mood at 200
        {0.21f, 0, 10, true},                        // just above
        {0.9f, 3, 10, false}, {0.9f, 3, 30, true},   // patience used up
    };
    for (const Case& c : cases) {
        FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed);
        customer.SetMood(c.mood);
        for (int i = 0; i < c.rejections; ++i)
            customer.RejectOffer();
        // The blink runs on the world's tick count, so setting it picks the phase without running
        // the world.
        mWorld->mTicks = c.ticks;
        EXPECT_EQ(customer.AreBubbleContentsShown(), c.shown) << c.mood << " " << c.rejections << " " << c.ticks;
        mWorld->RemoveCustomers(true);
    }
}

TEST_F(CustomerTest, TheBubbleShowsTheWishReddensAndTheDenial) {
    Solid("images/speech_bubble.png", 40, 40, kBubbleWhite);
    Solid("images/denial.png", 20, 20, kDenialBlue);
    Solid("whites/question_mark00.png", 10, 10, kMarkGreen);
    // The fixture starts with every sale pet out of stock, so one fish is added to give a customer
    // who takes any pet something to wish for.
    Pet(PetSpecies::kFish, PetColour::kGreen).SetCount(1);
    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kAny, PetColour::kAny, {6, 6});
    customer.SetState(CustomerState::kWaiting);
    ThinkStill(customer);
    ASSERT_TRUE(customer.IsWaiting());
    customer.UpdateWalk();  // the sprite follows the walker
    const TRect rect = customer.GetBubbleRect();
    const TVec2 point(float(rect.left + rect.right) * 0.5f, float(rect.top + rect.bottom) * 0.5f);
    // The probes below reach 15 pixels out from this point, so it has to lie well inside the
    // screen for them to read real pixels.
    ASSERT_TRUE(point.x > 40 && point.x < 760 && point.y > 40 && point.y < 560) << point.x << "," << point.y;
    // Offsets are counted from the middle of the bubble, and the mask drops the alpha byte so that
    // plain RGB values compare.
    auto at = [&](float dx, float dy) { return Pixel(int(point.x + dx), int(point.y + dy)) & 0xFFFFFF; };

    DrawAlone(customer);
    EXPECT_EQ(at(-15, 0), kMarkGreen) << "any pet: the question mark, alone in the bubble's middle";
    EXPECT_NE(at(-15, -15), kMarkGreen) << "not in the upper slot, which it shares only with an accessory";
    EXPECT_EQ(at(0, 7), kBubbleWhite) << "content: no red";
    customer.SetMood(0.0f);
    DrawAlone(customer);
    // Reddening keeps the red and takes away the green. White starts at 0xF0 in both, so a red
    // above 0xD0 with a green below 0x90 cannot be the untouched picture.
    EXPECT_GT(Red(at(0, 7)), 0xD0);
    EXPECT_LT(Green(at(0, 7)), 0x90) << "an unhappy customer's bubble is red";
    EXPECT_NE(at(-15, 0), kMarkGreen) << "and blinks";

    // The mood goes back above the blinking limit first, so the wish missing from the next picture
    // is the work of the denial and not of the blink.
    customer.SetMood(0.5f);
    customer.RejectOffer();
    DrawAlone(customer);
    EXPECT_EQ(at(0, 0), kDenialBlue);
    EXPECT_NE(at(-15, 0), kMarkGreen) << "the denial replaces the wish";
    // At half mood the red has not climbed past the middle, so red and green are still equal above
    // it.
    EXPECT_EQ(Red(at(0, -7)), Green(at(0, -7))) << "the upper half stays white";
    // The denial is counted down by Think, not by drawing or by world ticks, so thinking alone
    // brings the wish back.
    for (int i = 0; i < 50; ++i)
        customer.Think();
    DrawAlone(customer);
    EXPECT_EQ(at(-15, 0), kMarkGreen) << "after 50 thinks the wish is back";
}

TEST_F(CustomerTest, TheBubbleIsPartOfTheHitAreaWhileItWaits) {
    Solid("images/speech_bubble.png", 40, 40, kBubbleWhite);
    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed);
    customer.SetState(CustomerState::kWaiting);
    ThinkStill(customer);
    ASSERT_TRUE(customer.IsWaiting());
    const TRect rect = customer.GetBubbleRect();
    // The 40-pixel picture gives a rectangle of 20; one pixel is allowed for rounding to whole
    // coordinates.
    EXPECT_NEAR(rect.right - rect.left, 20, 1) << "drawn at half size";
    EXPECT_NEAR(rect.bottom - rect.top, 20, 1);
    // No animations were written for the dad, so he has no figure to hit here and a hit at this
    // corner can only come from the bubble.
    const TVec2 inside(float(rect.left + 2), float(rect.top + 2));
    EXPECT_TRUE(customer.HitTest(inside, mWorld->GetViewDrawParams(), 1));
    EXPECT_FALSE(customer.HitTest(inside + TVec2(300, 0), mWorld->GetViewDrawParams(), 1));
    customer.SetWaiting(false);
    EXPECT_FALSE(customer.HitTest(inside, mWorld->GetViewDrawParams(), 1)) << "no bubble, nothing to click there";
}

TEST_F(CustomerTest, TheWorldFindsACustomerByItsBubbleAndFigureAtEveryScroll) {
    // As a click finds him: a screen point through the world, at view 0 and at the pan limit.
    FRCustomer& customer = WaitingWithBubble(kBubbleWhite);
    const TRect bubble = customer.GetBubbleRect();
    TRect figure;
    customer.GetBounds(figure);
    ASSERT_GT(figure.right - figure.left, 0);
    for (float view : {0.0f, -224.0f}) {
        mWorld->mViewOffset = TVec2(view, 0.0f);
        const int v = int(view);
        // The points are given on the floor and the view offset is added to make the screen point
        // a click would have. The lookup has to take the same offset off again.
        auto found = [&](int floorX, int floorY) {
            return mWorld->FindActorAt(TPoint(floorX + v, floorY), DrawParams(), 1, -1);
        };
        EXPECT_EQ(found((bubble.left + bubble.right) / 2, (bubble.top + bubble.bottom) / 2), &customer)
            << "the bubble, view " << v;
        EXPECT_EQ(found((figure.left + figure.right) / 2, figure.bottom - 2), &customer) << "the figure, view " << v;
        EXPECT_EQ(found(figure.left - 30, figure.bottom - 2), nullptr) << "the bare floor left of him, view " << v;
        // The helper adds the offset once more, so this click lies twice the scroll away from him
        // on the screen. A lookup that removed the scroll twice would land on him and fail here.
        // At view 0 the point is his own figure, so the check is left out.
        if (v != 0) {
            EXPECT_EQ(found((figure.left + figure.right) / 2 + v, figure.bottom - 2), nullptr)
                << "as far left of him as the view is scrolled";
        }
        EXPECT_EQ(found(bubble.right + 30, bubble.top + 2), nullptr) << "right of the bubble, view " << v;
    }
}

// A customer's see-through pixels are not his: a click there finds the supply stack that shows
// through them, as a player aims, though customers are looked for before stacks.
TEST_F(CustomerTest, AClickOnACustomersSeeThroughPixelsFindsWhatShowsThere) {
    // The last argument makes the walk frames fully transparent. They keep their 20 by 40 size, so
    // he still has bounds to aim at but no pixel that counts as his.
    WriteDadAnims(8, 0, 0);
    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed);
    customer.UpdateWalk();
    TRect figure;
    customer.GetBounds(figure);
    ASSERT_GT(figure.right - figure.left, 0);
    const TVec2 middle(float(figure.left + figure.right) / 2, float(figure.top + figure.bottom) / 2);
    FRTool& stack = mWorld->mTools[kToolSlotFishFood];
    stack = FRTool(kSupplyFishFood, mWorld.get());
    mWorld->mProgress.Supply(kSupplyFishFood) = 1;
    stack.GetSprite()->SetImage(Solid("images/stack.png", 60, 60, 0x00FF00));
    // The third row of the matrix holds the position, so the stack is put right under the middle
    // of the figure, where the click goes.
    stack.GetSprite()->mParams.mTransform.m[2][0] = middle.x;
    stack.GetSprite()->mParams.mTransform.m[2][1] = middle.y;
    const TPoint at(int(middle.x), int(middle.y));
    EXPECT_EQ(mWorld->FindActorAt(at, DrawParams(), 1, -1), &stack);
    // This shows why the stack was found: the customer himself turns the point down, so the result
    // does not come from the order of the search.
    EXPECT_FALSE(customer.HitTest(middle, DrawParams(), 1));
}

// A customer waiting near the top of the screen keeps the whole bubble below the HUD's right board
// (drawn after the figures, it would cover the wish), in its picture and in its hit area; with the
// boards slid away the bubble stands where its anchor puts it.
TEST_F(CustomerTest, TheBubbleStaysBelowTheHudBoards) {
    Solid("images/speech_bubble.png", 40, 340, kBubbleWhite);  // tall: its top reaches y 95 at cell (0, 0)
    // At 182 pixels wide the board covers an 800-pixel screen from column 618 on, and at 107 high
    // it ends at row 107. The checks below use both numbers.
    Solid("gui/guiboard_right.png", 182, 107, 0x804020);
    mWorld->GetHud().Build(false);
    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kAny, PetColour::kAny, {0, 0});
    customer.SetState(CustomerState::kWaiting);
    ThinkStill(customer);
    customer.UpdateWalk();
    const TRect hidden = customer.GetBubbleRect();
    // These two checks make sure the bubble would overlap the board. Without that, the bubble
    // could stay where it is and the test would prove nothing.
    ASSERT_GT(hidden.right, 618) << "the bubble lies under the right board's columns";
    ASSERT_LT(hidden.top, 107) << "and would reach under it";

    mWorld->mTicks = 1;
    for (int i = 0; i < 20; ++i)
        mWorld->GetHud().Update(*mWorld);  // the boards slide in
    // The top moves from about 95 down to 107, and the left edge must not change: the bubble is
    // only pushed downwards.
    const TRect shown = customer.GetBubbleRect();
    EXPECT_EQ(shown.top, 107) << "the picture's top at the board's bottom";
    EXPECT_EQ(shown.left, hidden.left);
    // DrawAlone uses ASSERT_TRUE, which only returns from DrawAlone itself, so the wrapper is
    // needed to stop this test before it reads pixels that were never drawn.
    ASSERT_NO_FATAL_FAILURE(DrawAlone(customer));
    const int x = (shown.left + shown.right) / 2;
    EXPECT_EQ(Pixel(x, 108) & 0xFFFFFF, kBubbleWhite) << "the bubble starts just below the board";
    // Only the customer was drawn, not the board, so black here means that the bubble is absent
    // and not just covered.
    EXPECT_EQ(Pixel(x, 105) & 0xFFFFFF, 0u) << "nothing of it above";
}

// The bubble's tail ends on the waiting customer's head, its round part up and to the left, away
// from the customer queued behind him along the counter.
TEST_F(CustomerTest, TheBubblesTailEndsOnTheHeadItsRoundPartUpAndLeft) {
    FRCustomer& customer = WaitingWithBubble(kBubbleWhite);
    // The tail end includes the view offset. It is taken off because the hit test is called
    // without a view and the bubble rectangle is in floor coordinates too.
    const TVec2 tail = customer.BubbleTailEnd() - mWorld->GetViewOffset();
    EXPECT_TRUE(customer.HitsFigure(tail, DrawParams(), 1)) << "on the figure: " << tail.x << "," << tail.y;
    // Six pixels higher is already off the figure, so the tail touches its top few rows and not
    // the middle of the body.
    EXPECT_FALSE(customer.HitsFigure(tail - TVec2(0.0f, 6.0f), DrawParams(), 1)) << "at its top";
    const TRect bubble = customer.GetBubbleRect();
    EXPECT_LE(bubble.right, int(tail.x) + 2) << "the round part left of the tail";
    EXPECT_LE(bubble.bottom, int(tail.y) + 2) << "and above it";
}

// The bubbles are drawn over everything on the floor: a fitting drawn in front of the figures (the
// parrot counter's middle) does not hide a wish.
TEST_F(CustomerTest, TheBubbleIsDrawnOverTheFittingsInFront) {
    FRCustomer& customer = WaitingWithBubble(kBubbleWhite);
    const TRect bubble = customer.GetBubbleRect();
    const TVec2 middle(float(bubble.left + bubble.right) / 2, float(bubble.top + bubble.bottom) / 2);
    FRActor& counter = mWorld->mScenery[kSceneryMidParrotCounter];
    counter = FRActor(mWorld.get(), TString(), false);
    // The cover is 80 pixels square against a bubble of about 20, so it surrounds the bubble on
    // all sides.
    counter.GetSprite()->SetImage(Solid("images/counter_cover.png", 80, 80, 0x0000FF));
    counter.GetSprite()->mParams.mTransform.m[2][0] = middle.x;
    counter.GetSprite()->mParams.mTransform.m[2][1] = middle.y;
    mWorld->mTicks = 5;
    // The whole world is drawn here, not the customer alone, because the order in which it draws
    // fittings and bubbles is what is being tested.
    ASSERT_TRUE(DrawOverBlack([&] { mWorld->Draw(); }));
    const TVec2 view = mWorld->GetViewOffset();
    EXPECT_EQ(Pixel(int(middle.x + view.x), int(middle.y + view.y)) & 0xFFFFFF, kBubbleWhite);
    // Thirty pixels to the side is past the bubble's edge at about 10 but inside the cover's at
    // 40. Blue there proves that the cover was drawn, without which the white in the middle would
    // mean nothing.
    EXPECT_EQ(Pixel(int(middle.x + view.x) + 30, int(middle.y + view.y)) & 0xFFFFFF, 0x0000FFu) << "the counter around it";
}
