// The floor check over the committed data: every story week's fittings and each challenge level,
// drawn by the game on the headless display and clicked through the world's own picking, and the
// supply shop's tutorial arrows; and the check itself shown to catch a stack hidden behind the
// counter, a stack that a cage's picking swallows, and two footprints on one cell.
#include "tools/assets/check/floor_check.h"
#include "game/core/tests/drawn_world.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/texture.h"
#include "game/core/shop_slots.h"
#include "engine/ui/font_layer.h"
#include "game/core/word_list.h"
#include "game/screens/shopping/shopping_screen.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kColourNames[5] = {"red", "yellow", "green", "blue", "exotic"};
constexpr int kMoments = 12, kTicksBetween = 50;
// The busy shop's customers stand still, but the pets behind them move.
constexpr int kBusyMoments = 4;
// The world's seed decides where the pets swim and walk: a second seed has them elsewhere, at
// fewer moments and without the busy pass, which the first seed's run already covers.
const char* const kSeeds[2] = {"77", "4242"};
const ChallengeLevel kChallengeLevels[] = {ChallengeLevel::kEasy, ChallengeLevel::kMedium, ChallengeLevel::kHard};
constexpr int kSecondSeedMoments = 6;
constexpr uint32_t kParticleSeed = 77;
const std::string kFootprints = std::string(TW_SOURCE_DIR) + "/tools/layouts/footprints.txt";

class FloorCheckTest : public DrawnWorldTest {
protected:
    void SetUp() override {
        // Every frame measured is a fresh 2 MB vector, tens of thousands of them: freed ones stay in
        // the heap for the next, where returning them to the system and faulting the pages in again
        // was a fifth of the check's processor time.
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
        DrawnWorldTest::SetUp();
        mLoaders = std::make_unique<CommittedAssets>();
        // The game's font: the stock numbers and the HUD's texts drawn as a player sees them, by
        // a text layer that has measured this test's display.
        mFonts = std::make_unique<TFontLayer>();
        mFonts->ProbeDevice();
        // The particles' shared generator is seeded from a new id whenever a first system is made,
        // so the leaves and sparkles over the floor fell elsewhere each run and moved what a
        // thing shows and answers. A system held for the test keeps one generator, seeded here.
        mParticles = std::make_unique<TLuaParticleSystem>();
        TLuaParticleSystem::SeedRandom(kParticleSeed);
    }
    void TearDown() override {
        mParticles.reset();
        mLoaders.reset();
        DrawnWorldTest::TearDown();
        mFonts.reset();
    }

    // The game's frame, drawn and read only inside the region.
    FloorFrameSource Source() {
        return [this](const std::function<void()>& after, const TRect& region) {
            FloorPixels pixels(size_t(800 * 600));
            if (!Facade().BeginDraw(false))
                return FloorPixels(pixels.size(), 0);
            Facade().PushClipRect(region);
            Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
            if (Facade().Begin2d()) {
                mWorld->Draw();
                if (after)
                    after();
                Facade().End2d();
            }
            Facade().PopClipRect();
            // Read from the drawing surface: presenting would copy the whole frame to the screen
            // for nothing, once for each of the check's tens of thousands of frames.
            Facade().EndDraw(false);
            for (int y = std::max(region.top, 0); y < std::min(region.bottom, 600); ++y)
                for (int x = std::max(region.left, 0); x < std::min(region.right, 800); ++x)
                    pixels[size_t(y * 800 + x)] = Pixel(x, y);
            return pixels;
        };
    }

    // The shop's whole width as the two ends of the pan show it, into build/previews.
    void WriteFloorPreview(ShopWorld& w, const std::string& setting) {
        std::string file = "floor_" + setting + ".png";
        for (char& c : file)
            if (c == ' ' || c == '(' || c == ')' || c == ',')
                c = '_';
        const TVec2 view = w.mViewOffset;
        w.mViewOffset = TVec2(0.0f, 0.0f);
        const FloorPixels left = Source()({}, TRect(0, 0, 800, 600));
        w.mViewOffset = TVec2(-224.0f, 0.0f);
        const FloorPixels right = Source()({}, TRect(0, 0, 800, 600));
        w.mViewOffset = view;
        EXPECT_TRUE(WritePreviewPng(file, 1024, 600, [&](int x, int y) {
            return x < 800 ? left[size_t(y * 800 + x)] : right[size_t(y * 800 + x - 224)];
        }));
    }

    // Ticks the quiet world into a steady frame: depths refreshed, the draw list sorted and the
    // HUD's boards slid in.
    void Settle(ShopWorld& w) {
        QuietFloor(w);
        for (int i = 0; i < 100; ++i)
            w.Tick();
    }

