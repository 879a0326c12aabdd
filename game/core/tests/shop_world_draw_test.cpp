// The shop's frame on the headless display: which season pictures, which fittings and what of
// the door are drawn, checked at known pixels with plain coloured test pictures.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"
#include "game/core/tests/drawn_world.h"

namespace {

constexpr uint32_t kRed = 0xFFC81E1E, kGreen = 0xFF1EC81E, kBlue = 0xFF1E1EC8, kWhite = 0xFFF0F0F0, kGrey = 0xFF787878,
                   kYellow = 0xFFC8C81E;

class DrawTest : public DrawnWorldTest {
protected:
    // An opaque picture of one colour (ARGB), written into the test's assets.
    std::shared_ptr<TTexture> Solid(const std::string& name, int width, int height, uint32_t argb) {
        PngFixture f;
        f.width = width;
        f.height = height;
        f.colourType = 6;
        for (int i = 0; i < width * height; ++i)
            f.samples.insert(f.samples.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 255});
        WriteFile("assets/" + name, MakePng(f));
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        return TTexture::Get(name.c_str());
    }
    // Gives a fitting of the built world a picture standing on a place (the fittings' art is not
    // in the test's assets): its bottom edge centred there.
    void Dress(FRActor& fitting, const std::string& picture, float x, float y) {
        mWorld->GetAssets().AddAsset(TString(picture.c_str()), TTexture::Get(picture.c_str()));
        static_cast<FRActor&>(fitting) = FRActor(mWorld.get(), TString(picture.c_str()), false);
        fitting.CenterOnSprite();
        fitting.SetPosition(x, y);
    }
    // A challenge world of a season with the view scrolled to its right end, so the door shows.
    ShopWorld& World(Season season) {
        ShopWorld& w = Build(true);
        w.mChallengeSeason = season;
        w.mViewOffset = TVec2(-224.0f, 0.0f);
        return w;
    }
    // Screen pixel of a shop-world point under the view.
    uint32_t At(float x, float y) { return Pixel(int(x + mWorld->mViewOffset.x), int(y + mWorld->mViewOffset.y)); }
};

TEST_F(DrawTest, WinterSwitchesTheSceneAndTheDoorFrame) {
    struct Case {
        Season season;
        uint32_t scene, door;
    };
    const Case cases[] = {
        {Season::kSpring, kGreen, kRed},   // the spring scene, the multi-season door frame
        {Season::kFall, kYellow, kRed},    // fall keeps the multi-season frame
        {Season::kWinter, kBlue, kWhite},  // the winter scene and the winter door frame
    };
    for (const Case& c : cases) {
        ShopWorld& w = World(c.season);
        w.mScenes[Number(Season::kSpring)] = Solid("s0.png", 20, 20, kGreen);
        w.mScenes[Number(Season::kFall)] = Solid("s2.png", 20, 20, kYellow);
        w.mScenes[Number(Season::kWinter)] = Solid("s3.png", 20, 20, kBlue);
        w.mFrontScenes[Number(c.season)] = Solid("front.png", 20, 20, kGrey);
        w.mDoorFrames[0] = Solid("d0.png", 20, 20, kRed);
        w.mDoorFrames[1] = Solid("d1.png", 20, 20, kWhite);
        w.mTicks = 5;
        Frame();
        const int season = Number(c.season);
        EXPECT_EQ(At(w.mScenePosition.x + 1, w.mScenePosition.y + 1), c.scene) << "season " << season;
        EXPECT_EQ(At(w.mDoorFramePosition.x + 1, w.mDoorFramePosition.y + 1), c.door) << "season " << season;
        EXPECT_EQ(At(w.mFrontScenePosition.x + 1, w.mFrontScenePosition.y + 1), kGrey) << "season " << season;
    }
}

TEST_F(DrawTest, FallLeavesFallInFrontOfAndBehindTheWindowFrame) {
    CopyAsset("particles/ptcl_leaves.lua");
    CopyAsset("particles/leaf.png");
    struct Case {
        Season season;
        bool leaves;
    };
    for (const Case c : {Case{Season::kFall, true}, Case{Season::kSummer, false}}) {
        ShopWorld& w = World(c.season);
        w.mViewOffset = TVec2();
        // A window frame over the whole top of the shop: the first leaves fall behind it, the
        // second in front; each system is set over its own half of the screen.
        w.mSceneMasks[Number(c.season)] = Solid("mask.png", 1024, 512, kGrey);
        w.mLeafPositions[0] = TVec2(500.0f, 0.0f);
        w.mLeafPositions[1] = TVec2(100.0f, 0.0f);
        w.StartLeaves();
        for (int i = 0; i < 200; ++i)
            for (const std::shared_ptr<TLuaParticleSystem>& leaves : w.mLeaves)
                leaves->Update(20);
        w.mTicks = 5;
        Frame();
        int inFront = 0, behind = 0;
        // Left of the HUD's walk-out tokens.
        for (int y = 20; y < 280; ++y)
            for (int x = 0; x < 620; ++x) {
                const bool leaf = Pixel(x, y) != kGrey;
                (x < 300 ? inFront : behind) += leaf ? 1 : 0;
            }
        EXPECT_EQ(inFront > 0, c.leaves) << "season " << Number(c.season) << ": the second leaves over the frame";
        EXPECT_EQ(behind, 0) << "season " << Number(c.season) << ": the first leaves are behind the frame";
    }
}

