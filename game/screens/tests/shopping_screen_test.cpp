// The shop between weeks over a bare world: the card grid and texts, the tab row, the blink, the
// screen's pages, trading and refusals, the tutorial's targets (good and unusable ones), the
// cheat, closing from the play window and the faults it guards against (no world, a world that
// is gone). Every catalogue entry starts locked; each test offers what it needs.
#include "game/screens/shopping/shopping_screen.h"

#include "engine/graphics/render_facade.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/script/lua.h"
#include "engine/ui/asset_loaders.h"
#include "engine/ui/button.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/actors/tests/world_fixture.h"
#include "game/core/game_mode.h"
#include "game/core/user_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kLowCash[] = "DisplayDialog { 'scripts/ok.lua', title='lowcash', body='lowcashbody' };";
const char kLimit[] = "DisplayDialog { 'scripts/ok.lua', title='purchaselimit', body='purchaselimitbody' };";

class ShoppingTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        mFonts = std::make_unique<TFontLayer>();
        RegisterEngineAssetLoaders();
        mWorld->GetAssets().SetAutoLoad(true);
        CopyAsset("fonts/kidprint.mvec");
        // Tabs 90 wide (they overlap their neighbours by 11 pixels), buttons, the new label.
        for (int i = 0; i < kShopTabCount; ++i)
            for (const char* state : {"off", "on", "over"})
                Picture(std::string(TabImageName(i).CStr()) + "_" + state + ".png", 90, 40, false);
        for (const char* name : {"buy_normal", "buy_hilite", "buy_depress", "sell_normal", "sell_hilite", "sell_depress"})
            Picture(std::string("buttons/") + name + ".png", 30, 25, false);
        mManager = std::make_unique<TWindowManager>();
        mManager->InstallScript();
        ShopWorld::SetScriptSink([this](const char* text) { mScripts.push_back(text); });
        SetChallengeModeQuery([this] { return mChallenge; });
        for (int i = 0; i < ShopCatalog::kEntryCount; ++i)
            mWorld->GetCatalog().EntryAt(i).mUnlockWeek = 99;
        mWorld->mPlayState = kPlayChallenge;  // no tutorial unless a test asks for it
    }
    void TearDown() override {
        mShop.reset();
        ShopWorld::SetScriptSink(nullptr);
        SetChallengeModeQuery(nullptr);
        mManager.reset();
        WorldTest::TearDown();
        mFonts.reset();
    }

    ShopCatalog& Catalog() { return mWorld->GetCatalog(); }
    void OfferUpgrade(UpgradeId id) { Catalog().UpgradeEntry(id).mUnlockWeek = 0; }
    void OfferSupply(int kind) { Catalog().SupplyEntry(kind).mUnlockWeek = 0; }
    // A pet kind with its pen (fish: the tank).
    void OfferPet(PetSpecies species, PetColour colour, UpgradeId pen) {
        Catalog().PetEntry(species, colour).mUnlockWeek = 0;
        mWorld->GetProgress().Upgrade(pen) = 1;
    }
    int& Cash() { return mWorld->GetProgress().At(ProgressRecord::kCash); }

    TShopping& Open() {
        mShop.reset(static_cast<TShopping*>(TShopping::Create()));
        mShop->Init(nullptr);
        return *mShop;
    }
    void Click(int x, int y) {
        TPoint point(x, y);
        mShop->OnMouseMove(&point);
        mShop->OnMouseDown(&point);
        mShop->OnMouseUp(&point);
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            mShop->OnTick();
    }
    static std::string Text(const TString& text) { return text.CStr(); }
    // Two pet cards on the first page (its first and second slots), drawn over a black screen.
    void DrawTwoCardsOverBlack() {
        OfferPet(PetSpecies::kFish, PetColour::kRed, kUpgradeFishTank);
        OfferPet(PetSpecies::kFish, PetColour::kGreen, kUpgradeFishTank);
        Open();
        ASSERT_EQ(mShop->GetPage(0).ShownCount(), 2);
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        mShop->Draw();
        Facade().EndDraw(true);
    }

    std::unique_ptr<TFontLayer> mFonts;
    std::unique_ptr<TWindowManager> mManager;
    std::unique_ptr<TShopping> mShop;
    std::vector<std::string> mScripts;
    bool mChallenge = false;
};

