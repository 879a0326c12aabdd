// Floor actors: images and auras, placement and depth, footprints stamped into the floor,
// blinking and sparkle counters, hit tests under the view, and the draw order.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/particle_system_pool.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "game/actors/actor_sparkles.h"
#include "testing/new_counter.h"
#include "game/actors/tests/world_fixture.h"

// Builds on the world of WorldTest; the tests get their actors from Fitting and compare them with
// numbers worked out from its 40 x 30 picture, 20 to either side of the centre and 15 above and
// below.
class ActorTest : public WorldTest {
protected:
    // A fitting with a 40 x 30 picture whose left half is clear.
    FRActor Fitting(const char* name) {
        // The picture is registered under the bare name, because that is the name the actor looks
        // up; the ".png" belongs to the picture's file.
        mWorld->mAssets.AddAsset(name, Picture(std::string(name) + ".png", 40, 30, true));
        return FRActor(mWorld.get(), name, false);
    }
};

// The same body is registered with and without its extension, so both spellings find it, while the
// aura has one name: "cages/cage.png" is cut to "cages/cage" and "aura" is added, giving
// "cages/cageaura".
TEST_F(ActorTest, ImagesAndAurasComeFromTheWorldsAssets) {
    const std::shared_ptr<TTexture> body = Picture("cages/cage.png", 8, 8, false);
    const std::shared_ptr<TTexture> aura = Picture("cages/cageaura.png", 8, 8, false);
    mWorld->mAssets.AddAsset("cages/cage.png", body);
    mWorld->mAssets.AddAsset("cages/cage", body);
    mWorld->mAssets.AddAsset("cages/cageaura", aura);
    struct Case {
        const char* image;
        bool aura;
        bool hasBody;
        bool hasAura;
    };
    const Case cases[] = {
        {"cages/cage.png", true, true, true},  // the aura name stops at the first "."
        {"cages/cage", true, true, true},      // without "." the whole name takes "aura"
        {"cages/cage", false, true, false},
        {"", true, false, false},  // no image: no aura either
    };
    for (const Case& c : cases) {
        // Even the rows that expect no aura picture read through GetAura, so an actor made with a
        // world must hold an aura object in each case; what may be missing is its texture.
        FRActor actor(mWorld.get(), c.image, c.aura);
        EXPECT_EQ(actor.GetTexture() == body, c.hasBody) << c.image;
        EXPECT_EQ(actor.GetAura()->GetTexture() == aura, c.hasAura) << c.image;
        EXPECT_FALSE(actor.GetAura()->IsVisible()) << "the aura starts hidden";
        EXPECT_EQ(actor.GetKind(), ActorKind::Actor);
    }
    FRActor empty;
    EXPECT_EQ(empty.GetWorld(), nullptr);
    EXPECT_EQ(empty.GetKind(), ActorKind::None);
    empty.SetPosition(3, 4);  // a default actor has nothing to move and does not fail
    EXPECT_FLOAT_EQ(empty.GetX(), 0.0f);
}

// SetPosition puts the sprite at the given point less the offset, and GetPosition takes the offset
// off once more. With no offset yet, 200 is read back as 200; after CenterOnSprite the two differ.
TEST_F(ActorTest, PositionsAreSpritePositionsLessTheDrawOffset) {
    FRActor actor = Fitting("fittings/box");
    actor.SetPosition(100, 200);
    EXPECT_FLOAT_EQ(actor.GetPosition().y, 200.0f);
    actor.CenterOnSprite();  // offset (0, 15): half the picture's height
    EXPECT_FLOAT_EQ(actor.GetOffset().y, 15.0f);
    EXPECT_FLOAT_EQ(actor.GetPosition().y, 185.0f);
    // With the offset of 15 the sprite goes to 200 - 15 = 185, and GetY gives 185 - 15 = 170. A
    // position read back must therefore not be fed to SetPosition as if it were the one set.
    actor.SetPosition(100, 200);
    EXPECT_FLOAT_EQ(actor.GetSprite()->mParams.mTransform.m[2][1], 185.0f);
    EXPECT_FLOAT_EQ(actor.GetY(), 170.0f);

    // An actor keeps two cells, the one it is used from and the one its footprint starts at. Each
    // setter is followed by a look at its own cell, and the second also by a look at the other.
    actor.SetPlacement(50, 60, 4, 5);
    EXPECT_EQ(actor.GetCell(), (CellPos{4, 5}));
    actor.SetFootprintPlacement(50, 60, 7, 8);
    EXPECT_EQ(actor.GetFootprintCell(), (CellPos{7, 8}));
    EXPECT_EQ(actor.GetCell(), (CellPos{4, 5})) << "the layout form leaves the use cell";

    actor.SetDimmed(true);
    EXPECT_FLOAT_EQ(actor.GetSprite()->mParams.mAlpha, 0.25f);
    actor.SetDimmed(false);
    EXPECT_EQ(actor.GetSprite()->mParams.mAlpha, 1.0f);
}

