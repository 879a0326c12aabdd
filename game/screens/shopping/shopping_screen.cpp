// The shopping screen: its life, the tick with the tutorial's pointer, the mouse and trading.
#include "game/screens/shopping/shopping_screen.h"

#include "engine/core/asset_map.h"
#include "engine/core/log.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/script/lua_binding.h"
#include "engine/script/script_number.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"
#include "engine/ui/button.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/actors/tool.h"
#include "game/core/game_font.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"
#include "game/core/step_length.h"
#include "game/core/upgrade_image.h"
#include "game/core/usage_metrics.h"
#include "game/screens/game_context.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kCashCeiling = 1000000;
// The tab's arrow: from the tab's middle up past its top half (58 pixels tall) to the arrow's
// middle, and its size, so that it fits between the screen's top and the tab.
constexpr float kTabArrowRise = 49.0f;
constexpr float kTabArrowScale = 0.8f;
// The sell button's arrow, beside the button, would cross the price below it at full size: it is
// drawn smaller and a little higher, still pointing at the button. Its tip reaches a little into
// the button: short of it, the tip would rest on the card, where a click buys.
constexpr float kSellArrowScale = 0.7f;
constexpr float kSellArrowRise = 6.5f;
constexpr float kSellArrowTipInside = 3.0f;
// The arrow picture's tip, from its middle, at full size.
constexpr float kArrowTipReach = 24.0f;
// The click prompt stands a little above its place on the floor, beside the cash: 50 pixels up
// the tail of the tutorial's bubble (placed below the cards) ran into it.
constexpr float kPromptRise = 25.0f;
// Skip Tutorial stands at the top right, beside the title and above the tabs: clear of the cards
// of every page, of the cash and of the click prompt.
const TPoint kSkipButtonAt(660, 6);
// The room the tutorial's bubble may take: below the upper row of cards (their frames reach 5
// pixels past the card), above the click prompt; a card's frame reaches 10 pixels left of it.
constexpr int kBubbleRoomLeft = 30, kBubbleRoomRight = 800, kBubbleRoomTop = 310, kBubbleRoomBottom = 530;
constexpr int kCardFrameMargin = 10;
// A full page leaves only the strip below the lower row, right of the cash: the bubble stretches
// over its upper part on one line (the picture's top rows are clear), the click prompt below it.
const TRect kBubbleStrip(305, 510, 795, 566);
const TVec2 kStripPromptShift(80.0f, 7.0f);
const char kLuaName[] = "ShowPage";
// The 800 x 600 background's centre: it covers the screen from column 0 to column 799.
const TVec2 kBackgroundAt(400.0f, 300.5f);
const TVec4 kCashColour(0.4f, 0.0f, 1.0f, 1.0f);

// Every week opens on the fish page.
constexpr std::array<int, 53> kStartPages{};

const TVec4 kPageTints[kShopTabCount] = {
    TVec4(1.0f, 0.6f, 0.0f, 1.0f), TVec4(1.0f, 0.0f, 0.0f, 1.0f),  TVec4(0.6f, 0.2f, 1.0f, 1.0f),
    TVec4(0.0f, 0.2f, 1.0f, 1.0f), TVec4(0.0f, 0.6f, 1.0f, 1.0f),  TVec4(0.6f, 0.8f, 0.0f, 1.0f),
    TVec4(0.0f, 0.6f, 0.0f, 1.0f), TVec4(1.0f, 0.8f, 0.0f, 1.0f),  TVec4(0.64f, 0.33f, 0.18f, 1.0f)};