TEST_F(ShoppingTest, OnlyTheFirstEightOfferedCardsTakeGridSlots) {
    // In challenge play the fish page holds ten cards; with every one offered the last two are
    // off the screen.
    mChallenge = true;
    for (UpgradeId id : {kUpgradeFishTank, kUpgradeExoticFishTank, kUpgradeSnails})
        mWorld->GetProgress().Upgrade(id) = 1;
    mWorld->GetProgress().Supply(kSupplyFishFood) = 1;
    mWorld->GetProgress().Supply(kSupplySuperFishFood) = 1;
    TShopping& shop = Open();
    const CatalogPage& page = shop.GetPage(0);
    ASSERT_EQ(page.Size(), 10);
    for (int i = 0; i < page.Size(); ++i)
        ASSERT_TRUE(page.At(i)->IsOffered()) << i;
    const struct {
        int card;
        float x, y;
    } kCases[] = {{0, 40, 110}, {1, 222, 110}, {3, 586, 110}, {4, 40, 315}, {7, 586, 315}, {8, 800, 600}, {9, 800, 600}};
    for (const auto& c : kCases) {
        EXPECT_EQ(page.GridPosition(c.card).x, c.x) << c.card;
        EXPECT_EQ(page.GridPosition(c.card).y, c.y) << c.card;
    }
    // The last slot ends inside the frame at (741, 510): a click there hits the eighth card.
    EXPECT_EQ(page.AreaHitCard(TPoint(740, 509), false), 7);
    EXPECT_EQ(page.AreaHitCard(TPoint(741, 510), false), -1);
    // A card no longer offered (the super fish food sold out) gives its slot to the next one.
    CatalogEntry& food = Catalog().SupplyEntry(kSupplySuperFishFood);
    food.mUnlimited = false;
    food.mCount = 0;
    EXPECT_EQ(page.GridPosition(6).x, 800.0f);
    EXPECT_EQ(page.GridPosition(7).x, 404.0f);
    EXPECT_EQ(page.GridPosition(8).x, 586.0f);
    EXPECT_EQ(page.GridPosition(9).x, 800.0f);
    EXPECT_EQ(page.AreaHitCard(TPoint(410, 320), false), 7);
}

TEST_F(ShoppingTest, CardsTakeDefaultTextsAndScales) {
    OfferUpgrade(kUpgradeSpeed);
    TShopping& shop = Open();
    ShopWorld& world = *mWorld;
    const TVec4 white(1, 1, 1, 1);
    // Yellow hamsters do not exist: the card keeps its default texts.
    CatalogItem hamster(world, 5, nullptr, nullptr, nullptr, white, CatalogItem::kPetKind, 4, 1, 0.0f);
    EXPECT_EQ(Text(hamster.GetTitle()), "Unknown");
    EXPECT_EQ(Text(hamster.GetInfo()), "No description Available.");
    EXPECT_EQ(Text(hamster.GetPriceText()), "PRICE: $5");
    EXPECT_EQ(Text(hamster.GetCountText()), "");
    const struct {
        int category, index;
        float scale;
    } kScales[] = {{CatalogItem::kUpgrade, 12, 1.0f}, {CatalogItem::kUpgrade, 32, 0.1f}, {CatalogItem::kUpgrade, 5, 0.2f},
                   {CatalogItem::kUpgrade, 29, 0.3f}, {CatalogItem::kUpgrade, 16, 0.75f}, {CatalogItem::kUpgrade, 37, 0.75f},
                   {CatalogItem::kUpgrade, 21, 0.5f}, {CatalogItem::kPetKind, 2, 1.4f}, {CatalogItem::kPetKind, 4, 1.0f},
                   {CatalogItem::kPetKind, 6, 1.6f}, {CatalogItem::kPetKind, 1, 1.0f}, {CatalogItem::kSupply, 3, 1.0f}};
    for (const auto& c : kScales)
        EXPECT_FLOAT_EQ(CatalogItem::DefaultScale(c.category, c.index), c.scale) << c.category << " " << c.index;
    // The screen's speed card: its label texts and its live owned flag as the count.
    const CatalogItem& speed = *shop.GetPage(8).At(0);
    EXPECT_EQ(Text(speed.GetTitle()), "shoes1title");
    EXPECT_EQ(Text(speed.GetInfo()), "shoes1info");
    mWorld->GetProgress().Upgrade(kUpgradeSpeed) = 1;
    EXPECT_EQ(Text(speed.GetCountText()), "1");
}