    // The floor as the seed `seed` (0 or 1 in kSeeds) moves its pets.
    std::vector<FloorRow> Measure(ShopWorld& w, const std::string& setting, int seed = 0) {
        Settle(w);
        if (seed > 0) {
            PutBowlsInUse(w);
            std::vector<FloorRow> rows =
                MeasureFloor(w, Source(), setting + ", seed " + kSeeds[seed], kSecondSeedMoments, kTicksBetween);
            w.ReturnHeldItemsToStock();
            return rows;
        }
        const std::vector<PointerRow> pointers = MeasurePointers(w, Source(), setting);
        mPointers.insert(mPointers.end(), pointers.begin(), pointers.end());
        PutBowlsInUse(w);
        WriteFloorPreview(w, setting);
        // Pets move: their worst of twelve moments a second apart, long enough for each to walk
        // its pen.
        std::vector<FloorRow> rows = MeasureFloor(w, Source(), setting, kMoments, kTicksBetween);
        const std::vector<FloorRow> busy = MeasureBusy(w, setting);
        rows.insert(rows.end(), busy.begin(), busy.end());
        // The next week's pointers are measured on stations without bowls, as its tutorial has them.
        w.ReturnHeldItemsToStock();
        return rows;
    }

    // The floor again with a customer at every spot customers stand at, those at the counter
    // waiting with their wishes, and the pets behind them at several moments. The things measured
    // before are named again with the customers in front of them.
    std::vector<FloorRow> MeasureBusy(ShopWorld& w, const std::string& setting) {
        // The pointer at a customer waiting alone at each counter spot, as a tutorial points at
        // the one it serves. The world's random numbers are kept: they move the pets measured after.
        const tw::platform::RandGenerator random = w.GetRandom();
        for (int spot = 0; spot < 4; ++spot) {
            FillCustomerSpots(w, spot);
            const std::vector<PointerRow> pointers =
                MeasurePointers(w, Source(), setting + ", counter spot " + std::to_string(spot), {{"customer 0", ""}});
            mPointers.insert(mPointers.end(), pointers.begin(), pointers.end());
            w.RemoveCustomers(true);
        }
        w.GetRandom() = random;
        FillCustomerSpots(w);
        WriteFloorPreview(w, setting + " customers");
        std::vector<FloorRow> rows = MeasureFloor(w, Source(), setting, kBusyMoments, kTicksBetween);
        for (FloorRow& r : rows)
            if (r.object.rfind("customer at ", 0) != 0 && r.object.rfind("wish bubble ", 0) != 0)
                r.object += ", customers at their spots";
        w.RemoveCustomers(true);
        return rows;
    }

    // A pet that gets out, where it stands outside its cage, and a mess left there: the pointer
    // at each, as the loose pet's tutorial has it. The pet goes back and the mess is gone after,
    // but the pen's pets then stand elsewhere: a world measured on afterwards would differ.
    void MeasureLoosePetPointers(ShopWorld& w, const std::string& setting) {
        // The pets that get out: the adopted ones, and the puppies and kittens for sale (chosen
        // without the world's random numbers, which move the pets measured after).
        FRSalePet* pet = nullptr;
        for (FRAdoptablePet& adopted : w.mAdoptablePets)
            if (!pet && adopted.CanInteract())
                pet = &adopted;
        for (PetSpecies species : {PetSpecies::kHedgehog, PetSpecies::kHamster})
            for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
                if (FRSalePet* forSale = w.GetSalePet(species, colour); !pet && forSale && forSale->CanInteract())
                    pet = forSale;
        FREscapedPet* loose = pet && w.LetPetEscape(pet) ? w.FindEscapedPet(0) : nullptr;
        if (!loose)
            return;  // no pet here gets out
        // Its place and picture, as its first tick gives them.
        loose->UpdateWalk();
        loose->Animate();
        loose->RefreshDepth();
        const CellPos cell = loose->GetCell();
        if (FRMess* mess = w.AddMess(cell.x, cell.y))
            mess->RefreshDepth();
        w.SortDrawList();
        const std::vector<PointerRow> pointers =
            MeasurePointers(w, Source(), setting, {{"escapee 0", ""}, {"mess 0", ""}});
        mPointers.insert(mPointers.end(), pointers.begin(), pointers.end());
        w.ReturnEscapedPets(0, true);
        w.RemoveMesses(true);
        w.SortDrawList();
    }

    // Story weeks first..last, each distinct set of fittings measured once, named by its weeks.
    std::vector<FloorRow> StoryWeeks(int first, int last, bool older, int seed = 0) {
        std::vector<FloorRow> rows;
        ShopWorld& w = StoryWeek(first, kSeeds[seed]);
        std::string key;
        size_t groupStart = 0;
        int groupFirst = first;
        const auto name = [&](int from, int to) {
            std::string text = from == to ? "story week " + std::to_string(from)
                                          : "story weeks " + std::to_string(from) + "-" + std::to_string(to);
            return older ? text + " (fish tanks, bird cage)" : text;
        };
        const auto close = [&](int to) {
            for (size_t i = groupStart; i < rows.size(); ++i)
                rows[i].setting = name(groupFirst, to) + (seed > 0 ? ", seed " + std::string(kSeeds[seed]) : "");
        };
        for (int week = first; week <= last; ++week) {
            FurnishStoryWeek(w, week, older);
            Settle(w);
            const std::string now = StoryFloorKey(w);
            if (now == key)
                continue;
            if (!key.empty())
                close(week - 1);
            key = now;
            groupStart = rows.size();
            groupFirst = week;
            const std::vector<FloorRow> measured = Measure(w, name(week, week), seed);
            rows.insert(rows.end(), measured.begin(), measured.end());
        }
        close(last);
        return rows;
    }

