// The floor stations and the visitors in the real game with the committed data: a challenge day
// of the hard level (the hedgehog, so the gravel station is owned) in a play window inside the
// engine, driven by ticks and the window's own mouse handlers. A man who wants a green fish in a
// round bowl with green gravel is served one made at the stations; a loose pet's mess is mopped,
// the cleanbot clears another, the store pet drives the rival out, the celebrity tips once and a
// passer-by crosses the window. Frames at set points go to build/previews for a look.
#include "engine/core/application.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture.h"
#include "game/core/shop_world.h"
#include "game/core/startup/tests/headless_game_test.h"
#include "game/core/tests/preview_png.h"
#include "game/screens/game_context.h"
#include "game/screens/play_window.h"
#include "platform/display/surface.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr PetColour kGreen = PetColour::kGreen;
constexpr PetSpecies kHedgehog = PetSpecies::kHedgehog;
constexpr StorePetKind kHard = StorePetKind::kHedgehog;

uint32_t gNow = 1000;
uint32_t Now() { return gNow; }

class FloorVisitorsPlayTest : public HeadlessGameTest {
protected:
    FloorVisitorsPlayTest() : HeadlessGameTest("floorvisitors") {}
    void SetUp() override {
        HeadlessGameTest::SetUp();
        SetApplicationTimeSource(&Now);
    }
    void TearDown() override {
        SetApplicationTimeSource(nullptr);
        HeadlessGameTest::TearDown();
    }

    static void Ticks(TGame& game, int count) {
        for (int i = 0; i < count; ++i) {
            gNow += 20;
            game.OnTick();
        }
    }
    // The hard challenge level's first day, world seed 1: the adoption screen's hard panel chose
    // the hedgehog, and with it the gravel station. Only the visitors a test brings come: no
    // customers or visitors of the day's own.
    static std::unique_ptr<TGame> OpenHardChallengeDay() {
        GameContext::Get()->SetGameMode(GameMode::kChallengeHard);
        SetGlobalSetting(kSettingWorldSeed, "1");
        std::unique_ptr<TGame> game(static_cast<TGame*>(TGame::Create()));
        game->Init(nullptr);
        ShopWorld& w = game->GetWorld();
        game->PrepareNextWeek();
        w.ChooseStorePet(kHard);
        Ticks(*game, 5);
        if (w.IsTutorialRunning())
            game->SkipTutorial();
        w.mSpawnTimer = 1e9f;
        w.mRandomEventTimer = 1e9f;
        return game;
    }
    static bool TickUntil(TGame& game, int most, const std::function<bool()>& condition) {
        for (int i = 0; i < most && !condition(); ++i) {
            gNow += 20;
            game.OnTick();
        }
        return condition();
    }
    static TPoint Screen(ShopWorld& world, const TVec2& floor) {
        const TVec2 view = world.GetViewOffset();
        return TPoint(int(floor.x + view.x), int(floor.y + view.y));
    }
    static TPoint ScreenPoint(ShopWorld& world, FRActor& actor) {
        const auto& transform = actor.GetSprite()->mParams.mTransform;
        return Screen(world, TVec2(transform.m[2][0], transform.m[2][1]));
    }
    // A point over the actor's picture where the mouse finds the wanted actor.
    static std::optional<TPoint> PointOver(ShopWorld& world, FRActor& actor, FRActor* wanted = nullptr) {
        const TRect bounds = actor.GetSprite()->GetBounds(DrawParams(), -1);
        const TVec2 view = world.GetViewOffset();
        for (int y = bounds.bottom - 1; y > bounds.top; y -= 3)
            for (int x = bounds.left + 1; x < bounds.right; x += 3) {
                const TPoint point(x + int(view.x), y + int(view.y));
                if (world.FindActorAt(point, DrawParams(), 1, -1) == (wanted ? wanted : &actor))
                    return point;
            }
        return std::nullopt;
    }
    // A screen point in a station's hotspot where the mouse finds the station itself and that
    // hotspot (a fish swimming in a tank behind it may cover part of the spot, and an earlier spot
    // overlapping it, or a shelf bowl drawn in front, takes the shared pixels).
    template <typename Station>
    static TPoint Spot(ShopWorld& world, Station& station, const char* name) {
        const StationHotspots& spots = station.GetHotspots();
        const int index = spots.IndexOf(TString(name));
        EXPECT_GE(index, 0) << name;
        if (index < 0)
            return TPoint(0, 0);
        const TRect& r = spots.GetRect(index);
        const TVec2 centre = spots.GetCentre(index);
        for (int y = r.top + 1; y < r.bottom; y += 2)
            for (int x = r.left + 1; x < r.right; x += 2) {
                const TPoint point = Screen(world, TVec2(float(x), float(y)));
                if (world.FindActorAt(point, DrawParams(), 1, -1) == &station &&
                    station.GetHotspotAt(TVec2(float(x), float(y))) == TString(name))
                    return point;
            }
        ADD_FAILURE() << "the mouse finds the station nowhere in its spot " << name;
        return Screen(world, centre);
    }
    static void Move(TGame& game, const TPoint& point) { game.OnMouseMove(&point); }
    static void Click(TGame& game, const TPoint& point) {
        Move(game, point);
        game.OnMouseDown(&point);
        game.OnMouseUp(&point);
    }