TEST_F(ShoppingTest, PetCardButtonsFollowTheMouse) {
    OfferPet(PetSpecies::kFish, PetColour::kRed, kUpgradeFishTank);
    TShopping& shop = Open();
    const CatalogItem& fish = *shop.GetPage(0).At(0);
    ASSERT_TRUE(fish.HasBuySellButtons());
    const TVec2 grid = shop.GetPage(0).GridPosition(0);
    const TTexture* normal = fish.ButtonImage(false, grid, 0, 0, false).get();
    const TTexture* over = fish.ButtonImage(false, grid, 180, 140, false).get();
    const TTexture* held = fish.ButtonImage(false, grid, 180, 140, true).get();
    ASSERT_TRUE(normal && over && held);
    EXPECT_NE(normal, over);
    EXPECT_NE(over, held);
    // Held but off the button: the normal picture again; the sell button is its own.
    EXPECT_EQ(fish.ButtonImage(false, grid, 100, 140, true).get(), normal);
    EXPECT_NE(fish.ButtonImage(true, grid, 180, 195, true).get(), fish.ButtonImage(true, grid, 180, 140, true).get());
    // Upgrades have no buttons.
    EXPECT_FALSE(shop.GetPage(0).At(5)->HasBuySellButtons());
}

TEST_F(ShoppingTest, TabsLineUpOverTheNonEmptyPagesAndKeepTheHover) {
    OfferUpgrade(kUpgradeFishBreeder);  // fish page
    OfferUpgrade(kUpgradeBirdCage);     // birds page (needs the fish tank)
    mWorld->GetProgress().Upgrade(kUpgradeFishTank) = 1;
    OfferUpgrade(kUpgradeSpeed);  // upgrades page
    TShopping& shop = Open();
    const ShopTabStrip& strip = shop.GetTabStrip();
    EXPECT_FLOAT_EQ(strip.GetTab(0)->GetPosition().x, 83.0f);
    EXPECT_NEAR(strip.GetTab(4)->GetPosition().x, 161.89f, 0.01f);
    EXPECT_NEAR(strip.GetTab(8)->GetPosition().x, 240.78f, 0.01f);
    EXPECT_FLOAT_EQ(strip.GetTab(4)->GetLabelPosition().x, strip.GetTab(4)->GetPosition().x - 8.0f);
    // 117..127 lies on both the fish and the bird tab: whichever has the mouse keeps it.
    TPoint point(100, 74);
    shop.OnMouseMove(&point);
    EXPECT_EQ(strip.GetHovered(), 0);
    point = TPoint(122, 74);
    shop.OnMouseMove(&point);
    EXPECT_EQ(strip.GetHovered(), 0);
    point = TPoint(140, 74);
    shop.OnMouseMove(&point);
    EXPECT_EQ(strip.GetHovered(), 4);
    point = TPoint(122, 74);
    shop.OnMouseMove(&point);
    EXPECT_EQ(strip.GetHovered(), 4);
    // The hovered selected tab shows the over picture.
    EXPECT_EQ(strip.GetTab(4)->GetSprite()->GetTexture(), strip.GetTab(4)->GetImage(2));
    EXPECT_EQ(strip.GetTab(0)->GetSprite()->GetTexture(), strip.GetTab(0)->GetImage(1));
    // Clicking the birds tab shows the bird page with its bars.
    Click(170, 74);
    EXPECT_EQ(shop.GetCurrentPage(), 4);
    EXPECT_EQ(shop.GetBarsParams().mColor.g, 0.6f);
    // Once the bird page is empty its tab is gone from the row and from clicks.
    Catalog().UpgradeEntry(kUpgradeBirdCage).mUnlockWeek = 99;
    shop.BuildPages();
    EXPECT_NEAR(strip.GetTab(8)->GetPosition().x, 161.89f, 0.01f);
    Click(0, 0);
    Click(250, 74);  // where the upgrades tab stood
    EXPECT_EQ(shop.GetCurrentPage(), 4);
    Click(170, 74);  // the bird tab's old place: now the upgrades tab
    EXPECT_EQ(shop.GetCurrentPage(), 8);
}