    // A challenge world set up at a level by its difficulty panel.
    ShopWorld& ChallengeWorld(ChallengeLevel level, int seed = 0) {
        ShopWorld& w = Build(true, kSeeds[seed]);
        w.ChooseStorePet(ShopWorld::StorePetOfLevel(level));
        EXPECT_EQ(w.mChallengeLevel, level);
        return w;
    }

    // Prints the hidden things as a table (every row with TW_FLOOR_TABLE set), and per
    // configuration its least visible thing.
    static void Report(const std::vector<FloorRow>& rows) {
        std::vector<FloorRow> hidden, least;
        for (const FloorRow& r : rows) {
            if (!r.Passes())
                hidden.push_back(r);
            if (least.empty() || least.back().setting != r.setting)
                least.push_back(r);
            else if (std::min(r.visible, r.clickable) < std::min(least.back().visible, least.back().clickable))
                least.back() = r;
        }
        std::printf("floor check: %zu of %zu rows hidden\n%s", hidden.size(), rows.size(),
                    FloorTable(std::getenv("TW_FLOOR_TABLE") ? rows : hidden).c_str());
        std::printf("least visible thing of each configuration:\n%s", FloorTable(least).c_str());
        // The thinnest passes, one row a thing: what a layout change would hide first.
        std::vector<FloorRow> passes;
        for (const FloorRow& r : rows)
            if (r.Passes())
                passes.push_back(r);
        const auto thinness = [](const FloorRow& r) { return std::min(r.visible, r.clickable); };
        std::stable_sort(passes.begin(), passes.end(),
                     [&](const FloorRow& a, const FloorRow& b) { return thinness(a) < thinness(b); });
        std::vector<FloorRow> thinnest;
        for (const FloorRow& r : passes)
            if (thinnest.size() < 8 && std::none_of(thinnest.begin(), thinnest.end(),
                                                    [&](const FloorRow& t) { return t.object == r.object; }))
                thinnest.push_back(r);
        std::printf("thinnest passes:\n%s", FloorTable(thinnest).c_str());
        // And of the stock numbers, which pass only nearly whole.
        std::vector<FloorRow> numbers;
        for (const FloorRow& r : passes)
            if (r.minVisible == kStockNumberMinShown && r.visible < 1.0f && numbers.size() < 8 &&
                std::none_of(numbers.begin(), numbers.end(), [&](const FloorRow& t) { return t.object == r.object; }))
                numbers.push_back(r);
        std::printf("thinnest stock number passes:\n%s", FloorTable(numbers).c_str());
    }

    void ExpectAllShown(const std::vector<FloorRow>& rows) {
        Report(rows);
        std::printf("tutorial pointers:\n");
        for (const PointerRow& p : mPointers) {
            std::printf("%s | %s | %s | %d px from it | %.0f%% on %s\n", p.setting.c_str(), p.view.c_str(),
                        p.target.c_str(), p.gap, 100.0 * p.onOthers, p.standsOn.empty() ? "nothing" : p.standsOn.c_str());
            EXPECT_TRUE(p.Passes()) << p.setting << ", " << p.view << ": the pointer at " << p.target << " is "
                                    << (p.shown ? "" : "not drawn, ") << p.gap << " px from it and "
                                    << std::lround(100 * p.onOthers) << "% on " << p.standsOn;
        }
        for (const FloorRow& r : rows)
            EXPECT_TRUE(r.Passes()) << r.setting << ", " << r.view << ": " << r.object << " covered by "
                                    << r.cover << " (" << std::lround(100 * r.visible) << "% shown, "
                                    << std::lround(100 * r.clickable) << "% clickable)";
    }

    static std::string SharedText(const std::vector<SharedCells>& shared) {
        std::string text;
        for (const SharedCells& s : shared) {
            text += s.first + " and " + s.second + ":";
            for (const CellPos& c : s.cells)
                text += " " + std::to_string(c.x) + "," + std::to_string(c.y);
            text += "; ";
        }
        return text;
    }

    std::unique_ptr<CommittedAssets> mLoaders;
    std::unique_ptr<TFontLayer> mFonts;
    std::unique_ptr<TLuaParticleSystem> mParticles;
    std::vector<PointerRow> mPointers;
};

// The story's weeks, and those from the exotic bird cage's on again with the fittings that it and
// the ultra tank replace, as a player who never bought those has them.
struct Weeks {
    int first, last;
    bool older;
    int seed = 0;
};