    // The frame as the window draws it, 800 x 600, 0xAARRGGBB.
    static std::vector<uint32_t> Frame(TGame& game) {
        TRenderFacade& facade = *TRenderFacade::Get();
        std::vector<uint32_t> argb(size_t(800 * 600));
        if (!facade.BeginDraw(false))
            return {};
        facade.FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        game.Draw();
        ReadSurface(facade, argb);
        facade.EndDraw(true);
        return argb;
    }
    // A picture drawn alone, centred on a screen point, over a grey of the given level.
    static std::vector<uint32_t> DrawnAlone(TTexture& image, const TVec2& at, float level) {
        TRenderFacade& facade = *TRenderFacade::Get();
        std::vector<uint32_t> argb(size_t(800 * 600));
        if (!facade.BeginDraw(false))
            return {};
        facade.FillRect(TRect(0, 0, 800, 600), TVec4(level, level, level, 1));
        if (facade.Begin2d()) {
            image.DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
            facade.End2d();
        }
        ReadSurface(facade, argb);
        facade.EndDraw(true);
        return argb;
    }
    // Read before the frame is presented: presenting swaps the drawing surface.
    static void ReadSurface(TRenderFacade& facade, std::vector<uint32_t>& argb) {
        const auto& surface = facade.GetRenderer()->GetDrawingSurface();
        if (!surface)
            argb.clear();
        for (int y = 0; surface && y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                argb[size_t(y * 800 + x)] = surface->ReadArgb(x, y);
    }

    // The frame as the window draws it, written to build/previews.
    static void Capture(TGame& game, const std::string& file) {
        const std::vector<uint32_t> argb = Frame(game);
        ASSERT_FALSE(argb.empty());
        EXPECT_TRUE(WritePreviewPng(file, 800, 600, [&](int x, int y) { return argb[size_t(y * 800 + x)]; }));
    }
};

// The bowl dispenser's shelf as the player sees it: the small cage behind, the round bowl before
// it and the square bowl before both. A grid of clicks (a press and a release through the game's
// window handlers) over the round and the square bowl as drawn: wherever a bowl's picture is
// drawn in front, the click takes that bowl; where no bowl's picture is drawn, it takes none. A
// picture's ink is read from the screen: the picture drawn alone where the shelf draws it (centred
// on its hotspot), over black and over white. The results are drawn over the frame in
// build/previews/floor_bowl_shelf_clicks.png.
TEST_F(FloorVisitorsPlayTest, AClickTakesTheShelfBowlDrawnInFront) {
    ASSERT_EQ(
        RunEngine([](TApplication* application) {
            TGameSession session(application);
            const std::unique_ptr<TGame> owner = OpenHardChallengeDay();
            TGame& game = *owner;
            ShopWorld& w = game.GetWorld();
            Ticks(game, 2);
            FRBowlDispenser& dispenser = w.mBowlDispenser;
            ASSERT_TRUE(dispenser.IsEnabled());

            // Back to front, as the shelf draws them.
            struct Bowl {
                const char* picture;
                const char* spot;
                BowlType type;
                std::vector<int> alpha;  // on the screen, 800 x 600
            };
            Bowl shelf[] = {{"fishbowls/smallcage.png", "cage", BowlType::kSmallCage, {}},
                            {"fishbowls/bowl_round.png", "circle", BowlType::kRound, {}},
                            {"fishbowls/bowl_square.png", "square", BowlType::kSquare, {}}};
            TRect grid(800, 600, 0, 0);  // around the round and the square bowl's ink
            for (Bowl& bowl : shelf) {
                const std::shared_ptr<TTexture> image = w.GetAssets().GetTexture(TString(bowl.picture));
                ASSERT_NE(image, nullptr) << bowl.picture;
                TVec2 at;
                dispenser.GetAnchorPoint(at, 1, TString(bowl.spot));
                at += w.GetViewOffset();
                const std::vector<uint32_t> black = DrawnAlone(*image, at, 0.0f), white = DrawnAlone(*image, at, 1.0f);
                ASSERT_FALSE(black.empty());
                ASSERT_EQ(black.size(), white.size());
                bowl.alpha.resize(black.size());
                for (size_t i = 0; i < black.size(); ++i) {
                    int seen = 255;
                    for (int shift : {0, 8, 16})
                        seen = std::min(seen, int((white[i] >> shift) & 0xff) - int((black[i] >> shift) & 0xff));
                    bowl.alpha[i] = 255 - seen;
                    if (bowl.type != BowlType::kSmallCage && bowl.alpha[i] > 0) {
                        const int x = int(i % 800), y = int(i / 800);
                        grid = TRect(std::min(grid.left, x), std::min(grid.top, y), std::max(grid.right, x + 1),
                                     std::max(grid.bottom, y + 1));
                    }
                }
            }
            ASSERT_LT(grid.left, grid.right) << "the bowls are drawn";
            // A soft edge's faintest pixels (less than 1/16 covered) read as blank on the screen:
            // points where a picture is that faint are left out.
            constexpr int kFaint = 16, kMargin = 6;
            std::vector<uint32_t> frame = Frame(game);
            ASSERT_FALSE(frame.empty());
            std::map<std::string, int> taken, wrong;
            std::vector<std::string> faults;
            TPoint frontOfCage(-1, -1);
            for (int y = grid.top - kMargin; y < grid.bottom + kMargin; y += 2)
                for (int x = grid.left - kMargin; x < grid.right + kMargin; x += 2) {
                    const size_t i = size_t(y * 800 + x);
                    const Bowl* front = nullptr;
                    bool faint = false;
                    for (const Bowl& bowl : shelf) {
                        faint = faint || (bowl.alpha[i] > 0 && bowl.alpha[i] < kFaint);
                        if (bowl.alpha[i] >= kFaint)
                            front = &bowl;
                    }
                    if (faint)
                        continue;
                    const TPoint point(x, y);
                    Click(game, point);
                    const bool onShelf = &dispenser == w.mFocusActor &&
                                         (w.mClickedName == "cage" || w.mClickedName == "circle" ||
                                          w.mClickedName == "square");
                    const std::string got = onShelf ? w.mClickedName.CStr() : "no bowl";
                    const std::string wanted = front ? front->spot : "no bowl";
                    ++taken[wanted];
                    uint32_t mark = got == "circle" ? 0xff2060ff : got == "square" ? 0xff20c040 : got == "cage" ? 0xffffd000 : 0;
                    if (got != wanted) {
                        ++wrong[wanted];
                        mark = 0xffff0000;
                        if (faults.size() < 12)
                            faults.push_back(std::to_string(x) + "," + std::to_string(y) + " gave " + got + " for " +
                                             wanted);
                    }
                    if (mark)
                        frame[i] = mark;
                    if (front && front->type == BowlType::kRound && shelf[0].alpha[i] >= 128 && frontOfCage.x < 0)
                        frontOfCage = point;
                }
            EXPECT_TRUE(WritePreviewPng("floor_bowl_shelf_clicks.png", 800, 600,
                                        [&](int x, int y) { return frame[size_t(y * 800 + x)]; }));
            for (const char* spot : {"circle", "square", "cage", "no bowl"}) {
                EXPECT_GT(taken[spot], 0) << "the grid reaches " << spot;
                EXPECT_EQ(wrong[spot], 0) << "of " << taken[spot] << " points where " << spot << " is in front";
            }
            for (const std::string& fault : faults)
                ADD_FAILURE() << fault;

            // Taken where the round bowl stands over the small cage, the round bowl is what the
            // keeper fetches.
            ASSERT_GE(frontOfCage.x, 0) << "the round bowl is drawn over the small cage";
            w.mKeeper.ClearPath();
            Click(game, frontOfCage);
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return w.mKeeper.GetHeldBowl() != nullptr; }));
            EXPECT_EQ(static_cast<FRBowl*>(w.mKeeper.GetHeldBowl())->GetType(), BowlType::kRound);
        }),
        0);
}