TEST(NewLabelBlinkTest, FadesInAndOutThenHides) {
    const struct {
        unsigned int tick;
        float alpha;
    } kCases[] = {{0, 0.0f},         {15, 0.5f},  {29, 29.0f / 30.0f}, {30, 1.0f}, {45, 0.5f},
                  {59, 1.0f / 30.0f}, {60, 0.0f}, {90, 0.0f},          {119, 0.0f}, {135, 0.5f}};
    for (const auto& c : kCases)
        EXPECT_FLOAT_EQ(NewLabelBlink(c.tick), c.alpha) << c.tick;
    EXPECT_EQ(std::string(TabImageName(7).CStr()), "tabs/accessorytab");
    EXPECT_TRUE(TabImageName(9).IsEmpty());
}

TEST_F(ShoppingTest, OpensOnTheFishPageAndShowsOnlyRealPages) {
    mWorld->GetProgress().At(ProgressRecord::kWeek) = 17;
    OfferUpgrade(kUpgradeFishBreeder);
    TShopping& shop = Open();
    EXPECT_EQ(shop.GetCurrentPage(), 0);
    EXPECT_EQ(shop.GetBarsParams().mColor.g, 0.6f);
    const std::string kCalls[] = {"ShowPage(3.5)", "ShowPage(9)", "ShowPage(-1)", "ShowPage(1e12)", "ShowPage(0/0)"};
    for (const std::string& call : kCalls)
        mManager->GetScript()->DoLuaString(call.c_str());
    EXPECT_EQ(shop.GetCurrentPage(), 3) << "a page number is truncated, as every whole-number argument";
    EXPECT_EQ(shop.GetTabStrip().GetSelected(), 3);
    EXPECT_EQ(shop.GetBarsParams().mColor.r, 0.0f);
    EXPECT_EQ(shop.GetBarsParams().mColor.b, 1.0f);
    EXPECT_EQ(CountLogged("TShopping::LuaShowPage: "), 2) << "1e12 and NaN hold no int";
}

TEST_F(ShoppingTest, BuyingAFishPaysAndCountsAndRemovesTheNewLabel) {
    OfferPet(PetSpecies::kFish, PetColour::kRed, kUpgradeFishTank);
    Cash() = 100;
    TShopping& shop = Open();
    const CatalogItem& fish = *shop.GetPage(0).At(0);
    EXPECT_TRUE(fish.IsNew());
    EXPECT_TRUE(shop.GetPage(0).HasNew());
    const int price = PetCostToShop(PetSpecies::kFish, PetColour::kRed);
    Click(180, 140);  // the buy button of the first card
    EXPECT_EQ(Cash(), 100 - price);
    EXPECT_EQ(Text(fish.GetCountText()), "1");
    EXPECT_FALSE(fish.IsNew());
    EXPECT_FALSE(shop.GetPage(0).HasNew());
    // The card's picture buys too; the sell button sells one back.
    Click(100, 250);
    EXPECT_EQ(Text(fish.GetCountText()), "2");
    Click(180, 195);
    EXPECT_EQ(Text(fish.GetCountText()), "1");
    EXPECT_EQ(Cash(), 100 - price);
    EXPECT_TRUE(mScripts.empty());
}