TEST_F(DrawTest, TheUltraTankReplacesBothFishTanks) {
    for (bool ultra : {false, true}) {
        ShopWorld& w = World(Season::kSpring);
        Solid("tank.png", 20, 20, kGreen);
        Solid("exotic.png", 20, 20, kBlue);
        Solid("ultra.png", 20, 20, kRed);
        Dress(w.mCages[kCageSlotFishTank], "tank.png", 300, 300);
        Dress(w.mCages[kCageSlotExoticFishTank], "exotic.png", 400, 300);
        Dress(w.mCages[kCageSlotUltraFishTank], "ultra.png", 500, 300);
        w.SetUpgradeFlag(kUpgradeUltraFishTank, ultra, false);
        w.mTicks = 5;
        Frame();
        EXPECT_EQ(At(300, 295) == kGreen, !ultra) << "ultra " << ultra;
        EXPECT_EQ(At(400, 295) == kBlue, !ultra) << "ultra " << ultra;
        EXPECT_EQ(At(500, 295) == kRed, ultra) << "ultra " << ultra;
    }
}

TEST_F(DrawTest, NothingPastTheDoorBeforeTheFirstTick) {
    for (unsigned int ticks : {0u, 1u}) {
        ShopWorld& w = World(Season::kSpring);
        Solid("floor.png", 40, 40, kGrey);
        Solid("counter.png", 20, 20, kRed);
        w.mFloorTextures[0] = TTexture::Get("floor.png");
        Dress(w.mScenery[kSceneryBackCounter], "counter.png", 500, 300);
        Dress(w.mScenery[kSceneryCounter], "counter.png", 600, 400);  // an actor of the draw list
        w.mTicks = ticks;
        Frame();
        EXPECT_EQ(At(w.mFloorHalfPositions[0].x, w.mFloorHalfPositions[0].y), kGrey) << "the floor, tick " << ticks;
        EXPECT_EQ(At(500, 295) == kRed, ticks >= 1) << "the back counter, tick " << ticks;
        EXPECT_EQ(At(600, 395) == kRed, ticks >= 1) << "the draw list, tick " << ticks;
    }
}