void PrintTo(const Weeks& weeks, std::ostream* out) {
    *out << "weeks " << weeks.first << "-" << weeks.last << (weeks.older ? " (fish tanks, bird cage)" : "")
         << ", seed " << kSeeds[weeks.seed];
}

class FloorCheckWeeksTest : public FloorCheckTest, public testing::WithParamInterface<Weeks> {};

TEST_P(FloorCheckWeeksTest, EveryPickableThingIsShownAndClickable) {
    const Weeks weeks = GetParam();
    ExpectAllShown(StoryWeeks(weeks.first, weeks.last, weeks.older, weeks.seed));
}

// Half-seasons, so that each test stays short under the sanitizers and they run side by side.
INSTANTIATE_TEST_SUITE_P(Story, FloorCheckWeeksTest,
                         testing::Values(Weeks{1, 7, false}, Weeks{8, 13, false}, Weeks{14, 20, false},
                                         Weeks{21, 26, false}, Weeks{27, 33, false}, Weeks{34, 39, false},
                                         Weeks{40, 46, false}, Weeks{47, 52, false}, Weeks{25, 31, true},
                                         Weeks{32, 38, true}, Weeks{39, 45, true}, Weeks{46, 52, true}),
                         [](const testing::TestParamInfo<Weeks>& info) {
                             return "Weeks" + std::to_string(info.param.first) + "To" +
                                    std::to_string(info.param.last) + (info.param.older ? "Older" : "");
                         });
// Under the second seed a season at a time: the runs are shorter.
INSTANTIATE_TEST_SUITE_P(SecondSeed, FloorCheckWeeksTest,
                         testing::Values(Weeks{1, 13, false, 1}, Weeks{14, 26, false, 1}, Weeks{27, 39, false, 1},
                                         Weeks{40, 52, false, 1}, Weeks{25, 38, true, 1}, Weeks{39, 52, true, 1}),
                         [](const testing::TestParamInfo<Weeks>& info) {
                             return "Weeks" + std::to_string(info.param.first) + "To" +
                                    std::to_string(info.param.last) + (info.param.older ? "Older" : "");
                         });

TEST_F(FloorCheckTest, EveryChallengeLevelShowsWhatThePlayerClicks) {
    std::vector<FloorRow> rows;
    for (int seed = 0; seed < 2; ++seed)
        for (ChallengeLevel level : kChallengeLevels) {
            ShopWorld& w = ChallengeWorld(level, seed);
            const std::string setting = "challenge level " + std::to_string(Number(level));
            const std::vector<FloorRow> measured = Measure(w, setting, seed);
            rows.insert(rows.end(), measured.begin(), measured.end());
            if (seed == 0)
                MeasureLoosePetPointers(w, setting);
        }
    ExpectAllShown(rows);
}