// Buying a page's last card takes its tab away: the screen moves to the page it opens on, or,
// when that one has nothing either, to the first tab left in the row.
TEST_F(ShoppingTest, BuyingAPagesLastCardMovesToAPageWithCards) {
    const struct {
        bool fish;
        int page;
    } kCases[] = {{true, 0}, {false, 8}};
    for (const auto& c : kCases) {
        Catalog().PetEntry(PetSpecies::kFish, PetColour::kRed).mUnlockWeek = c.fish ? 0 : 99;
        mWorld->GetProgress().Upgrade(kUpgradeFishTank) = 1;
        OfferUpgrade(kUpgradeSpeed);            // upgrades page
        OfferUpgrade(kUpgradePuppyAutoFeeder);  // the puppy feeder: the puppies page's only card
        mWorld->GetProgress().Upgrade(kUpgradePuppyPen) = 1;
        mWorld->GetProgress().Upgrade(kUpgradePuppyAutoFeeder) = 0;
        mWorld->GetProgress().Supply(kSupplyDogFood) = 1;
        Catalog().UpgradeEntry(kUpgradePuppyAutoFeeder).mCount = 1;
        Cash() = 5000;
        TShopping& shop = Open();
        ASSERT_EQ(shop.GetPage(2).ShownCount(), 1) << c.fish;
        const float puppyTab = shop.GetTabStrip().GetTab(2)->GetPosition().x;
        Click(int(puppyTab) + 5, 74);
        ASSERT_EQ(shop.GetCurrentPage(), 2) << c.fish;
        Click(100, 250);  // the feeder's picture
        ASSERT_EQ(mWorld->GetProgress().Upgrade(kUpgradePuppyAutoFeeder), 1) << c.fish;
        EXPECT_TRUE(shop.GetPage(2).IsEmpty());
        EXPECT_EQ(shop.GetCurrentPage(), c.page) << c.fish;
        EXPECT_EQ(shop.GetTabStrip().GetSelected(), c.page) << c.fish;
        EXPECT_EQ(shop.GetBarsParams().mColor.b, TShopping::PageTint(c.page).b) << c.fish;
        EXPECT_EQ(shop.GetBarsParams().mColor.g, TShopping::PageTint(c.page).g) << c.fish;
        EXPECT_GT(shop.GetPage(shop.GetCurrentPage()).ShownCount(), 0) << c.fish;
    }
}

TEST_F(ShoppingTest, RefusedBuysShowTheirDialogAndChangeNothing) {
    OfferPet(PetSpecies::kFish, PetColour::kRed, kUpgradeFishTank);
    OfferSupply(2);
    mWorld->GetProgress().Supply(kSupplyBirdSeed) = 1;  // held already
    OfferUpgrade(kUpgradeFishBreeder);
    Cash() = 1;
    TShopping& shop = Open();
    const CatalogPage& page = shop.GetPage(0);
    const CatalogItem& fish = *page.At(0);
    Click(180, 140);
    ASSERT_EQ(mScripts.size(), 1u);
    EXPECT_EQ(mScripts[0], kLowCash);
    EXPECT_EQ(Cash(), 1);
    EXPECT_EQ(Text(fish.GetCountText()), "0");
    EXPECT_TRUE(fish.IsNew());
    EXPECT_TRUE(page.HasNew());
    // A held supply is not bought twice, whatever the cash.
    Cash() = 1000;
    CatalogItem newspaper(*mWorld, 50, nullptr, mWorld->GetSupplyFlagAddress(kSupplyBirdSeed),
                          &Catalog().SupplyEntry(kSupplyBirdSeed), TVec4(1, 1, 1, 1), CatalogItem::kSupply, 2, 0, 0.0f);
    shop.BuyItem(newspaper);
    ASSERT_EQ(mScripts.size(), 2u);
    EXPECT_EQ(mScripts[1], kLimit);
    EXPECT_EQ(Cash(), 1000);
    EXPECT_EQ(mWorld->GetProgress().Supply(kSupplyBirdSeed), 1);
    // Selling a kind with none in stock.
    Click(180, 195);
    ASSERT_EQ(mScripts.size(), 3u);
    EXPECT_NE(mScripts[2].find("nopetstosell"), std::string::npos);
    // A code without a dialog shows nothing.
    shop.ShowRefusal(0);
    shop.ShowRefusal(42);
    EXPECT_EQ(mScripts.size(), 3u);
}