TEST_F(DrawTest, ACageWantingCareOutOfViewRaisesABobbingFlashingArrowAtThatEdge) {
    ShopWorld& w = Build(false);
    FRPetCage& tank = w.mCages[kCageSlotFishTank];
    w.SetUpgradeFlag(kUpgradeFishTank, true, false);
    tank.GetSprite()->SetImage(Solid("tank.png", 100, 60, kGreen));
    tank.CenterOnSprite();
    w.mOverlays[FloorOverlay::kAlertLeft] = Solid("left.png", 16, 16, kRed);
    w.mOverlays[FloorOverlay::kAlertRight] = Solid("right.png", 16, 16, kBlue);

    // Scrolled so that the tank stands just beyond an edge (or one pixel inside it); cared for or not.
    enum Side { kLeft, kRight };
    auto needyAt = [&](Side side, int inside, bool dirty) {
        tank.SetPosition(side == kLeft ? 100.0f : 900.0f, 300.0f);
        tank.SetCleanliness(dirty ? 0.0f : 1.0f);
        const TRect b = tank.GetSprite()->GetBounds(DrawParams(), -1);
        const float view = side == kLeft ? float(inside - b.right) : float(800 - inside - b.left);
        w.mViewOffset = TVec2(view, 0.0f);
        return w.FindNeedyCagesOffscreen();
    };
    struct Case {
        Side side;
        int inside;
        bool dirty;
        int needy;
        const char* what;
    };
    const Case cases[] = {
        {kLeft, 0, true, kNeedyCageLeft, "right edge at the screen's left edge"},
        {kLeft, 1, true, 0, "one pixel still in view"},
        {kLeft, 0, false, 0, "fed and clean"},
        {kRight, 0, true, kNeedyCageRight, "left edge at the screen's right edge"},
        {kRight, 1, true, 0, "one pixel in view on the right"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(needyAt(c.side, c.inside, c.dirty), c.needy) << c.what;
    // A tank the ultra tank replaced is off the floor.
    needyAt(kLeft, 0, true);
    w.SetUpgradeFlag(kUpgradeUltraFishTank, true, false);
    w.mCages[kCageSlotUltraFishTank].SetCleanliness(1.0f);
    EXPECT_EQ(w.FindNeedyCagesOffscreen(), 0) << "a replaced tank";
    w.SetUpgradeFlag(kUpgradeUltraFishTank, false, false);

    // The arrows: bobbing toward the middle, flashing brighter on the blink, gone once cared for.
    w.mTicks = 5;
    needyAt(kLeft, 0, true);
    w.mBobPhase = 3.0f;
    w.mBlink = 0.0f;
    Frame();
    EXPECT_EQ(Pixel(49, 400), kRed) << "the left arrow at 40 + bob";
    EXPECT_NE(Pixel(32, 400), kRed);
    w.mBlink = 1.0f;
    Frame();
    EXPECT_EQ(Pixel(49, 400), 0xFFFF3C3Cu) << "drawn again additively with the blink as alpha";
    // What the frame draws after the arrows is blended normally again: the tutorial pointer laid
    // over the flashing arrow shows its own red.
    w.mPointerShown = true;
    w.mArrowPos = TVec2(49.0f - 25.0f - w.mBobPhase - w.mViewOffset.x, 400.0f);
    Frame();
    EXPECT_EQ(Pixel(49, 400), kRed) << "the pointer over the arrow, not added to it";
    w.mPointerShown = false;
    tank.SetCleanliness(1.0f);
    Frame();
    EXPECT_NE(Pixel(45, 400) & 0xFFFFFF, kRed & 0xFFFFFF) << "no arrow for a cared-for cage";

    needyAt(kRight, 0, true);
    w.mBlink = 0.0f;
    Frame();
    EXPECT_EQ(Pixel(750, 400), kBlue) << "the right arrow at 760 - bob";
    EXPECT_NE(Pixel(767, 400), kBlue);
}

TEST_F(DrawTest, TheTutorialPointerShowsACarriedLoosePetItsCage) {
    ShopWorld& w = Build(false);
    FRPetCage& pen = w.mCages[kCageSlotHamsterPen];  // the hamster pen
    w.SetUpgradeFlag(kUpgradeHamsterPen, true, false);
    pen.GetSprite()->SetImage(Solid("pen.png", 100, 60, kGreen));
    pen.CenterOnSprite();
    pen.SetPosition(200.0f, 300.0f);
    FRSalePet& hamster = *w.GetSalePet(PetSpecies::kHamster, PetColour::kRed);
    hamster.PutInCage(&pen, pen.AddPet(&hamster));
    const CellPos cell = pen.GetCell();
    w.mOverlays[FloorOverlay::kAlertLeft] = Solid("left.png", 16, 16, kRed);
    w.mOverlays[FloorOverlay::kAlertRight] = Solid("right.png", 16, 16, kBlue);
    w.mPointerShown = true;
    w.mArrowPos = TVec2(600.0f, 100.0f);  // where the arrow stood before
    w.mTicks = 5;
    // The arrow's tip rests inside the area where a drop puts the pet back: 8 px in from its
    // side, the arrow's middle 25 px past that.
    TRect drop;
    pen.GetBounds(drop);
    const TVec2 right(float(drop.right - 8), float(drop.top + drop.bottom) * 0.5f);
    // The first and the last of the four loose-pet slots.
    for (int slot : {0, 3}) {
        w.mEscapedPets[slot] = FREscapedPet(&w.mFloor, &hamster, slot, 1.0f, &w, cell.x, cell.y);
        w.mCurrentEscapee = slot;
        Frame();
        EXPECT_EQ(Pixel(int(right.x) + 25, int(right.y)), kRed)
            << "the left arrow beside the pen's right side, slot " << slot;
        EXPECT_NE(Pixel(575, 100), kBlue) << "not at the arrow's old place, slot " << slot;
        w.mEscapedPets[slot] = FREscapedPet();
    }
}

}  // namespace

// The committed shop art through the world's drawing: a story week-1 shop and a winter
// challenge shop with every upgrade owned, written whole (1024 x 600, two views joined) to
// build/previews for a look. Both show the floor and the door from the committed pictures.
TEST_F(DrawTest, CommittedShopPreviews) {
    CommittedAssets loaders;
    struct Case {
        const char* file;
        bool challenge;
    };
    for (const Case c : {Case{"shop_week1.png", false}, Case{"shop_winter_challenge.png", true}}) {
        ShopWorld& w = c.challenge ? Build(true) : StoryWeek(1);
        if (c.challenge) {
            w.mChallengeSeason = Season::kWinter;
            for (UpgradeId id : kUpgradeIds)
                w.SetUpgradeFlag(id, true, false);
            w.RebuildObstacles();
        }
        w.mTicks = 5;
        std::vector<uint32_t> argb(size_t(1024 * 600));
        for (float view : {0.0f, -224.0f}) {
            w.mViewOffset = TVec2(view, 0.0f);
            Frame();
            const int from = view == 0.0f ? 0 : 800;
            for (int y = 0; y < 600; ++y)
                for (int x = from; x < (view == 0.0f ? 800 : 1024); ++x)
                    argb[size_t(y * 1024 + x)] = Pixel(x + int(view), y);
        }
        auto at = [&](int x, int y) { return argb[size_t(y * 1024 + x)]; };
        auto opaque = [&](int x, int y) { return (at(x, y) & 0xFFFFFFu) != 0; };
        EXPECT_TRUE(opaque(256, 450)) << c.file << ": the floor";
        EXPECT_TRUE(opaque(961, 252)) << c.file << ": the door frame";
        EXPECT_TRUE(WritePreviewPng(c.file, 1024, 600, at));
    }
}

// The committed art of the fixed front counter covers the cells it blocks: no one seems to stand
// inside the counter or walk round an invisible one.
TEST_F(DrawTest, FixedCountersCoverTheirFootprintCells) {
    CommittedAssets loaders;
    ShopWorld& w = Build(false);
    struct Case {
        const char* name;
        FRActor& counter;
        int x0, y0, width, height;
        CellPos beyond;  // a cell whose centre lies below the picture's bottom edge at its place
    };
    const Case cases[] = {
        {"front counter", w.mScenery[kSceneryCounter], 3, 1, 4, 2, {-1, -1}},
        // Placed with its bottom edge at y 594, the counter cannot reach the centre of its front
        // cell (y 598): that corner of the picture is cut off at the edge.
        {"middle parrot counter", w.mScenery[kSceneryMidParrotCounter], 7, 12, 5, 2, {11, 13}},
    };
    const DrawParams view = w.GetViewDrawParams();
    for (const Case& c : cases) {
        ASSERT_TRUE(c.counter.GetTexture()) << c.name;
        for (int x = c.x0; x < c.x0 + c.width; ++x)
            for (int y = c.y0; y < c.y0 + c.height; ++y) {
                if (x == c.beyond.x && y == c.beyond.y) {
                    EXPECT_GT(w.mFloor.CellAt(x, y).mPoint.y, c.counter.GetY()) << c.name;
                } else if (FloorGrid::IsOnFloor(x, y) && w.mFloor.CellAt(x, y).mObstacle) {
                    EXPECT_TRUE(c.counter.HitTest(w.mFloor.CellAt(x, y).mPoint, view, 128))
                        << c.name << ": cell " << x << "," << y;
                }
            }
    }
}

namespace {

// Before the store pet moves in (week 10) the doghouse stands in the shop as the floor's fixture,
// still and empty: its resting picture shows the dark doorway where the awake pet's back shows in
// the stirring frames.
TEST_F(DrawTest, TheDoghouseStandsEmptyBeforeTheStorePetComes) {
    CommittedAssets loaders;
    ShopWorld& w = StoryWeek(1);
    Ticks(300);
    FRActor& doghouse = w.mScenery[kSceneryDoghouse];
    EXPECT_TRUE(doghouse.IsEnabled());
    ASSERT_TRUE(w.mDoghouseImages[0] && w.mDoghouseImages[1]);
    EXPECT_EQ(doghouse.GetTexture(), w.mDoghouseImages[0]) << "it does not stir before week 10";

    // The doorway's middle, low down: dark inside the empty house, the pet's light back when awake.
    auto brightness = [](const std::shared_ptr<TTexture>& picture) {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!picture->Lock(&pixels, &pitch))
            return -1;
        const uint32_t argb = pixels[81 * pitch + 31];
        picture->Unlock();
        return int((argb >> 16) & 0xFF) + int((argb >> 8) & 0xFF) + int(argb & 0xFF);
    };
    EXPECT_LT(brightness(w.mDoghouseImages[0]), 150);
    EXPECT_GT(brightness(w.mDoghouseImages[1]), 300);
}

}  // namespace