// The supply shop's tutorial arrows, drawn by the shop screen as the tutorial places them on the
// fish page the shop opens on, at its fewest cards and full (eight shown): at the fish tab, the red
// fish card and its sell button, each within reach of what it names and on no other tab or card.
TEST_F(FloorCheckTest, TheShopTutorialsArrowsStandBesideTheTabCardAndButtonTheyName) {
    const struct {
        int week;
        std::vector<UpgradeId> upgrades;
    } kShops[] = {{1, {}}, {30, {kUpgradeExoticFishTank}}};
    using enum ShopTargetKind;
    std::vector<PointerRow> rows;
    for (const auto& shop : kShops) {
        ShopWorld& w = StoryWeek(shop.week);
        for (UpgradeId upgrade : shop.upgrades)
            w.SetUpgradeFlag(upgrade, true, true);
        w.AddCash(500);
        w.mTutorial.SetDone(kTutorialBase, true);
        std::unique_ptr<TShopping> screen(static_cast<TShopping*>(TShopping::Create()));
        ASSERT_TRUE(screen);
        screen->Init(nullptr);
        const CatalogPage& page = screen->GetPage(0);
        const std::string setting = "shop after story week " + std::to_string(shop.week) + " (" +
                                    std::to_string(page.ShownCount()) + " fish cards)";
        const auto frame = [&] {
            std::vector<uint32_t> pixels(size_t(800 * 600));
            if (!Facade().BeginDraw(false))
                return pixels;
            Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
            screen->Draw();
            Facade().EndDraw(false);
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    pixels[size_t(y * 800 + x)] = Pixel(x, y);
            return pixels;
        };
        // What a click at a point picks: a shown tab, a card's sell or buy button, or a card.
        const auto picks = [&](int x, int y) -> std::pair<ShopTargetKind, int> {
            for (int tab = 0; tab < kShopTabCount; ++tab)
                if (!screen->GetPage(tab).IsEmpty() && screen->GetTabStrip().GetTab(tab)->HitTest(x, y))
                    return {kTab, tab};
            if (const int card = page.SellHitCard(TPoint(x, y)); card >= 0)
                return {kSell, card};
            if (const int card = page.AreaHitCard(TPoint(x, y), false); card >= 0)
                return {kBuy, card};
            return {kNone, -1};
        };
        const auto name = [](ShopTargetKind kind, int index) {
            const char* what = kind == kTab ? "tab " : kind == kBuy ? "card " : "the sell button of card ";
            return what + std::to_string(index);
        };
        std::set<ShopTargetKind> measured;
        for (int tick = 0; tick < 400 && measured.size() < 3; ++tick) {
            screen->OnTick();
            w.mWaitForClick = false;  // each bubble read at once
            const ShopTargetKind kind = w.mShopTargetKind;
            const int index = w.mShopTargetIndex;
            if (kind == kNone || !screen->IsArrowPlaced() || measured.count(kind))
                continue;
            measured.insert(kind);
            const std::vector<uint32_t> with = frame();
            w.mShopTargetKind = kNone;  // the screen draws no arrow without a target
            const std::vector<uint32_t> without = frame();
            w.mShopTargetKind = kind;
            PointerRow row;
            row.setting = setting;
            row.view = "fish page";
            row.target = name(kind, index);
            TRect drawn(800, 600, 0, 0);
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    if (with[size_t(y * 800 + x)] != without[size_t(y * 800 + x)])
                        drawn = TRect(std::min(drawn.left, x), std::min(drawn.top, y), std::max(drawn.right, x + 1),
                                      std::max(drawn.bottom, y + 1));
            // What the arrow stands on, and the part of what it names within reach of it.
            constexpr int kReach = 40;
            TRect named(800, 600, 0, 0);
            int pixels = 0, onOthers = 0;
            std::set<std::string> others;
            for (int y = std::max(0, drawn.top - kReach); y < std::min(600, drawn.bottom + kReach); ++y)
                for (int x = std::max(0, drawn.left - kReach); x < std::min(800, drawn.right + kReach); ++x) {
                    const std::pair<ShopTargetKind, int> at = picks(x, y);
                    if (at == std::make_pair(kind, index))
                        named = TRect(std::min(named.left, x), std::min(named.top, y), std::max(named.right, x + 1),
                                      std::max(named.bottom, y + 1));
                    if (with[size_t(y * 800 + x)] == without[size_t(y * 800 + x)])
                        continue;
                    ++pixels;
                    // The card whose button the arrow names is the arrow's ground, not another thing.
                    const bool own = at.first == kBuy && kind == kSell && at.second == index;
                    if (at.first != kNone && at != std::make_pair(kind, index) && !own) {
                        ++onOthers;
                        others.insert(name(at.first, at.second));
                    }
                }
            row.shown = pixels > 0;
            row.gap = named.right <= named.left ? kReach
                                                : std::max({0, named.left - drawn.right, drawn.left - named.right,
                                                            named.top - drawn.bottom, drawn.top - named.bottom});
            row.onOthers = pixels > 0 ? float(onOthers) / float(pixels) : 0.0f;
            for (const std::string& other : others)
                row.standsOn += (row.standsOn.empty() ? "" : ", ") + other;
            rows.push_back(row);
            // The player clicks what the arrow names: the next step comes.
            const TPoint click((named.left + named.right) / 2, (named.top + named.bottom) / 2);
            screen->OnMouseMove(&click);
            screen->OnMouseDown(&click);
            screen->OnMouseUp(&click);
        }
        EXPECT_EQ(measured.size(), 3u) << setting << ": the tab, card and sell button steps";
        screen.reset();
    }
    for (const PointerRow& p : rows) {
        std::printf("%s | %s | %s | %d px from it | %.0f%% on %s\n", p.setting.c_str(), p.view.c_str(),
                    p.target.c_str(), p.gap, 100.0 * p.onOthers, p.standsOn.empty() ? "nothing" : p.standsOn.c_str());
        EXPECT_TRUE(p.Passes()) << p.setting << ": the pointer at " << p.target << " is "
                                << (p.shown ? "" : "not drawn, ") << p.gap << " px from it and "
                                << std::lround(100 * p.onOthers) << "% on " << p.standsOn;
    }
}

// Week 1's tutorial has the player drag the fish food, then the vacuum pump, which stand side by
// side: each step's pointer stands beside its own stack and on neither the other stack nor a fish.
TEST_F(FloorCheckTest, TheTutorialPointerStandsBesideTheStackItAsksFor) {
    ShopWorld& w = StoryWeek(1);
    FurnishStoryWeek(w, 1, false);
    Settle(w);
    const std::vector<PointerRow> rows = MeasurePointers(w, Source(), "story week 1");
    int stacks = 0;
    for (const PointerRow& r : rows)
        if (r.target == "fish food" || r.target == "vacuum pump") {
            ++stacks;
            EXPECT_TRUE(r.Passes()) << r.target << ": " << r.gap << " px from it, " << std::lround(100 * r.onOthers)
                                    << "% on " << r.standsOn;
        }
    EXPECT_EQ(stacks, 2);
    // The pointer at the fish food, for a look, on the side the game chooses for it.
    w.mViewOffset = TVec2(0.0f, 0.0f);
    w.mPointerTarget = w.GetSupplyByKind(kSupplyFishFood);
    w.mPointerShown = true;
    w.PlaceTutorialPointer();
    const FloorPixels frame = Source()({}, TRect(0, 0, 800, 600));
    w.mPointerShown = false;
    EXPECT_TRUE(WritePreviewPng("floor_pointer_fish_food.png", 800, 600,
                                [&](int x, int y) { return frame[size_t(y * 800 + x)]; }));
}