TEST_F(ShoppingTest, TutorialTargetsLimitClicksAndUnusableOnesAreDropped) {
    OfferPet(PetSpecies::kFish, PetColour::kRed, kUpgradeFishTank);
    OfferUpgrade(kUpgradeBirdCage);     // birds page
    OfferUpgrade(kUpgradeFishBreeder);  // the fish page's second card
    Cash() = 100;
    TShopping& shop = Open();
    // A tab target: the fish tab does nothing, the birds tab shows its page and clears it.
    mWorld->mShopTargetKind = ShopTargetKind::kTab;
    mWorld->mShopTargetIndex = 4;
    Ticks(1);
    ASSERT_TRUE(shop.IsArrowPlaced());
    // Above the tab: beside it the arrow stood on the next tab.
    EXPECT_FLOAT_EQ(shop.GetArrowPosition().x, shop.GetTabStrip().GetTab(4)->GetPosition().x);
    EXPECT_FLOAT_EQ(shop.GetArrowPosition().y, shop.GetTabStrip().GetTab(4)->GetPosition().y - 49.0f);
    Click(60, 74);
    EXPECT_EQ(shop.GetCurrentPage(), 0);
    EXPECT_EQ(mWorld->mShopTargetKind, ShopTargetKind::kTab);
    Click(170, 74);
    EXPECT_EQ(shop.GetCurrentPage(), 4);
    EXPECT_EQ(mWorld->mShopTargetKind, ShopTargetKind::kNone);
    EXPECT_FALSE(shop.IsArrowPlaced());
    shop.ShowPage(0);
    // A buy target on the first card points below it; a click on another card's area does nothing.
    mWorld->mShopTargetKind = ShopTargetKind::kBuy;
    mWorld->mShopTargetIndex = 0;
    Ticks(1);
    EXPECT_FLOAT_EQ(shop.GetArrowPosition().y, 185.0f);
    const int cash = Cash();
    Click(250, 200);
    EXPECT_EQ(Cash(), cash);
    EXPECT_TRUE(mScripts.empty());
    Click(180, 140);
    EXPECT_LT(Cash(), cash);
    EXPECT_EQ(mWorld->mShopTargetKind, ShopTargetKind::kNone);
    // Targets the screen cannot show would hold every click for ever: each is dropped.
    const struct {
        ShopTargetKind kind;
        int index;
    } kBad[] = {{ShopTargetKind::kTab, 11},  {ShopTargetKind::kTab, -1},         {ShopTargetKind::kTab, 1},
                {ShopTargetKind::kBuy, 40},  {ShopTargetKind::kBuy, 9},          {ShopTargetKind::kSell, 5},
                {ShopTargetKind::kSell, -3}, {static_cast<ShopTargetKind>(5), 0}};
    for (const auto& c : kBad) {
        mWorld->mShopTargetKind = c.kind;
        mWorld->mShopTargetIndex = c.index;
        Ticks(1);
        EXPECT_EQ(mWorld->mShopTargetKind, ShopTargetKind::kNone) << int(c.kind) << " " << c.index;
        EXPECT_FALSE(shop.IsArrowPlaced());
    }
}

TEST_F(ShoppingTest, StoryPlayStartsTheShoppingTutorialAndMovesTheButtons) {
    CopyAsset("tutorials/shopping.tut");
    mWorld->mPlayState = kPlayStory;
    TShopping& shop = Open();
    TWindow* buttons[2] = {TButton::Create(), TButton::Create()};
    buttons[0]->SetName("continue");
    buttons[1]->SetName("skiptutorial");
    for (TWindow* button : buttons)
        shop.AddChild(button, false);
    const auto at = [](TWindow* button) { return std::make_pair(button->GetRect().left, button->GetRect().top); };
    Ticks(1);
    ASSERT_TRUE(mWorld->IsTutorialRunning());
    EXPECT_EQ(mWorld->mPlayState, kPlayTutorial);
    EXPECT_EQ(shop.GetTicks(), 1u);
    EXPECT_EQ(at(buttons[0]), std::make_pair(600, 750)) << "continue waits below the screen";
    EXPECT_EQ(at(buttons[1]), std::make_pair(660, 6)) << "skip at the top right, clear of the cards";
    mWorld->StopTutorial(true);
    Ticks(1);
    EXPECT_FALSE(mWorld->IsTutorialRunning());  // done: not started again
    EXPECT_EQ(at(buttons[0]), std::make_pair(600, 520));
    EXPECT_EQ(at(buttons[1]), std::make_pair(100, 650)) << "skip below the screen";
}