// A page's cards: (category, index, colour); category -1 marks a challenge-only upgrade and
// category -2 "every adoptable pet of species index".
struct CardRef {
    int category, index, colour;
};
constexpr int kPet = CatalogItem::kPetKind, kSup = CatalogItem::kSupply, kUpg = CatalogItem::kUpgrade;
constexpr int kChallengeUpgrade = -1, kAdoptables = -2;
constexpr CardRef PetCard(PetSpecies species, PetColour colour) { return {kPet, Number(species), Number(colour)}; }
constexpr CardRef AdoptablesCard(PetSpecies species) { return {kAdoptables, Number(species), 0}; }
constexpr CardRef UpgradeCard(UpgradeId id, int category = kUpg) { return {category, Number(id), 0}; }
const std::vector<CardRef> kPageCards[kShopTabCount] = {{PetCard(PetSpecies::kFish, PetColour::kRed),
                                                         PetCard(PetSpecies::kFish, PetColour::kGreen),
                                                         PetCard(PetSpecies::kFish, PetColour::kBlue),
                                                         PetCard(PetSpecies::kFish, PetColour::kYellow),
                                                         PetCard(PetSpecies::kFish, PetColour::kRainbow),
                                                         UpgradeCard(kUpgradeExoticFishTank),
                                                         {kSup, kSupplySuperFishFood, 0},
                                                         UpgradeCard(kUpgradeSnails),
                                                         UpgradeCard(kUpgradeUltraFishTank, kChallengeUpgrade),
                                                         UpgradeCard(kUpgradeFishBreeder)},
                                                        {UpgradeCard(kUpgradeRabbitPen, kChallengeUpgrade),
                                                         PetCard(PetSpecies::kRabbit, PetColour::kRed),
                                                         PetCard(PetSpecies::kRabbit, PetColour::kGreen),
                                                         PetCard(PetSpecies::kRabbit, PetColour::kBlue),
                                                         UpgradeCard(kUpgradeRabbitAutoFeeder),
                                                         UpgradeCard(kUpgradeRabbitUltraFeeder)},
                                                        {UpgradeCard(kUpgradePuppyPen),
                                                         UpgradeCard(kUpgradePuppyAutoFeeder),
                                                         UpgradeCard(kUpgradePuppyUltraFeeder),
                                                         AdoptablesCard(PetSpecies::kPuppy)},
                                                        {UpgradeCard(kUpgradeKittyPen),
                                                         UpgradeCard(kUpgradeKittenAutoFeeder),
                                                         UpgradeCard(kUpgradeKittenUltraFeeder),
                                                         UpgradeCard(kUpgradeSelfCleaningLitter),
                                                         AdoptablesCard(PetSpecies::kKitten)},
                                                        {UpgradeCard(kUpgradeBirdCage),
                                                         PetCard(PetSpecies::kBird, PetColour::kRed),
                                                         PetCard(PetSpecies::kBird, PetColour::kBlue),
                                                         UpgradeCard(kUpgradeExoticBirdCage),
                                                         PetCard(PetSpecies::kBird, PetColour::kYellow),
                                                         PetCard(PetSpecies::kBird, PetColour::kRainbow),
                                                         UpgradeCard(kUpgradeBirdAutoFeeder),
                                                         UpgradeCard(kUpgradeBirdUltraFeeder)},
                                                        {UpgradeCard(kUpgradeHedgehogPen),
                                                         PetCard(PetSpecies::kHedgehog, PetColour::kRed),
                                                         PetCard(PetSpecies::kHedgehog, PetColour::kGreen),
                                                         PetCard(PetSpecies::kHedgehog, PetColour::kBlue),
                                                         UpgradeCard(kUpgradeHedgehogAutoFeeder),
                                                         UpgradeCard(kUpgradeHedgehogUltraFeeder)},
                                                        {UpgradeCard(kUpgradeHamsterPen),
                                                         PetCard(PetSpecies::kHamster, PetColour::kRed),
                                                         PetCard(PetSpecies::kHamster, PetColour::kGreen),
                                                         PetCard(PetSpecies::kHamster, PetColour::kBlue),
                                                         UpgradeCard(kUpgradeHamsterAutoFeeder),
                                                         UpgradeCard(kUpgradeHamsterUltraFeeder)},
                                                        {UpgradeCard(kUpgradePegboard),
                                                         {kSup, kSupplyBone, 0},
                                                         {kSup, kSupplyBlackCollar, 0},
                                                         {kSup, kSupplyBlueCollar, 0},
                                                         {kSup, kSupplyRedCollar, 0},
                                                         {kSup, kSupplyDiver, 0},
                                                         {kSup, kSupplyHamsterWheel, 0}},
                                                        {UpgradeCard(kUpgradeSpeed),
                                                         UpgradeCard(kUpgradeCleanBot),
                                                         UpgradeCard(kUpgradeVetStation),
                                                         UpgradeCard(kUpgradeSpringDecals),
                                                         UpgradeCard(kUpgradeSummerDecals),
                                                         UpgradeCard(kUpgradeFallDecals),
                                                         UpgradeCard(kUpgradeWinterDecals),
                                                         UpgradeCard(kUpgradeGravelStation, kChallengeUpgrade),
                                                         UpgradeCard(kUpgradeSlidingDoor),
                                                         UpgradeCard(kUpgradeCarpet),
                                                         UpgradeCard(kUpgradePawCarpet)}};