TEST_F(ActorTest, DepthIsTheMeanOfTheFootprintCornersOnTheFloor) {
    const FloorGrid& grid = mWorld->mFloor;
    struct Case {
        const char* what;
        CellPos cell;
        int ex, ey;
        float depth;
    };
    // The far corner is the origin plus the size less one: {2, 3} with size 3 x 2 reaches (4, 4).
    // For {17, 5} with width 4 the right corners fall on x = 20 and are left out, and as the
    // height is 1 the two left ones are the same cell, so the mean is that cell's y.
    const Case cases[] = {
        {"one cell", {4, 4}, 1, 1, grid.CellAt(4, 4).mPoint.y},
        {"all four corners",
         {2, 3},
         3,
         2,
         (grid.CellAt(2, 3).mPoint.y + grid.CellAt(4, 3).mPoint.y + grid.CellAt(2, 4).mPoint.y +
          grid.CellAt(4, 4).mPoint.y) /
             4},
        {"two corners off the floor", {17, 5}, 4, 1, (grid.CellAt(17, 5).mPoint.y + grid.CellAt(17, 5).mPoint.y) / 2},
        {"back-row corners count", {4, -1}, 1, 2, (grid.CellAt(4, -1).mPoint.y + grid.CellAt(4, 0).mPoint.y) / 2},
    };
    for (const Case& c : cases) {
        FRActor actor = Fitting("fittings/box");
        // RefreshDepth comes last so that it works from both the size and the origin of this row.
        actor.SetFootprintSize(c.ex, c.ey);
        actor.SetFootprintOrigin(c.cell.x, c.cell.y);
        actor.RefreshDepth();
        EXPECT_NEAR(actor.GetDepth(), c.depth, 0.001f) << c.what;
    }
    // With every corner off the floor the walker's rule keeps the depth a number.
    FRActor lost = Fitting("fittings/box");
    // The centred sprite stands at 300 - 15 = 285, and the depth expected is 300, so the fallback
    // adds the offset back to the sprite's y.
    lost.CenterOnSprite();
    lost.SetPosition(10, 300);
    lost.SetFootprintOrigin(30, 30);
    lost.RefreshDepth();
    EXPECT_FLOAT_EQ(lost.GetDepth(), 300.0f);
}

TEST_F(ActorTest, FittingsStampTheirFootprintsAndTheCellsBehindThem) {
    FloorGrid& grid = mWorld->mFloor;
    // Starting from an empty obstacle list, the obstacles found below are those the fittings
    // stamped.
    SetObstacles({});
    struct Case {
        CellPos cell;
        int ex, ey, behind;
    };
    // A depth behind of n marks the n cells up the diagonal from each footprint cell. The fitting
    // at {14, 8} with depth 2 marks (13, 7) and (12, 6) from its first cell; the one at {6, 10},
    // two cells high with depth 1, marks (5, 9) and (5, 10).
    const Case cases[] = {{{10, 3}, 2, 1, 0}, {{6, 10}, 1, 2, 1}, {{14, 8}, 2, 2, 2}};
    std::vector<FRActor> fittings;
    for (const Case& c : cases) {
        fittings.push_back(Fitting("fittings/box"));
        fittings.back().SetFootprintPlacement(0, 0, c.cell.x, c.cell.y);
        fittings.back().SetFootprintSize(c.ex, c.ey);
        fittings.back().StampFootprint(grid, c.behind);
    }
    fittings[2].SetFootprintCell(1, 1, false);  // does not change what is stamped already
    const CellPos obstacles[] = {{10, 3}, {11, 3}, {6, 10}, {6, 11}, {14, 8}, {15, 8}, {14, 9}, {15, 9}};
    for (const CellPos& c : obstacles)
        EXPECT_TRUE(grid.CellAt(c.x, c.y).mObstacle) << c.x << "," << c.y;
    const CellPos behind[] = {{5, 9}, {5, 10}, {13, 7}, {12, 6}, {14, 7}, {13, 8}, {12, 7}};
    for (const CellPos& c : behind)
        EXPECT_TRUE(grid.CellAt(c.x, c.y).mFixedD) << c.x << "," << c.y;
    // (9, 2) is the cell that a depth of 1 would have marked from (10, 3).
    EXPECT_FALSE(grid.CellAt(9, 2).mFixedD) << "behind depth 0 marks nothing behind";

    // Escaped pets stay out from behind, visitors walk there but around the fittings.
    EXPECT_TRUE(grid.CellAt(13, 7).IsBlocked(kLayerEscapee));
    EXPECT_FALSE(grid.CellAt(13, 7).IsBlocked(kLayerVisitor));
    // The straight diagonal from (13, 10) to (16, 7) runs through (14, 9) and (15, 8), both
    // stamped as obstacles, so the path has to bend around the fitting.
    FRCustomer visitor(&grid, mWorld.get(), 2.0f, 13, 10);
    visitor.WalkTo(16, 7, false);
    for (const Waypoint& w : visitor.GetPath())
        EXPECT_FALSE(grid.CellAt(w.mX, w.mY).mObstacle) << w.mX << "," << w.mY;
    // An empty path would pass the loop above without a single check, and back() below needs an
    // element.
    ASSERT_FALSE(visitor.GetPath().empty());
    EXPECT_EQ(visitor.GetPath().back().mX, 16);

    // A footprint that starts off the grid is not stamped at all.
    FRActor outside = Fitting("fittings/box");
    outside.SetFootprintPlacement(0, 0, 20, 3);
    outside.SetFootprintSize(1, 1);
    // The marks of the earlier fittings are cleared first, so a mark at (18, 1) could come from
    // this stamp alone: it is two steps up the diagonal from (20, 3).
    grid.ClearMarks();
    outside.StampFootprint(grid, 2);
    EXPECT_FALSE(grid.CellAt(18, 1).mFixedD);
}