TEST_F(ShoppingTest, ATutorialSkippedInTheShopStaysSkippedWhenTheWeekIsPlayedAgain) {
    // Week 1's snapshot was saved before the shop opened; week 2's Retry and Continue start from it.
    CopyAsset("tutorials/shopping.tut");
    UserMap registry;
    registry.AddUser("Anna");
    SetCurrentPlayerQuery([] { return TString("Anna"); });
    mWorld->mPlayState = kPlayStory;
    mWorld->GetProgress().At(ProgressRecord::kWeek) = 1;
    ASSERT_TRUE(mWorld->SaveWeekSnapshot(1));
    mWorld->GetProgress().At(ProgressRecord::kWeek) = 2;
    Open();
    Ticks(1);
    ASSERT_TRUE(mWorld->IsTutorialRunning());
    mWorld->StopTutorial(true);  // Skip Tutorial
    Ticks(1);

    const bool loaded = mWorld->LoadWeekSnapshot(1);
    SetCurrentPlayerQuery(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(mWorld->IsTutorialDone(kTutorialShopping));
    mWorld->mPlayState = kPlayStory;
    Open();
    Ticks(1);
    EXPECT_FALSE(mWorld->IsTutorialRunning()) << "the shop opens again without its tutorial";
}

TEST_F(ShoppingTest, TheCheatRaisesTheCashInSteps) {
    const struct {
        int before, after;
    } kCases[] = {{980000, 990101}, {995000, 995101}, {999900, 999901}, {999999, 1000000}, {1000000, 1000000}};
    TShopping& shop = Open();
    mWorld->mCheat = true;
    for (const auto& c : kCases) {
        Cash() = c.before;
        shop.OnTick();
        EXPECT_EQ(Cash(), c.after) << c.before;
    }
}

TEST_F(ShoppingTest, WithoutItsWorldTheShopIsNotMadeOrActs) {
    TShopping& shop = Open();
    mWorld.reset();
    Ticks(3);
    EXPECT_EQ(shop.GetTicks(), 0u);
    Click(180, 140);
    shop.Draw();
    mShop.reset();
    EXPECT_EQ(TShopping::Create(), nullptr);
}

TEST_F(ShoppingTest, TheLuaFunctionIsLeftToASuccessor) {
    std::unique_ptr<TShopping> first(static_cast<TShopping*>(TShopping::Create()));
    first->Init(nullptr);
    TShopping& second = Open();
    first.reset();
    mManager->GetScript()->DoLuaString("ShowPage(5)");
    EXPECT_EQ(second.GetCurrentPage(), 5);
}

TEST_F(ShoppingTest, ClosingPopsTheShopsOwnModalAndWhatIsAboveIt) {
    auto* root = new TScreen();
    mManager->SetRootWindow(root);
    auto* shopModal = new TModalWindow();  // pushing makes it a child of the one below
    mManager->PushModal(shopModal);
    auto* shop = static_cast<TShopping*>(TShopping::Create());
    shopModal->AddChild(shop, false);
    shop->Init(nullptr);
    mManager->PushModal(new TModalWindow());  // a dialog over the shop
    mWorld->mCloseShopping = true;
    shop->OnTick();
    EXPECT_FALSE(mWorld->mCloseShopping);
    EXPECT_EQ(mManager->GetTopModal(), root);
    mManager->RunDeferredDeletes();
}

}  // namespace