// The screen whose member the Lua global calls now: a successor may have bound it already when
// this one is deleted.
TShopping* gBoundScreen = nullptr;

// The adoptable pet whose stock a slot's card shows: the slot taken modulo the number of pets.
const int* AdoptableCount(ShopWorld& world, int slot) {
    const int count = int(world.mAdoptablePets.size());
    if (count <= 0)
        return nullptr;
    FRAdoptablePet* pet = world.GetAdoptablePet(slot % count);
    return pet ? pet->CountRef() : nullptr;
}

void InvalidateAll() {
    if (TWindowManager* manager = TWindowManager::Get())
        manager->Invalidate();
}

}  // namespace

TWindow* TShopping::Create() {
    if (!ShopWorld::Get()) {
        static bool logged = false;
        if (!logged)
            LogPrintf("TShopping: no shop world; the shop is not opened");
        logged = true;
        return nullptr;
    }
    return new TShopping();
}

TShopping::TShopping() : mWorld(ShopWorld::Get()) {
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->SetSection(kUsageShop);
    mTabs = std::make_unique<ShopTabStrip>(*this);
    BuildPages();
    TAssetMap& assets = mWorld->GetAssets();
    mBackground = assets.GetTexture(TString("backgrounds/shopping"));
    mCard = assets.GetTexture(TString("backgrounds/shopping_card.png"));
    mBars = assets.GetTexture(TString("backgrounds/shopping_bars.png"));
    mBarsParams = DrawParams(TVec2(399.0f, 300.5f), 1.0f);
    mCashBlock.reset(TTextBlock::Create(TString(), 200, 200, 0, TString(kGameFont), 42, kCashColour));
    LayoutCash();
    ShowPage(StartPage());
    mMusic = TSound::Get(TString("audio/music/shopping.ogg"), false, kMusicGroup);
    if (mMusic)
        mMusicInstance = mMusic->Play(true);
}

TShopping::~TShopping() {
    mCashBlock.reset();
    if (mMusic)
        mMusic->StopAll();
    if (gBoundScreen == this) {
        if (mScript)
            UnbindLuaMemberOf(mScript, kLuaName, this);
        gBoundScreen = nullptr;
    }
}

bool TShopping::IsLive() const { return mWorld && mWorld == ShopWorld::Get(); }

void TShopping::LogOnce(const std::string& message) {
    if (mLogged.insert(message).second)
        LogPrintf("TShopping: %s", message.c_str());
}

void TShopping::Init(TWindowStyle*) {
    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetScript())
        mScript = manager->GetScript()->GetState();
    if (mScript) {
        BindLuaMember(mScript, kLuaName, this, &TShopping::LuaShowPage);
        gBoundScreen = this;
    }
    StartAnimation(kStepMs, true, true, false);
    mTutorialWasRunning = false;
}

void TShopping::LuaShowPage(double page) {
    int value = 0;
    if (!ScriptNumberToInt(page, &value, "TShopping::LuaShowPage"))
        return;
    if (value < 0 || value >= kShopTabCount) {
        LogOnce("ShowPage: no page " + std::to_string(value));
        return;
    }
    ShowPage(value);
}