TEST_F(ActorTest, BlinkingFadesInTwiceAfterTheSparklesStart) {
    struct Case {
        int counter;
        float alpha;
    };
    // From 60 down to 31 the values follow (51 - counter) / 20, and from 30 down to 1 they follow
    // (21 - counter) / 20. Each fade thus starts with nine ticks below zero: 52 gives -1/20, 51
    // gives 0 and 31 gives 1.
    const Case cases[] = {{60, -9 / 20.0f}, {52, -1 / 20.0f}, {51, 0}, {50, 1 / 20.0f}, {31, 1.0f},
                          {30, -9 / 20.0f}, {22, -1 / 20.0f}, {21, 0}, {20, 1 / 20.0f}, {1, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FRActor::BlinkAlpha(c.counter), c.alpha) << c.counter;

    FRActor actor = Fitting("fittings/box");
    actor.StartSparkles();
    EXPECT_TRUE(actor.IsBlinking() && actor.IsSparkling());
    EXPECT_EQ(actor.GetSparkles()->GetScriptName(), TString("particles/ptcl_sparkles.lua"));
    EXPECT_TRUE(actor.GetSparkles()->IsActive());
    // The blink counter starts at 60, so 50 updates leave 10, while the emission has just used up
    // its 50 ticks. The two run independently: the blinking ends at tick 60, the sparkles at tick
    // 110.
    for (int i = 0; i < 50; ++i)
        actor.Update();
    EXPECT_GT(actor.GetSparkles()->GetLiveCount(), 0) << "the sparkles are out";
    EXPECT_FALSE(actor.GetSparkles()->IsActive()) << "emission stops after 50 ticks";
    EXPECT_TRUE(actor.IsSparkling()) << "the particles fade for 60 more";
    EXPECT_EQ(actor.GetBlinkCounter(), 10);
    // Stops one tick short of the end, so that the single update after it shows the exact tick at
    // which the particles are dropped.
    for (int i = 0; i < 59; ++i)
        actor.Update();
    EXPECT_TRUE(actor.IsSparkling());
    actor.Update();
    EXPECT_FALSE(actor.IsSparkling());
    EXPECT_EQ(actor.GetSparkles()->GetLiveCount(), 0) << "and gone once the fade is over";
    EXPECT_FALSE(actor.IsBlinking());
    EXPECT_EQ(actor.GetSprite()->mParams.mAlpha, 1.0f);

    // A finished effect can be started again, and StopSparkles ends blinking and emission at once,
    // without any update.
    actor.StartSparkles();
    actor.StopSparkles();
    EXPECT_FALSE(actor.IsBlinking());
    EXPECT_FALSE(actor.GetSparkles()->IsActive());
}

// Effects of a script the world's pool holds are taken, not loaded: starting the sparkles again
// or a new actor coming reads no script while an idle system waits.
TEST_F(ActorTest, SparklesReuseTheWorldsLoadedSystems) {
    const char* script = "particles/ptcl_sparkles.lua";
    const auto pool = std::make_shared<TParticleSystemPool>();
    // Held by pointer so that the test can destroy it at a chosen moment and see its system return
    // to the pool.
    auto first = std::make_unique<ActorSparkles>(pool);
    ASSERT_TRUE(first->Load(script));
    EXPECT_EQ(pool->GetLoadCount(), 1);
    // A loaded system does not emit until its script's switch is set; the updates then produce
    // particles, so that the second Load has something to clear.
    first->Run("kActive = 1;");
    for (int i = 0; i < 10; ++i)
        first->Update(20);
    ASSERT_GT(first->GetLiveCount(), 0);
    // Kept to compare identity: the address shows whether a later Load got this very system or
    // another one.
    const TLuaParticleSystem* system = first->GetSystem();
    ASSERT_TRUE(first->Load(script));
    EXPECT_EQ(first->GetSystem(), system) << "its own system, started over";
    EXPECT_EQ(first->GetLiveCount(), 0);
    EXPECT_FALSE(first->IsActive());
    EXPECT_EQ(pool->GetLoadCount(), 1);

    ActorSparkles second(pool);
    // The first effect still holds the one loaded system, so the pool must read the script a
    // second time; the count stays at 2 when the third effect takes over the returned system.
    ASSERT_TRUE(second.Load(script));
    EXPECT_EQ(pool->GetLoadCount(), 2) << "the only system is in use";
    first.reset();
    EXPECT_EQ(pool->GetIdleCount(script), 1) << "given back when dropped";
    ActorSparkles third(pool);
    ASSERT_TRUE(third.Load(script));
    EXPECT_EQ(third.GetSystem(), system);
    EXPECT_EQ(pool->GetLoadCount(), 2);

    // Text that is no switch changes what a fresh load would not have: not given back.
    third.Run("kColour = 2;");
    // Loading another script makes the effect let go of its system. As the system was changed by
    // the text above, the idle count stays 0 instead of rising to 1.
    third.Load("particles/ptcl_missing.lua");
    EXPECT_EQ(pool->GetIdleCount(script), 0);
    EXPECT_EQ(third.GetLiveCount(), 0);

    // The world's actors take theirs from its pool: an actor gone leaves its system to the next.
    { const FRActor gone = Fitting("fittings/box"); }
    // Counted after the first actor is gone and its system is idle, so an unchanged count means
    // that the new actor took that one.
    const int loads = mWorld->GetParticlePool()->GetLoadCount();
    FRActor actor = Fitting("fittings/box");
    actor.StartSparkles();
    EXPECT_EQ(mWorld->GetParticlePool()->GetLoadCount(), loads);
}

TEST_F(ActorTest, HitTestsReadTheTexelsUnderTheView) {
    FRActor actor = Fitting("fittings/box");  // 40 x 30, left half clear, drawn centred
    actor.SetPosition(100, 100);
    // The view moves the picture's centre from 100 to 70, so it covers x from 50 to 90 and y from
    // 85 to 115, and its opaque half starts at 70. That is why 75 hits, 65 and 91 miss, and y = 84
    // is just too high.
    mWorld->mViewOffset = TVec2(-30, 0);
    const DrawParams view = mWorld->GetViewDrawParams();
    struct Case {
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {75, 100, true},    // right half, shifted by the view
        {65, 100, false},   // left half: clear texels
        {105, 100, false},  // where it would stand without the view
        {91, 100, false},   // beyond the right edge under the view
        {75, 84, false},    // above the picture
    };
    for (const Case& c : cases)
        EXPECT_EQ(actor.HitTest(TVec2(c.x, c.y), view, 128), c.hit) << c.x << "," << c.y;
    // Every mouse move makes such tests: once the shared target exists they allocate nothing.
    const long long before = NewCallCount();
    // The loop above has already run the same tests, so anything made on first use exists before
    // the counting starts.
    for (const Case& c : cases)
        actor.HitTest(TVec2(c.x, c.y), view, 128);
    EXPECT_EQ(NewCallCount() - before, 0);
    TVec2 screen;
    // The screen position includes the view, 100 - 30 = 70. The anchor below does not: right edge
    // and top are 100 + 20 = 120 and 100 - 15 = 85.
    actor.GetScreenPosition(screen, 0, 0);
    EXPECT_FLOAT_EQ(screen.x, 70.0f);
    TVec2 anchor;
    actor.ComputeAnchor(anchor, 2, 0);
    EXPECT_FLOAT_EQ(anchor.x, 120.0f);
    EXPECT_FLOAT_EQ(anchor.y, 85.0f);
}

TEST_F(ActorTest, DrawingGoesThroughTheView) {
    FRActor actor = Fitting("fittings/box");
    actor.SetPosition(200, 150);
    mWorld->mViewOffset = TVec2(-100, 0);
    ASSERT_TRUE(Facade().BeginDraw(false));
    // On a black background any colour in a pixel must come from the actor; the mask drops the top
    // byte, which holds no colour.
    Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    ASSERT_TRUE(Facade().Begin2d());
    actor.Draw();
    Facade().End2d();
    // With its centre moved to x = 100 the picture is opaque from 100 to 120 and clear from 80 to
    // 100. Unmoved, the opaque half would have covered 210.
    EXPECT_NE(Pixel(110, 150) & 0xFFFFFF, 0u) << "the opaque half lands 100 pixels to the left";
    EXPECT_EQ(Pixel(210, 150) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(90, 150) & 0xFFFFFF, 0u) << "the clear half shows the background";
}

TEST_F(ActorTest, TheDrawListSortsByDepthThenXAndKeepsTies) {
    std::vector<FRActor> actors;
    struct Case {
        float depth, x;
    };
    const Case cases[] = {{300, 50}, {200, 80}, {200, 20}, {300, 50}, {100, 500}};
    // All actors are in the vector before the next loop takes their addresses; a push_back after
    // that could move them and leave the draw list with dangling pointers.
    for (const Case& c : cases) {
        actors.push_back(Fitting("fittings/box"));
        actors.back().SetPosition(c.x, 0);
        actors.back().SetFootprintOrigin(40, 40);  // off the floor: depth is the sprite's y
    }
    for (size_t i = 0; i < actors.size(); ++i) {
        actors[i].SetPosition(cases[i].x, cases[i].depth);
        actors[i].RefreshDepth();
        mWorld->AddToDrawList(&actors[i]);
    }
    mWorld->AddToDrawList(nullptr);
    EXPECT_EQ(mWorld->mDrawList.size(), actors.size()) << "the draw list never holds null";
    mWorld->SortDrawList();
    // Depth 100 comes first, then the two at 200 by x, 20 before 80. The two at (300, 50) are
    // equal and keep the order in which they were added, 0 before 3.
    const FRActor* expected[] = {&actors[4], &actors[2], &actors[1], &actors[0], &actors[3]};
    for (size_t i = 0; i < actors.size(); ++i)
        EXPECT_EQ(mWorld->mDrawList[i], expected[i]) << i;
    // Sorting needs an order in which equal items are not before each other; a null on either side
    // also answers false, so the comparison does not read through it.
    EXPECT_FALSE(ActorDrawOrder(&actors[0], &actors[3]));
    EXPECT_FALSE(ActorDrawOrder(&actors[3], &actors[0])) << "equal keys are unordered both ways";
    EXPECT_FALSE(ActorDrawOrder(nullptr, &actors[0]));
    EXPECT_FALSE(ActorDrawOrder(&actors[0], nullptr));
}

TEST_F(ActorTest, TheHighlightAddsAGreyThatPulsesWithTheTicks) {
    FRActor actor = Fitting("fittings/box");  // colour (200, 120, 40) on its right half
    actor.SetPosition(200, 150);
    struct Case {
        unsigned ticks;
        float grey;
    };
    // The grey is lowest at tick 0 and full at 40 and again at 120, 80 ticks later. Ticks 20 and
    // 60 lie halfway, (0.25 + 1) / 2 = 0.625.
    const Case cases[] = {{0, 0.25f}, {40, 1.0f}, {120, 1.0f}, {60, 0.625f}, {20, 0.625f}};
    for (const Case& c : cases) {
        mWorld->mTicks = c.ticks;
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        ASSERT_TRUE(Facade().Begin2d());
        actor.DrawHighlighted();
        Facade().End2d();
        const uint32_t pixel = Pixel(210, 150);
        Facade().EndDraw(false);
        // Over black the added light is the texel's colour times the grey: at tick 20 red is 200 *
        // 0.625 = 125 and green 120 * 0.625 = 75. The margin of 2 allows for rounding.
        EXPECT_NEAR(double((pixel >> 16) & 0xFF), 200 * c.grey, 2.0) << "tick " << c.ticks;
        EXPECT_NEAR(double((pixel >> 8) & 0xFF), 120 * c.grey, 2.0) << "tick " << c.ticks;
        // The grey is put on the sprite's own colour for the drawing, so one left behind would
        // tint later draws.
        EXPECT_EQ(actor.GetSprite()->mParams.mColor.r, 1.0f) << "the sprite's colour is restored";
    }
}