// No two fittings the floor has at once stand on one cell, whether the layout files or the world's
// own table of fixed fittings place them.
TEST_F(FloorCheckTest, NoTwoFootprintsShareACell) {
    const std::vector<Footprint> movable = ReadMovableFootprints(kFootprints);
    ASSERT_FALSE(movable.empty()) << kFootprints;
    const auto check = [&](ShopWorld& w, const std::string& setting) {
        const std::vector<SharedCells> shared = FindSharedCells(PresentFootprints(w, movable));
        EXPECT_TRUE(shared.empty()) << setting << ": " << SharedText(shared);
    };
    for (bool older : {false, true}) {
        ShopWorld& w = StoryWeek(1);
        for (int week = 1; week <= 52; ++week) {
            FurnishStoryWeek(w, week, older);
            check(w, "story week " + std::to_string(week) + (older ? " (fish tanks, bird cage)" : ""));
        }
    }
    for (ChallengeLevel level : kChallengeLevels)
        check(ChallengeWorld(level), "challenge level " + std::to_string(Number(level)));
}

// The cells listed for the check are the ones the layouts block and place the fittings on.
TEST_F(FloorCheckTest, TheListedFootprintsAreTheLayoutsOwn) {
    const std::vector<Footprint> movable = ReadMovableFootprints(kFootprints);
    ASSERT_EQ(movable.size(), 15u) << kFootprints;
    FloorGrid grid;
    for (const Footprint& f : movable)
        for (const CellPos& c : f.cells)
            EXPECT_TRUE(grid.CellAt(c.x, c.y).mObstacle) << f.name << " at " << c.x << "," << c.y;

    // Records 1, 4, 5, 6, 7..15, 16 and 18 of the floor layout, in the list's order.
    const int records[15] = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18};
    WordList words;
    ASSERT_TRUE(words.ReadFile("layouts/shop01.lay"));
    std::vector<TVec2> placed;
    for (int record = 1; record <= 18; ++record) {
        float x = 0, y = 0;
        int cellX = 0, cellY = 0;
        ASSERT_TRUE(words.NextFloat(x) && words.NextFloat(y) && words.NextInt(cellX) && words.NextInt(cellY));
        placed.push_back(TVec2(x, y));
    }
    for (size_t i = 0; i < movable.size(); ++i) {
        TVec2 mean;
        for (const CellPos& c : movable[i].cells)
            mean = mean + grid.CellAt(c.x, c.y).mPoint * (1.0f / float(movable[i].cells.size()));
        const TVec2 at = placed[size_t(records[i] - 1)];
        EXPECT_NEAR(at.x, mean.x, 0.1f) << movable[i].name;
        EXPECT_NEAR(at.y, mean.y + 17.0f, 0.1f) << movable[i].name;
    }
}

TEST_F(FloorCheckTest, FindsTwoFootprintsOnOneCellButNotACageOnItsCounter) {
    const std::vector<Footprint> footprints = {
        {"the gravel station", {{10, 6}, {11, 6}}},
        {"the water station", {{9, 6}, {10, 6}}},
        {"the bird cage", {{7, 12}, {8, 12}}},
        {"the parrot counter's middle", {{7, 12}, {8, 12}, {9, 12}}},
        {"fish food", {{14, 3}}},
    };
    const std::vector<SharedCells> shared = FindSharedCells(footprints);
    EXPECT_EQ(SharedText(shared), "the gravel station and the water station: 10,6; ");
}

// A stack set down behind the sales counter is reported hidden by it; the newspaper set in front
// of the bird seed shows, but a click on it finds the bird seed, which is picked first.
TEST_F(FloorCheckTest, NamesWhatHidesAThingAndWhatSwallowsItsClicks) {
    ShopWorld& w = StoryWeek(19);
    FurnishStoryWeek(w, 19, false);
    FRActor& food = *w.GetSupplyByKind(kSupplyFishFood);
    FRActor& seed = *w.GetSupplyByKind(kSupplyBirdSeed);
    FRActor& paper = *w.GetSupplyByKind(kSupplyNewspaper);
    food.SetPosition(600.0f, 260.0f);
    seed.SetPosition(800.0f, 300.0f);
    paper.SetPosition(800.0f, 320.0f);
    Settle(w);
    const std::vector<FloorRow> rows = MeasureFloor(w, Source(), "moved stacks");
    bool foodSeen = false, paperSeen = false;
    for (const FloorRow& r : rows) {
        if (r.object == "fish food") {
            foodSeen = true;
            EXPECT_LT(r.visible, kFloorMinVisible) << r.view;
            EXPECT_EQ(r.cover.rfind("the sales counter", 0), 0u) << r.view << ": " << r.cover;
        }
        if (r.object == "newspaper") {
            paperSeen = true;
            EXPECT_GE(r.visible, kFloorMinVisible) << r.view;
            EXPECT_LT(r.clickable, kFloorMinClickable) << r.view;
        }
    }
    EXPECT_TRUE(foodSeen && paperSeen);
}