TVec4 TShopping::PageTint(int page) {
    return page >= 0 && page < kShopTabCount ? kPageTints[page] : TVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

int TShopping::StartPage() const {
    const int week = std::clamp(mWorld->GetWeek(), 0, int(kStartPages.size()) - 1);
    return kStartPages[size_t(week)];
}

// A page left without cards has lost its tab too: the player is not left facing an empty page
// whose tab is gone, but moved to the page the shop opens on, or the first tab still in the row.
void TShopping::LeaveEmptyPage() {
    if (!mPages[size_t(mCurrentPage)].IsEmpty())
        return;
    if (const int start = StartPage(); !mPages[size_t(start)].IsEmpty())
        return ShowPage(start);
    for (int page = 0; page < kShopTabCount; ++page)
        if (!mPages[size_t(page)].IsEmpty())
            return ShowPage(page);
}

void TShopping::ShowPage(int page) {
    if (page < 0 || page >= kShopTabCount) {
        LogOnce("ShowPage: no page " + std::to_string(page));
        return;
    }
    mCurrentPage = page;
    mTabs->SelectTab(page);
    mBarsParams.mColor = PageTint(page);
    InvalidateAll();
}

const CatalogPage& TShopping::TabPage(int index) const { return mPages[size_t(std::clamp(index, 0, kShopTabCount - 1))]; }

TAssetMap& TShopping::TabAssets() { return mWorld->GetAssets(); }

std::shared_ptr<TTexture> TShopping::TabNewLabel() const { return mWorld->GetNewLabelTexture(); }

void TShopping::MoveChild(const char* name, int x, int y) {
    if (TButton* button = CastToButton(FindChild(name, -1)))
        button->MoveTo(x, y);
}

void TShopping::BuildPages() {
    MoveChild("continue", 600, 520);
    MoveChild("skiptutorial", 100, 650);
    ShopWorld& world = *mWorld;
    ShopCatalog& catalog = world.GetCatalog();
    TAssetMap& assets = world.GetAssets();
    const TVec4 white(1.0f, 1.0f, 1.0f, 1.0f);
    mCards.clear();
    CatalogItem* pets[kPetSpeciesCount][kPetColourCount] = {};
    CatalogItem* supplies[kSupplyCount] = {};
    CatalogItem* upgrades[kUpgradeCount] = {};
    CatalogItem* adoptables[ShopWorld::kAdoptablePetCount] = {};
    const auto add = [this](std::unique_ptr<CatalogItem> card) {
        mCards.push_back(std::move(card));
        return mCards.back().get();
    };
    for (PetSpecies species : kPetSpecies)
        for (PetColour colour : kPetColours) {
            FRSalePet* pet = world.GetSalePet(species, colour);
            // Hedgehogs have no rainbow entry in the catalogue.
            CatalogEntry* entry =
                ShopCatalog::HasPetEntry(species, colour) ? &catalog.PetEntry(species, colour) : nullptr;
            pets[Number(species)][Number(colour)] = add(std::make_unique<CatalogItem>(
                world, PetCostToShop(species, colour), pet ? pet->GetCarrySprite() : nullptr,
                pet ? pet->CountRef() : nullptr, entry, PetTintColor(species, colour), kPet, Number(species),
                Number(colour), 0.0f));
        }
    for (int kind = 0; kind < kSupplyCount; ++kind) {
        const char* image = SupplyImageName(kind);
        supplies[kind] = add(std::make_unique<CatalogItem>(
            world, SupplyCostToShop(kind), image && *image ? assets.GetTexture(TString(image)) : nullptr,
            world.GetSupplyFlagAddress(kind), &catalog.SupplyEntry(kind), white, kSup, kind, 0, 0.0f));
    }
    for (UpgradeId id : kUpgradeIds) {
        const TString image = UpgradeImageName(id);
        upgrades[Index(id)] = add(std::make_unique<CatalogItem>(
            world, UpgradeCostToShop(id), image.IsEmpty() ? nullptr : assets.GetTexture(image),
            world.GetUpgradeFlagAddress(id), &catalog.UpgradeEntry(id), white, kUpg, Number(id), 0, 0.0f));
    }
    for (int slot = 0; slot < ShopWorld::kAdoptablePetCount; ++slot) {
        FRAdoptablePet* pet = world.GetAdoptablePet(slot);
        std::shared_ptr<TTexture> icon = pet && pet->GetSprite() ? pet->GetSprite()->GetTexture() : nullptr;
        adoptables[slot] = add(std::make_unique<CatalogItem>(
            world, 100, icon, AdoptableCount(world, slot), &catalog.AdoptableEntry(slot),
            pet ? pet->GetTint() : white, CatalogItem::kAdoptable, slot, 0, pet ? pet->GetScale() : 0.0f));
    }
    const bool challenge = IsChallengeModeActive();
    for (int page = 0; page < kShopTabCount; ++page) {
        CatalogPage& target = mPages[size_t(page)];
        target.Clear();
        for (const CardRef& ref : kPageCards[page]) {
            switch (ref.category) {
            case kPet:
                target.Add(pets[ref.index][ref.colour]);
                break;
            case kSup:
                target.Add(supplies[ref.index]);
                break;
            case kChallengeUpgrade:
                if (challenge)
                    target.Add(upgrades[ref.index]);
                break;
            case kUpg:
                target.Add(upgrades[ref.index]);
                break;
            case kAdoptables:
                for (int slot = 0; slot < ShopWorld::kAdoptablePetCount; ++slot)
                    if (FRAdoptablePet* pet = world.GetAdoptablePet(slot);
                        pet && Number(pet->GetSpecies()) == ref.index)
                        target.Add(adoptables[slot]);
                break;
            default:
                break;
            }
        }
    }
    catalog.Refresh();
    mTabs->Layout();
}

void TShopping::RebuildItemTexts() {
    for (CatalogPage& page : mPages)
        for (int i = 0; i < page.Size(); ++i)
            page.At(i)->LayoutTexts();
}

void TShopping::LayoutCash() {
    if (mCashBlock)
        PlaceTextRect(*mCashBlock, mCashRect, mCashPoint.x, mCashPoint.y,
                      TString::Format("$%d", mWorld->GetProgress().At(ProgressRecord::kCash)), PlaceAlign::kCentre,
                      PlaceAlign::kStart);
}

void TShopping::PlaceContinueButton(bool show) { MoveChild("continue", 600, show ? 520 : 750); }

void TShopping::PlaceSkipTutorialButton(bool show) {
    if (show)
        MoveChild("skiptutorial", kSkipButtonAt.x, kSkipButtonAt.y);
    else
        MoveChild("skiptutorial", 100, 650);
}

bool TShopping::OnTick() {
    if (!IsLive())
        return true;
    ++mTicks;
    InvalidateAll();
    if (UsageMetrics* metrics = UsageMetrics::Active())
        if (metrics->GetSection() == kUsageMisc)
            metrics->SetSection(kUsageShop);
    ShopWorld& world = *mWorld;
    if (world.mCloseShopping) {
        world.mCloseShopping = false;
        // Our own modal goes, with whatever opened over it; the popping may delete this screen.
        TWindowManager* manager = TWindowManager::Get();
        TModalWindow* own = GetModalParent();
        if (!manager || !own || own == manager->GetRootWindow())
            return true;
        for (int guard = 0; guard < 64; ++guard) {
            const auto& stack = manager->GetModalStack();
            if (std::find(stack.begin(), stack.end(), own) == stack.end())
                break;
            const size_t before = stack.size();
            manager->PopModal();
            if (manager->GetModalStack().size() == before)
                break;  // nothing was popped: never loop forever
        }
        if (TModalWindow* top = manager->GetTopModal())
            top->GetClock()->Start();
        return true;
    }
    if (GameContext* context = GameContext::Get())
        if (!context->IsAutoPauseEnabled())
            context->EnableAutoPause();
    LayoutCash();
    if (world.mPlayState != kPlayChallenge && !world.IsTutorialRunning() && !world.IsTutorialDone(kTutorialShopping)) {
        world.StartTutorial(kTutorialShopping);
        world.mPlayState = kPlayTutorial;
    }
    world.CheckTutorialStep();
    TickTutorialButtons();
    PlaceArrow();
    PlaceTutorialBubble();
    if (world.mCheat) {
        int32_t& cash = world.GetProgress().At(ProgressRecord::kCash);
        if (cash < kCashCeiling) {
            if (cash < 990000)
                cash += 10000;
            if (cash < 999900)
                cash += 100;
            if (cash < kCashCeiling)
                cash += 1;
            InvalidateAll();
        }
    }
    return true;
}

void TShopping::TickTutorialButtons() {
    const bool running = mWorld->IsTutorialRunning();
    // Followed to its end or skipped, the shop's tutorial is over for good: a Continue or a
    // Retry of this week starts from a snapshot saved before the shop opened.
    if (mTutorialWasRunning && !running)
        mWorld->KeepTutorialFlags();
    if (mTicks <= 4 || running != mTutorialWasRunning) {
        PlaceContinueButton(!running);
        PlaceSkipTutorialButton(running);
        const int section = running ? kUsageTutorial : kUsageShop;
        if (UsageMetrics* metrics = UsageMetrics::Active())
            if (metrics->GetSection() != section)
                metrics->SetSection(section);
    }
    mTutorialWasRunning = running;
}

void TShopping::PlaceArrow() {
    ShopWorld& world = *mWorld;
    const ShopTargetKind kind = world.mShopTargetKind;
    const int index = world.mShopTargetIndex;
    if (mArrowPlaced)
        return;
    // A target the screen cannot show would make every click wait for ever: it is dropped.
    const auto drop = [&](const char* why) {
        LogOnce(std::string("tutorial target ") + std::to_string(int(kind)) + " " + std::to_string(index) + ": " + why);
        world.ClearTutorialTarget();
    };
    const CatalogPage& page = mPages[size_t(mCurrentPage)];
    // The targeted card's place on the page, or nothing (the target dropped) when the page does not show it.
    const auto shownCard = [&]() -> std::optional<TVec2> {
        const TVec2 grid = page.GridPosition(index);
        if (index < 0 || index >= page.Size() ||
            (grid.x == CatalogPage::kOffScreenX && grid.y == CatalogPage::kOffScreenY)) {
            drop("no such card shown");
            return std::nullopt;
        }
        return grid;
    };
    switch (kind) {
    case ShopTargetKind::kNone: return;
    case ShopTargetKind::kTab: {
        const ShopTab* tab = mTabs->GetTab(index);
        if (!tab || mPages[size_t(index)].IsEmpty())
            return drop("no such tab shown");
        // Above the tab, pointing down at it: beside it would stand on the next tab.
        mArrowPosition = TVec2(tab->GetPosition().x, tab->GetPosition().y - kTabArrowRise);
        mArrowPlaced = true;
        return;
    }
    case ShopTargetKind::kBuy: {
        const std::optional<TVec2> grid = shownCard();
        if (!grid)
            return;
        mArrowPosition = TVec2(grid->x, grid->y + 75.0f);
        mArrowPlaced = true;
        return;
    }
    case ShopTargetKind::kSell: {
        const std::optional<TVec2> grid = shownCard();
        if (!grid)
            return;
        if (!page.At(index)->HasBuySellButtons())
            return drop("the card has no sell button");
        const TRect& sell = page.At(index)->GetSellRect();
        mArrowPosition = TVec2(grid->x + float(sell.left) + kSellArrowTipInside - kArrowTipReach * kSellArrowScale,
                               grid->y + float(sell.top + sell.bottom) * 0.5f - kSellArrowRise);
        mArrowPlaced = true;
        return;
    }
    }
    drop("no such target kind");  // a value no kind has
}

// The bubble stands clear of the cards, in the room the lower row leaves right of its last card
// (the whole row when it is empty), between the upper row and the click prompt. A page of eight
// cards leaves no such room: the bubble then lies along the strip below the cards.
void TShopping::PlaceTutorialBubble() {
    Tutorial& tutorial = mWorld->mTutorial;
    if (!tutorial.IsRunning() || !tutorial.IsBubbleShown())
        return;
    const int shown = mPages[size_t(mCurrentPage)].ShownCount();
    const TutorialBubble& bubble = tutorial.GetBubble();
    if (shown >= CatalogPage::kShownCards) {
        if (!bubble.IsStrip() && !tutorial.FitBubbleStrip(kBubbleStrip))
            LogOnce("the tutorial's message is too long for the strip below a full page");
        return;
    }
    if (bubble.IsStrip())
        return;  // below every page's cards, with the click prompt under it
    constexpr int kRowCards = CatalogPage::kShownCards / 2;
    const int left = shown <= kRowCards ? kBubbleRoomLeft : CatalogPage::SlotCorner(shown).x - kCardFrameMargin;
    const TRect picture = bubble.GetPictureRect();
    if (picture.Width() > kBubbleRoomRight - left || picture.Height() > kBubbleRoomBottom - kBubbleRoomTop)
        return;
    const TPoint anchor = bubble.GetAnchor();
    const int dx = (left + kBubbleRoomRight - picture.Width()) / 2 - picture.left;
    const int dy = (kBubbleRoomTop + kBubbleRoomBottom - picture.Height()) / 2 - picture.top;
    if (dx != 0 || dy != 0)
        tutorial.MoveBubble(anchor.x + dx, anchor.y + dy);
}

// A page lays out only the cards it has: an empty slot shows the wall, not a blank card.
void TShopping::DrawCards() {
    if (!mCard)
        return;
    const int shown = mPages[size_t(mCurrentPage)].ShownCount();
    for (int slot = 0; slot < shown; ++slot) {
        const TPoint corner = CatalogPage::SlotCorner(slot);
        mCard->DrawAt(float(corner.x) + CatalogPage::kCardWidth * 0.5f, float(corner.y) + CatalogPage::kCardHeight * 0.5f,
                      1.0f, 1.0f, 0.0f, 0);
    }
}

void TShopping::DrawBars(TRenderFacade& renderer) {
    if (!mBars)
        return;
    // The bars picture holds all eight slots' bars: each shows only under a card that is there,
    // not on an empty frame.
    const int shown = mPages[size_t(mCurrentPage)].ShownCount();
    for (int slot = 0; slot < shown; ++slot) {
        const TPoint corner = CatalogPage::SlotCorner(slot);
        TRect clip;
        clip.Intersect(renderer.GetClipRect(), TRect(corner.x, corner.y, corner.x + CatalogPage::kCardWidth,
                                                     corner.y + CatalogPage::kCardHeight));
        if (clip.right <= clip.left || clip.bottom <= clip.top)
            continue;
        renderer.PushClipRect(clip);
        mBars->Draw(mBarsParams);
        renderer.PopClipRect();
    }
}

void TShopping::Draw() {
    if (!IsLive())
        return;
    TRenderFacade* renderer = TRenderFacade::Find();
    if (!renderer || !renderer->Begin2d())
        return;
    if (mBackground)
        mBackground->DrawAt(kBackgroundAt.x, kBackgroundAt.y, 1.0f, 1.0f, 0.0f, 0);
    DrawCards();
    DrawBars(*renderer);
    mPages[size_t(mCurrentPage)].Draw(mMouseX, mMouseY, mButtonHeld);
    mTabs->Draw();
    if (mCashBlock)
        mCashBlock->Draw(mCashRect, 1.0f, 0.0f, 1.0f);
    DrawTutorial();
    renderer->End2d();
}

void TShopping::DrawTutorial() {
    if (!IsLive() || !mWorld->IsTutorialRunning())
        return;
    ShopWorld& world = *mWorld;
    const auto drawArrow = [this](const std::shared_ptr<TTexture>& arrow, float scale, float rotation) {
        if (arrow && mArrowPlaced)
            arrow->DrawAt(mArrowPosition.x, mArrowPosition.y, 1.0f, scale, rotation, 0);
    };
    switch (world.mShopTargetKind) {
    case ShopTargetKind::kNone: break;
    // The tab's arrow is turned to point down and drawn smaller, to fit above the tabs.
    case ShopTargetKind::kTab: drawArrow(world.GetAlertLeftTexture(), kTabArrowScale, -0.5f * 3.14159265f); break;
    case ShopTargetKind::kBuy: drawArrow(world.GetAlertRightTexture(), 1.0f, 0.0f); break;
    case ShopTargetKind::kSell: drawArrow(world.GetAlertRightTexture(), kSellArrowScale, 0.0f); break;
    }
    world.DrawTutorialBubble();
    if (world.mWaitForClick && world.mTutorial.IsBubbleShown() && world.mTutorial.GetBubble().IsStrip())
        world.DrawContinuePrompt(kStripPromptShift.x, kStripPromptShift.y);
    else if (world.mWaitForClick)
        world.DrawContinuePrompt(0.0f, -kPromptRise);
}

bool TShopping::OnMouseDown(const TPoint*) {
    mButtonHeld = true;
    if (IsLive())
        mTabs->UpdateHover(mMouseX, mMouseY);
    InvalidateAll();
    return true;
}

bool TShopping::OnMouseMove(const TPoint* point) {
    if (point) {
        mMouseX = point->x;
        mMouseY = point->y;
    }
    if (IsLive())
        mTabs->UpdateHover(mMouseX, mMouseY);
    InvalidateAll();
    return true;
}

void TShopping::AfterTrade() {
    mWorld->ClearTutorialTarget();
    mArrowPlaced = false;
    RebuildItemTexts();
    mTabs->Layout();
    LeaveEmptyPage();
    InvalidateAll();
}

bool TShopping::OnMouseUp(const TPoint* point) {
    mButtonHeld = false;
    if (!IsLive() || !point)
        return true;
    ShopWorld& world = *mWorld;
    if (world.mWaitForClick) {
        world.mWaitForClick = false;
        return true;
    }
    const TPoint p = *point;
    const ShopTargetKind t = world.mShopTargetKind;
    const int i = world.mShopTargetIndex;
    const bool any = t == ShopTargetKind::kNone;
    if (any || t == ShopTargetKind::kTab) {
        const int k = mTabs->UpdateHover(p.x, p.y);
        if (k != kNoTab && (any || k == i)) {
            if (std::shared_ptr<TSound> click = TSound::Get(TString("audio/sfx/click1.ogg"), true, kEffectsGroup))
                click->Play(false);
            ShowPage(k);
            world.ClearTutorialTarget();
            mArrowPlaced = false;
            InvalidateAll();
            return true;
        }
    }
    CatalogPage& page = mPages[size_t(mCurrentPage)];
    const auto targeted = [&](int c) { return c >= 0 && c < page.Size() && (any || c == i); };
    if (any || t == ShopTargetKind::kBuy) {
        const int c = page.BuyHitCard(p);
        if (targeted(c)) {
            BuyItem(*page.At(c));
            AfterTrade();
            return true;
        }
    }
    if (any || t == ShopTargetKind::kSell) {
        const int c = page.SellHitCard(p);
        if (targeted(c)) {
            CatalogItem& card = *page.At(c);
            if (card.GetCategory() == CatalogItem::kPetKind)
                SellPetItem(card.GetPetSpecies(), card.GetPetColour());
            AfterTrade();
            return true;
        }
    }
    if (any || t == ShopTargetKind::kBuy) {
        const int c = page.AreaHitCard(p, false);
        if (targeted(c)) {
            BuyItem(*page.At(c));
            AfterTrade();
            return true;
        }
    }
    mTabs->UpdateHover(mMouseX, mMouseY);
    return true;
}

void TShopping::BuyItem(CatalogItem& card) {
    ShopWorld& world = *mWorld;
    int code = kTradeUnavailable;
    switch (card.GetCategory()) {
    case CatalogItem::kPetKind:
        code = world.BuyPet(card.GetPetSpecies(), card.GetPetColour());
        break;
    case CatalogItem::kSupply:
        code = world.BuySupply(card.GetIndex());
        break;
    case CatalogItem::kUpgrade: code = world.BuyUpgrade(card.GetUpgrade()); break;
    case CatalogItem::kAdoptable:
        code = world.AdoptPet(card.GetIndex());
        break;
    default:
        break;
    }
    if (code != kTradeDone) {
        ShowRefusal(code);
        return;
    }
    if (CatalogEntry* entry = card.GetEntry(); entry && entry->mOffered)
        entry->mSeen = true;
    world.GetCatalog().Refresh();
    InvalidateAll();
}

void TShopping::SellPetItem(PetSpecies species, PetColour colour) {
    const int code = mWorld->SellPet(species, colour);
    if (code != kTradeDone)
        ShowRefusal(code);
    InvalidateAll();
}

void TShopping::ShowRefusal(int code) {
    if (std::shared_ptr<TSound> click = mWorld->GetAssets().GetSound(TString("audio/sfx/click2.ogg")))
        click->Play(false);
    const char* script = RefusalDialogScript(code);
    if (!script || !*script)
        return;
    mWorld->RunLua(script);
}