// The cash stands in its box at the bottom left, right of the word "Cash", on every page: the
// amount's ink (the cash colour, far bluer than the cream) lies inside the box's frame.
TEST_F(ShoppingTest, TheCashStandsInsideItsBoxOnEveryPage) {
    CopyAsset("backgrounds/shopping.png");
    Cash() = 310;
    Open();
    // Inside the drawn frame (x 40-41 and 298-299, y 528-529 and 580-581); "Cash" ends before x 100.
    constexpr int kLeft = 100, kTop = 530, kRight = 298, kBottom = 580;
    for (int page = 0; page < kShopTabCount; ++page) {
        mShop->ShowPage(page);
        ASSERT_TRUE(Facade().BeginDraw(false));
        mShop->Draw();
        Facade().EndDraw(true);
        int ink = 0, inside = 0;
        for (int y = 400; y < 600; ++y)
            for (int x = 0; x < 400; ++x) {
                const uint32_t p = Pixel(x, y);
                const int g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                if (b < g + 60)
                    continue;
                ++ink;
                inside += x >= kLeft && x < kRight && y >= kTop && y < kBottom ? 1 : 0;
            }
        EXPECT_GT(ink, 100) << "page " << page << ": the amount is drawn";
        EXPECT_EQ(inside, ink) << "page " << page << ": the amount within its box";
    }
}

// The price bars' picture covers all eight slots; only the slots that hold a card show it.
TEST_F(ShoppingTest, PriceBarsShowOnlyUnderTheCardsShown) {
    Picture("backgrounds/shopping_bars.png", 800, 600, false);  // bars everywhere, to see the clipping
    ASSERT_NO_FATAL_FAILURE(DrawTwoCardsOverBlack());
    const struct {
        int x, y;
        bool bar;
    } kCases[] = {{50, 220, true},  {232, 220, true},  {414, 220, false}, {596, 220, false},
                  {50, 425, false}, {232, 425, false}, {30, 220, false},  {208, 220, false}};
    for (const auto& c : kCases)
        EXPECT_EQ((Pixel(c.x, c.y) & 0xffffff) != 0, c.bar) << c.x << ", " << c.y;
}

// A page lays out only the cards it has: the card picture goes under each shown card, centred on
// its area (so it may reach past it), and an empty slot shows the wall.
TEST_F(ShoppingTest, CardsAreDrawnOnlyInTheSlotsAPageFills) {
    Picture("backgrounds/shopping_card.png", 171, 201, false);
    ASSERT_NO_FATAL_FAILURE(DrawTwoCardsOverBlack());
    const struct {
        int x, y;
        bool card;
        const char* what;
    } kCases[] = {{117, 300, true, "first slot"},        {299, 120, true, "second slot"},
                  {34, 200, true, "past the first area"}, {491, 300, false, "third slot, empty"},
                  {117, 420, false, "fifth slot, empty"},   {20, 200, false, "the wall beside"}};
    for (const auto& c : kCases)
        EXPECT_EQ((Pixel(c.x, c.y) & 0xffffff) != 0, c.card) << c.what;
}

// A card still marked NEW! shows its stock count whole: the flag stands clear of it.
TEST_F(ShoppingTest, ANewCardsFlagLeavesItsStockCountInSight) {
    CopyAsset("images/newflag.png");
    mWorld->RenderTextTextures();
    ASSERT_TRUE(mWorld->GetNewLabelTexture());
    OfferPet(PetSpecies::kFish, PetColour::kRed, kUpgradeFishTank);
    Open();
    CatalogItem& fish = *mShop->GetPage(0).At(0);
    // The first slot's count, between its buy and sell buttons, on a white screen.
    const auto countPixels = [&] {
        EXPECT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(1, 1, 1, 1));
        mShop->Draw();
        Facade().EndDraw(true);
        std::vector<uint32_t> pixels;
        for (int y = 110 + 46; y < 110 + 74; ++y)
            for (int x = 40 + 125; x < 40 + 155; ++x)
                pixels.push_back(Pixel(x, y) & 0xFFFFFF);
        return pixels;
    };
    ASSERT_TRUE(fish.IsNew());
    const std::vector<uint32_t> marked = countPixels();
    fish.GetEntry()->mSeen = true;
    ASSERT_FALSE(fish.IsNew());
    const std::vector<uint32_t> seen = countPixels();
    EXPECT_EQ(marked, seen) << "the NEW! flag is drawn over the count";
    EXPECT_GT(std::count(seen.begin(), seen.end(), 0u), 10) << "the count is drawn there";
}