// A stack set down over a fish's stock number and drawn in front of the tank hides the number:
// its row fails and names the stack. Without it the same number shows whole.
TEST_F(FloorCheckTest, NamesWhatCoversAStockNumber) {
    ShopWorld& w = StoryWeek(1);
    FurnishStoryWeek(w, 1, false);
    Settle(w);
    FRSalePet* fish = nullptr;
    for (int slot = 0; slot < FRPetCage::kSlots && !fish; ++slot)
        if (FRSalePet* pet = w.mCages[kCageSlotFishTank].GetPet(slot); pet && pet->ShowsStockLabel())
            fish = pet;
    ASSERT_NE(fish, nullptr);
    const std::string object = "the stock number of the " + std::string(kColourNames[Number(fish->GetColour())]) + " " +
                               ShopWorld::SpeciesName(fish->GetSpecies()).CStr() + " in the fish tank";
    const auto numberRow = [&]() -> FloorRow {
        for (const FloorRow& r : MeasureFloor(w, Source(), "covered number"))
            if (r.object == object)
                return r;
        return {};
    };
    const FloorRow clear = numberRow();
    ASSERT_EQ(clear.object, object);
    EXPECT_TRUE(clear.Passes()) << std::lround(100 * clear.visible) << "% shown, under " << clear.cover;

    // The vacuum pump, drawn just after the tank, with its picture centred on the number.
    FRActor& pump = *w.GetSupplyByKind(kSupplyVacuumPump);
    const TRect number = fish->StockLabelScreenRect();
    // Set again where it lands: a stack's picture stands off the position it is given.
    TVec2 at = pump.GetPosition();
    for (int i = 0; i < 2; ++i) {
        const TRect picture = pump.GetSprite()->GetBounds(w.GetViewDrawParams(), -1);
        at = at + TVec2(float(number.left + number.right - picture.left - picture.right) / 2.0f,
                        float(number.top + number.bottom - picture.top - picture.bottom) / 2.0f);
        pump.SetPosition(at.x, at.y);
    }
    const FloorRow covered = numberRow();
    const FloorPixels frame = Source()({}, TRect(0, 0, 800, 600));
    EXPECT_TRUE(WritePreviewPng("floor_covered_stock_number.png", 800, 600,
                                [&](int x, int y) { return frame[size_t(y * 800 + x)]; }));
    ASSERT_EQ(covered.object, object);
    EXPECT_FALSE(covered.Passes()) << std::lround(100 * covered.visible) << "% shown";
    EXPECT_EQ(covered.cover.rfind(ShopWorld::SupplyName(kSupplyVacuumPump).CStr(), 0), 0u) << covered.cover;
}

// A thing half hidden fails: a plain board drawn over the fish food's picture from the left, in
// front of everything but what the check draws on top, moved until about half of it shows.
TEST_F(FloorCheckTest, AThingHalfHiddenFails) {
    ShopWorld& w = StoryWeek(1);
    FurnishStoryWeek(w, 1, false);
    Settle(w);
    FRActor& food = *w.GetSupplyByKind(0);
    TRect board;
    const FloorFrameSource boarded = [&](const std::function<void()>& after, const TRect& region) {
        return Source()(
            [&] {
                Facade().FillRect(board, TVec4(0.2f, 0.6f, 0.3f, 1.0f));
                if (after)
                    after();
            },
            region);
    };
    const auto measure = [&]() -> FloorRow {
        for (const FloorRow& r : MeasureFloor(w, boarded, "half hidden"))
            if (r.object == "fish food" && r.view == "left end")
                return r;
        return {};
    };
    w.mViewOffset = TVec2(w.mScrollMin.x, 0.0f);
    const TRect picture = food.GetSprite()->GetBounds(w.GetViewDrawParams(), -1);
    // The board's right edge, found by halves between the picture's sides.
    int from = picture.left, to = picture.right;
    FloorRow row;
    for (int i = 0; i < 8; ++i) {
        const int edge = (from + to) / 2;
        board = TRect(picture.left - 10, picture.top - 10, edge, picture.bottom + 10);
        row = measure();
        ASSERT_EQ(row.object, "fish food");
        if (std::fabs(row.visible - 0.5f) < 0.05f)
            break;
        (row.visible > 0.5f ? from : to) = edge;
    }
    EXPECT_NEAR(row.visible, 0.5f, 0.05f);
    EXPECT_FALSE(row.Passes()) << std::lround(100 * row.visible) << "% shown, " << std::lround(100 * row.clickable)
                               << "% clickable";
}