TEST_F(FloorVisitorsPlayTest, StationsServeABowlAndTheVisitorsComeAndGo) {
    ASSERT_EQ(
        RunEngine([](TApplication* application) {
            TGameSession session(application);
            ASSERT_NE(GameContext::Get(), nullptr);
            const std::unique_ptr<TGame> owner = OpenHardChallengeDay();
            TGame& game = *owner;
            ShopWorld& w = game.GetWorld();
            ASSERT_TRUE(w.mGravelDispenser.IsEnabled()) << "the hard level owns the gravel station";
            ASSERT_TRUE(w.mWaterDispenser.IsEnabled());
            FRShopKeeper& keeper = w.mKeeper;
            // The store pet, the hedgehog, rests in its doghouse from the day's start: not to be
            // let out yet.
            EXPECT_EQ(w.mStorePet.GetPetKind(), kHard);
            EXPECT_TRUE(w.mStorePet.IsResting() && w.mStorePet.IsBusy());
            EXPECT_FALSE(PointOver(w, w.mScenery[kSceneryDoghouse], &w.mStorePet)) << "a resting pet does not answer";
            auto heldBowl = [&] { return static_cast<FRBowl*>(keeper.GetHeldBowl()); };

            // A man who wants a green fish in a round bowl on green gravel: he settles his bowl
            // when he makes for a counter, so men are let in until one settles on that.
            FRCustomer* man = nullptr;
            for (int tries = 0; tries < 20 && !man; ++tries) {
                man = w.SpawnCustomer(CustomerType::kDad, kGreen, PetColour::kAny, PetSpecies::kFish, false, true, true,
                                      false);
                ASSERT_NE(man, nullptr);
                ASSERT_TRUE(TickUntil(game, 3000, [&] { return man->GetState() != CustomerState::kBrowsing; }));
                const BowlWish& bowl = man->GetWishedBowl();
                if (man->GetWishedColour() != kGreen || man->GetWishedSpecies() != PetSpecies::kFish ||
                    !man->WantsBowl() || bowl.mType != BowlType::kRound || bowl.mSubstrate != Substrate::kGreen ||
                    !bowl.mWater) {
                    w.RemoveCustomer(man);
                    man = nullptr;
                }
            }
            ASSERT_NE(man, nullptr) << "a round bowl with green gravel is wished within 20 men";

            // The circle of the bowl dispenser: a round bowl in hand.
            Click(game, Spot(w, w.mBowlDispenser, "circle"));
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return heldBowl() != nullptr; }));
            FRBowl* bowl = heldBowl();
            EXPECT_EQ(bowl->GetType(), BowlType::kRound);

            // "green": the bowl goes on the gravel station and fills in 240 ticks.
            Click(game, Spot(w, w.mGravelDispenser, "green"));
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return w.mGravelDispenser.IsFilling(); }));
            EXPECT_EQ(w.mGravelDispenser.GetItem(), bowl);
            EXPECT_EQ(heldBowl(), nullptr);
            Ticks(game, 120);
            EXPECT_TRUE(w.mGravelDispenser.IsFilling());
            EXPECT_NEAR(bowl->GetSubstrateLevel(), 0.5f, 0.02f);
            Capture(game, "floor_visitors_fill_clock.png");
            int filling = 120;
            while (w.mGravelDispenser.IsFilling() && filling < 300) {
                Ticks(game, 1);
                ++filling;
            }
            EXPECT_NEAR(filling, 240, 2) << "a fill takes 240 ticks";
            EXPECT_EQ(bowl->GetSubstrateLevel(), 1.0f);
            EXPECT_EQ(bowl->GetSubstrate(), Substrate::kGreen);
            Capture(game, "floor_visitors_filled_bowl.png");

            // Taken, then "water" on the water station, then taken again.
            std::optional<TPoint> on = PointOver(w, *bowl);
            ASSERT_TRUE(on) << "the bowl on the station answers the mouse";
            Click(game, *on);
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return heldBowl() == bowl; }));
            Click(game, Spot(w, w.mWaterDispenser, "water"));
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return w.mWaterDispenser.IsFilling(); }));
            ASSERT_TRUE(TickUntil(game, 300, [&] { return !w.mWaterDispenser.IsFilling(); }));
            EXPECT_EQ(bowl->GetWaterLevel(), 1.0f);
            EXPECT_TRUE(bowl->HasWater());
            // A green fish, fetched with empty hands, goes into the bowl on the station; the
            // bowl is taken with it.
            FRSalePet* green = w.GetSalePet(PetSpecies::kFish, kGreen);
            ASSERT_NE(green, nullptr);
            ASSERT_GT(green->GetCount(), 0);
            // Its tank kept fed and clean (the men's wait let it run down): the pets of a
            // neglected cage are not handed out. It swims about, at times behind the bowl
            // dispenser: clicked once in sight.
            auto* tank = static_cast<FRPetCage*>(green->GetCage());
            ASSERT_NE(tank, nullptr);
            tank->SetFood(1000);
            tank->SetCleanliness(1000);
            std::optional<TPoint> fishPoint;
            auto inSight = [&](FRSalePet& fish) {
                fishPoint = ScreenPoint(w, fish);
                return w.FindActorAt(*fishPoint, DrawParams(), 1, -1) == &fish;
            };
            ASSERT_TRUE(TickUntil(game, 3000, [&] { return inSight(*green); })) << "the green fish answers the mouse";
            Click(game, *fishPoint);
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return keeper.GetFirstHeldItem() == green; }));
            on = PointOver(w, *bowl);
            ASSERT_TRUE(on);
            Click(game, *on);
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return bowl->GetPet() == green; }));
            EXPECT_EQ(keeper.GetFirstHeldItem(), nullptr);
            on = PointOver(w, *bowl);
            ASSERT_TRUE(on);
            Click(game, *on);
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return heldBowl() == bowl; }));
            EXPECT_EQ(bowl->GetPet(), green);

            // He buys it; the bowl goes back to the dispenser's stock.
            ASSERT_TRUE(TickUntil(game, 3000, [&] { return man->CanInteract(); })) << "he reaches a counter";
            Ticks(game, 2);
            Click(game, ScreenPoint(w, *man));
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return man->IsServed(); })) << "the keeper serves him";
            EXPECT_EQ(w.mCustomersServed, 1);
            EXPECT_EQ(bowl->GetPlace(), BowlPlace::kLoose);
            ASSERT_TRUE(TickUntil(game, 3000, [&] { return w.mCustomers.empty(); })) << "he leaves";

            // A fish carried to the vet station is treated under the clock and marked.
            FRSalePet* patient = w.GetSalePet(PetSpecies::kFish, kGreen);
            ASSERT_TRUE(w.mVetStation.IsEnabled());
            ASSERT_GT(patient->GetCount(), 0);
            tank->SetFood(1000);
            tank->SetCleanliness(1000);
            ASSERT_TRUE(TickUntil(game, 3000, [&] { return inSight(*patient); }));
            Click(game, *fishPoint);
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return keeper.GetFirstHeldItem() == patient; }));
            std::optional<TPoint> vetPoint = PointOver(w, w.mVetStation);
            ASSERT_TRUE(vetPoint) << "the vet station answers the mouse";
            Click(game, *vetPoint);
            ASSERT_TRUE(TickUntil(game, 1500, [&] { return w.mVetStation.IsTreating(); }));
            EXPECT_EQ(w.mVetStation.GetPatient(), patient);
            ASSERT_TRUE(TickUntil(game, 400, [&] { return !w.mVetStation.IsTreating(); }));
            EXPECT_TRUE(w.mVetStation.GetPatientVetMark());
            Capture(game, "floor_visitors_vet_plus.png");

            // A pet escapes and soils the floor; the carried mop sweeps the mess away.
            FRSalePet* loose = nullptr;
            for (PetColour colour : kPetColours)
                if (FRSalePet* hedgehog = w.GetSalePet(kHedgehog, colour);
                    !loose && hedgehog && hedgehog->GetCount() > 0)
                    loose = hedgehog;
            ASSERT_NE(loose, nullptr) << "the hard level stocks hedgehogs";
            ASSERT_TRUE(w.LetPetEscape(loose));
            auto active = [&] {
                for (FREscapedPet& pet : w.mEscapedPets)
                    if (pet.IsActive())
                        return &pet;
                return static_cast<FREscapedPet*>(nullptr);
            };
            FREscapedPet* escapee = active();
            ASSERT_NE(escapee, nullptr);
            EXPECT_EQ(escapee->GetPet(), loose);
            // Out in the open before it soils the floor, so the mess is in sight.
            const CellPos pen = escapee->GetPositionCell();
            escapee->SetMessCountdown(100000);
            ASSERT_TRUE(TickUntil(game, 3000, [&] {
                const CellPos at = escapee->GetPositionCell();
                return std::abs(at.x - pen.x) + std::abs(at.y - pen.y) >= 5;
            })) << "the loose pet wanders off";
            escapee->SetMessCountdown(1);
            ASSERT_TRUE(TickUntil(game, 3000, [&] { return w.GetMessCount() > 0; })) << "the loose pet leaves a mess";
            FRMess* mess = w.mMesses.front().get();
            const int cleaned = w.mMessesCleanedToday;
            std::optional<TPoint> mopPoint = PointOver(w, w.mMop);
            ASSERT_TRUE(mopPoint) << "the mop answers the mouse";
            // Held while the button is down.
            Move(game, *mopPoint);
            game.OnMouseDown(&*mopPoint);
            ASSERT_TRUE(w.mMopInHand);
            // The mop scrubs with the lower third of its picture, below the pointer; the view
            // may scroll under a pointer near the edge, so each stroke aims afresh.
            const TRect messBounds = mess->GetSprite()->GetBounds(DrawParams(), -1);
            const TVec2 messCentre(float(messBounds.left + messBounds.right) / 2,
                                   float(messBounds.top + messBounds.bottom) / 2);
            auto stroke = [&](int n) {
                const TPoint at = Screen(w, messCentre);
                Move(game, TPoint(at.x + (n % 2 ? 6 : -6), at.y - 30));
                Ticks(game, 1);
            };
            for (int n = 0; n < 200 && mess->GetAmount() > 50.0f; ++n)
                stroke(n);
            ASSERT_LE(mess->GetAmount(), 50.0f) << "the mop scrubs the mess";
            Capture(game, "floor_visitors_half_scrubbed.png");
            for (int n = 0; n < 400 && w.mMessesCleanedToday == cleaned; ++n)
                stroke(n);
            EXPECT_EQ(w.mMessesCleanedToday, cleaned + 1) << "messes cleaned";
            const TPoint release = Screen(w, messCentre);
            game.OnMouseUp(&release);
            EXPECT_FALSE(w.mMopInHand);
            for (FREscapedPet& pet : w.mEscapedPets)
                pet.SetActive(false);
            w.RemoveMesses(true);

            // The cleanbot clears another mess and drives home.
            w.SetUpgradeFlag(kUpgradeCleanBot, true, false);
            Ticks(game, 2);
            // On a free cell by the small pets' pens, where no fitting stands.
            FRMess* second = w.AddMess(3, 9);
            ASSERT_NE(second, nullptr);
            const CellPos messCell = second->GetPositionCell();
            bool capturedBot = false;
            ASSERT_TRUE(TickUntil(game, 3000, [&] {
                if (!capturedBot && w.mCleanBot.GetPositionCell() == messCell) {
                    capturedBot = true;
                    Capture(game, "floor_visitors_cleanbot.png");
                }
                return w.GetMessCount() == 0;
            })) << "the cleanbot scrubs it away";
            EXPECT_TRUE(capturedBot) << "the cleanbot stood on the mess";
            EXPECT_EQ(w.mMessesCleanedToday, cleaned + 2);
            EXPECT_TRUE(TickUntil(game, 3000, [&] { return w.mCleanBot.GetPositionCell() == FRCleanBot::kHome; }))
                << "it drives home";

            // The store pet, rested, is let out while a rival sours the queue and drives
            // her out before her stay is over.
            FRStorePet& storePet = w.mStorePet;
            ASSERT_TRUE(storePet.IsResting());
            ASSERT_TRUE(TickUntil(game, 1600, [&] { return !storePet.IsBusy(); })) << "the rest ends";
            w.SpawnAntagonist();
            ASSERT_TRUE(w.IsAntagonistPresent());
            FRAntagonist& rival = w.mAntagonist;
            ASSERT_TRUE(TickUntil(game, 3000, [&] { return rival.GetState() == VisitorState::kStaying; }))
                << "the rival stands at a counter";
            std::optional<TPoint> doghouse = PointOver(w, w.mScenery[kSceneryDoghouse], &storePet);
            ASSERT_TRUE(doghouse) << "the rested pet answers at the doghouse";
            Click(game, *doghouse);
            EXPECT_FALSE(storePet.IsResting());
            ASSERT_TRUE(TickUntil(game, 3000, [&] { return rival.GetState() == VisitorState::kLeaving; }));
            EXPECT_GT(rival.GetStayTimer(), 0) << "driven out, not gone of her own accord";
            const CellPos petCell = storePet.GetPositionCell(), rivalCell = rival.GetPositionCell();
            EXPECT_LE(std::max(std::abs(petCell.x - rivalCell.x), std::abs(petCell.y - rivalCell.y)), 1)
                << "the store pet reached her";
            Capture(game, "floor_visitors_store_pet_rival.png");
            ASSERT_TRUE(TickUntil(game, 3000, [&] { return !w.IsAntagonistPresent(); })) << "she leaves the shop";

            // The celebrity tips once: $50 into the till, nothing more.
            const int32_t cash = w.mProgress.At(ProgressRecord::kCash);
            w.SpawnCelebrity();
            ASSERT_TRUE(w.IsCelebrityPresent());
            ASSERT_TRUE(TickUntil(game, 8000, [&] { return !w.IsCelebrityPresent(); })) << "the celebrity leaves";
            EXPECT_EQ(w.mProgress.At(ProgressRecord::kCash) - cash, 50) << "one tip of $50";

            // A passer-by crosses the window and is dropped at the end of the walk.
            w.mPassersby.clear();
            w.StartPasserby(CustomerType::kDad, true);
            ASSERT_EQ(w.mPassersby.size(), 1u);
            const float steps = w.mPassersby[0].GetTotalSteps();
            const TVec2 from = w.mPassersby[0].GetWalked();
            w.mPasserbyCountdown = 1000000;
            Ticks(game, 10);
            ASSERT_EQ(w.mPassersby.size(), 1u);
            EXPECT_NE(w.mPassersby[0].GetWalked().x, from.x) << "it walks";
            EXPECT_TRUE(TickUntil(game, int(steps) + 20, [&] { return w.mPassersby.empty(); }))
                << "removed at the end of its walk";
        }),
        0);
}

}  // namespace