// What a cage holds stands in the shape its pictures draw, not merely in their box: a bird moved up
// between the bars to the roof's corner, a fish moved above the water, a rabbit moved to the front
// wall and a dish drawn on the kitty pen's back wall are each reported.
TEST_F(FloorCheckTest, FindsWhatStandsOutsideTheShapeOfItsCage) {
    ShopWorld& w = StoryWeek(25);
    FurnishStoryWeek(w, 25, true);
    Settle(w);
    const DrawParams plain(TVec2(0.0f, 0.0f), 1.0f, 1.0f);
    const auto picture = [&](int slot) { return w.mCages[slot].GetSprite()->GetBounds(plain, -1); };
    // Points of the cages' pictures, from their top-left corners.
    const auto moveTo = [&](int slot, int x, int y) {
        FRSalePet* pet = w.mCages[slot].GetPet(0);
        const TRect at = picture(slot);
        pet->SetPosition(float(at.left + x), float(at.top + y));
        return pet;
    };
    // Above the bird cage's roof, right of its back corner; above the fish tank's left face; the
    // rabbit's paws on the hutch's front corner.
    moveTo(kCageSlotBirdCage, 95, 14);
    moveTo(kCageSlotFishTank, 22, 14);
    moveTo(kCageSlotRabbitPen, 65, 132);
    // A dish on the kitty pen's left wall, drawn with the pen's own gauge.
    FRPetCage& kitty = w.mCages[kCageSlotKittyPen];
    const std::shared_ptr<TTexture> dish = w.GetAssets().GetTexture(TString("food/catbowl_03"));
    ASSERT_TRUE(dish);
    const TRect pen = picture(kCageSlotKittyPen);
    const FloorFrameSource dished = [&](const std::function<void()>& after, const TRect& region) {
        return Source()(
            [&] {
                if (!kitty.IsFeedGaugeHidden()) {
                    const TVec2 view = w.GetViewOffset();
                    dish->DrawAt(float(pen.left + 40) + view.x, float(pen.top + 110) + view.y, 1.0f, 1.0f, 0.0f, 0);
                }
                if (after)
                    after();
            },
            region);
    };
    const std::vector<FloorRow> rows = MeasureFloor(w, dished, "moved out");
    const std::pair<std::string, std::string> expected[] = {
        {"in the bird cage", "perches outside the bars of the bird cage"},
        {"in the fish tank", "swims outside the water and glass of the fish tank"},
        {"in the rabbit pen", "stands with "},
        {"the food gauge of the kitty pen", "stands off the floor of the kitty pen"},
    };
    for (const auto& [object, fault] : expected) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const FloorRow& r) {
            return r.object.find(object) != std::string::npos && r.cover.rfind(fault, 0) == 0;
        });
        ASSERT_NE(row, rows.end()) << object << ": " << fault;
        EXPECT_FALSE(row->Passes()) << row->cover;
    }
}

// A waiting customer set down behind the water station is reported hidden by it, and a bubble
// pushed past the screen's left edge in every view is reported cut by it.
TEST_F(FloorCheckTest, NamesWhatHidesAWaitingCustomerAndCutsItsBubble) {
    ShopWorld& w = StoryWeek(47);
    FurnishStoryWeek(w, 47, false);
    Settle(w);
    FillCustomerSpots(w);
    ASSERT_EQ(w.mCustomers.size(), 4u);
    // The newest customer stands at the last spot: moved off it behind the water station, and
    // another set down by the left wall, where no view of the pan holds the bubble left of him.
    FRCustomer& hidden = *w.mCustomers.front();
    ASSERT_TRUE(hidden.PlaceOnCell(6, 3));
    hidden.UpdateWalk();
    hidden.RefreshDepth();
    FRCustomer& edge = *w.mCustomers.back();
    ASSERT_TRUE(edge.PlaceOnCell(14, 2));
    edge.UpdateWalk();
    edge.RefreshDepth();
    w.SortDrawList();
    const std::vector<FloorRow> rows = MeasureFloor(w, Source(), "moved customers");
    bool hiddenSeen = false, cutSeen = false;
    for (const FloorRow& r : rows) {
        if (r.object == "customer at cell 6,3") {
            hiddenSeen = true;
            EXPECT_LT(r.visible, kFloorMinVisible) << r.view;
            EXPECT_EQ(r.cover.rfind("the water station", 0), 0u) << r.view << ": " << r.cover;
        }
        if (r.object == "wish bubble of the customer at cell 14,2") {
            cutSeen = true;
            EXPECT_EQ(r.view, "any");
            EXPECT_EQ(r.cover.rfind("cut by the screen's left edge", 0), 0u) << r.cover;
        }
    }
    EXPECT_TRUE(hiddenSeen && cutSeen);
}

}  // namespace
