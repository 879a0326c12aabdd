// Every text of every shop card, drawn by the card itself with the committed art and the game's
// own texts, stands whole inside its card with nothing drawn in its box. The shop is a challenge
// shop with everything owned, so that every card is offered; each page's cards are brought into
// its slots in turn, with and without their NEW! ribbon, their stock empty and full. Each part of
// a card is drawn alone over magenta, which none of the art wears: a text's box is the box of the
// pixels it changed, and any other part that changes a pixel in it (the card's picture, buttons,
// ribbon, another text, a neighbouring card) is named with the card and the text. Each page is
// also written whole as build/previews/shop_cards_<page>.png, to look at. The shop's tutorial,
// played as a story player meets it, is held to the same: its arrows, bubbles and prompt leave
// the cards' texts in sight, and its bubbles leave its prompt in sight.
#include "engine/core/application.h"
#include "engine/core/platform_shell.h"
#include "engine/core/string_table.h"
#include "engine/ui/font_layer.h"
#include "game/actors/adoptable_pet.h"
#include "game/actors/sale_pet.h"
#include "game/core/tests/drawn_world.h"
#include "game/screens/shopping/shopping_screen.h"
#include "platform/display/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

const char* const kPageNames[kShopTabCount] = {"fish",      "rabbits",  "puppies",     "kittens", "birds",
                                               "hedgehogs", "hamsters", "accessories", "upgrades"};
const char* const kPartNames[CatalogItem::kPartCount] = {
    "highlight", "title", "stock count", "price", "description", "picture", "buy and sell buttons", "NEW! ribbon"};
constexpr int kTextParts[] = {CatalogItem::kTitlePart, CatalogItem::kCountPart, CatalogItem::kPricePart,
                              CatalogItem::kInfoPart};
const TVec4 kMagenta(1.0f, 0.0f, 1.0f, 1.0f);
// A pixel is drawn on when a channel moved this far from the magenta: about a tenth of black ink.
constexpr int kInkStep = 24;
// How far round its card a card's drawing is looked at: the cards stand 27 pixels apart side by
// side and 10 pixels one above the other.
constexpr int kReach = 40;
// The fullest stock a pet kind's card can show (a cage holds 20; an adoptable pet comes alone).
constexpr int kFullStock = 20;

// The pixels a drawing changed, and their box (right and bottom excluded).
struct Ink {
    std::vector<int> pixels;  // y * 800 + x
    TRect box{800, 600, 0, 0};
    bool Empty() const { return pixels.empty(); }
};

std::string BoxText(const TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

class CardTextsClearTest : public BuiltWorldTest {
protected:
    void SetUp() override {
        BuiltWorldTest::SetUp();
        // The application holds the string table the cards' texts come from; made after the test's
        // folders, it points the process at its own: they are pointed back.
        mApplication = std::make_unique<TApplication>(std::make_unique<TPlatformShell>("", 1, true));
        std::filesystem::current_path(mRoot);
        SetPathRoots((mRoot + "/user").c_str(), (mRoot + "/common").c_str(), (mRoot + "/desktop").c_str());
        mAssets = std::make_unique<TAssetManager>();
        std::ifstream sheet(std::string(TW_SOURCE_DIR) + "/assets/strings.xml", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(sheet)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(mApplication->GetStringTable()->ReadData(text.data(), text.size()));
        mLoaders = std::make_unique<CommittedAssets>();
        mFonts = std::make_unique<TFontLayer>();
    }
    void TearDown() override {
        mShop.reset();
        mWorld.reset();
        mFonts.reset();
        mLoaders.reset();
        mApplication.reset();
        BuiltWorldTest::TearDown();
    }

    // A challenge shop with everything owned and every entry for sale: every card is offered.
    void OpenEverythingOffered() {
        ShopWorld& w = Build(true);
        for (UpgradeId id : kUpgradeIds)
            w.mProgress.Upgrade(id) = 1;
        for (int kind = 0; kind < kSupplyCount; ++kind)
            w.mProgress.Supply(kind) = 1;
        for (int i = 0; i < ShopCatalog::kEntryCount; ++i) {
            CatalogEntry& entry = w.GetCatalog().EntryAt(i);
            entry.mUnlimited = true;
            entry.mUnlockWeek = 0;
        }
        w.GetCatalog().Refresh();
        ASSERT_TRUE(w.GetNewLabelTexture());
        mShop.reset(static_cast<TShopping*>(TShopping::Create()));
        ASSERT_TRUE(mShop);
    }

    // What one drawing changes within a region of the frame, cleared to magenta.
    Ink InkOf(const TRect& region, const std::function<void()>& draw) {
        Ink ink;
        const TRect r(std::max(region.left, 0), std::max(region.top, 0), std::min(region.right, 800),
                      std::min(region.bottom, 600));
        EXPECT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(r, kMagenta);
        if (Facade().Begin2d()) {
            draw();
            Facade().End2d();
        }
        Facade().EndDraw(false);  // read where it was drawn: not shown
        // The frame's memory read directly: a pixel at a time costs a call each.
        tw::platform::LockedArea area;
        const tw::platform::Rect rect{r.left, r.top, r.right, r.bottom};
        if (Drawing().Lock(&rect, &area) != tw::platform::DisplayResult::Ok) {
            ADD_FAILURE() << "the frame cannot be read";
            return ink;
        }
        EXPECT_TRUE(area.format == tw::platform::PixelFormat::X8R8G8B8 ||
                    area.format == tw::platform::PixelFormat::A8R8G8B8);
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = area.bits + (y - r.top) * area.pitch;
            for (int x = r.left; x < r.right; ++x) {
                const uint8_t* p = row + (x - r.left) * 4;  // blue, green, red, alpha
                if (255 - p[2] < kInkStep && p[1] < kInkStep && 255 - p[0] < kInkStep)
                    continue;
                ink.pixels.push_back(y * 800 + x);
                ink.box = TRect(std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x + 1),
                                std::max(ink.box.bottom, y + 1));
            }
        }
        Drawing().Unlock();
        return ink;
    }

    static int PixelsIn(const Ink& ink, const TRect& box) {
        if (ink.box.right <= box.left || ink.box.left >= box.right || ink.box.bottom <= box.top ||
            ink.box.top >= box.bottom)
            return 0;
        return int(std::count_if(ink.pixels.begin(), ink.pixels.end(), [&](int p) {
            const int x = p % 800, y = p / 800;
            return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        }));
    }

    static std::string CardName(const CatalogItem& card) {
        static const char* const kCategories[4] = {"pet kind", "supply", "upgrade", "adoptable pet"};
        std::string name = "'" + std::string(card.GetTitle().CStr()) + "' (" + kCategories[card.GetCategory()] + " " +
                           std::to_string(card.GetIndex());
        if (card.GetCategory() == CatalogItem::kPetKind)
            name += " colour " + std::to_string(card.GetColour());
        return name + ")";
    }
    static std::string PartText(const CatalogItem& card, int part) {
        const TString text = part == CatalogItem::kTitlePart   ? card.GetTitle()
                             : part == CatalogItem::kCountPart ? card.GetCountText()
                             : part == CatalogItem::kPricePart ? card.GetPriceText()
                                                               : card.GetInfo();
        const std::string words = text.CStr();
        return words.size() > 24 ? words.substr(0, 24) + "..." : words;
    }

    // The page's shown cards with and without the NEW! ribbon, their stock empty and full: each
    // text drawn, inside its card, and no other part of a shown card drawing in its box.
    void CheckShownCards(int page, const std::vector<int>& shown) {
        const CatalogPage& cards = mShop->GetPage(page);
        for (const bool fresh : {true, false})
            for (const bool full : {false, true}) {
                for (int i : shown) {
                    CatalogItem& card = *cards.At(i);
                    if (CatalogEntry* entry = card.GetEntry()) {
                        entry->mOffered = true;
                        entry->mSeen = !fresh;
                    }
                    SetStock(card, full);
                }
                mShop->RebuildItemTexts();
                const std::string state =
                    std::string(fresh ? "NEW!" : "seen") + " with its stock " + (full ? "full" : "empty");
                std::vector<std::vector<Ink>> inks;
                for (int i : shown)
                    inks.push_back(PartInks(cards, i));
                for (size_t c = 0; c < shown.size(); ++c)
                    CheckCard(page, shown, c, inks, fresh, state);
            }
    }

    // Each part of a shown card drawn alone where the page puts the card.
    std::vector<Ink> PartInks(const CatalogPage& cards, int i) {
        CatalogItem& card = *cards.At(i);
        const TVec2 grid = cards.GridPosition(i);
        // Far enough round the card to see a part reach well into the next card.
        const TRect region(int(grid.x) - kReach, int(grid.y) - kReach, int(grid.x) + CatalogPage::kCardWidth + kReach,
                           int(grid.y) + CatalogPage::kCardHeight + kReach);
        // The highlight, under the texts, shows only with the mouse on the card.
        std::vector<Ink> inks(1);
        for (int part = CatalogItem::kHighlightPart + 1; part < CatalogItem::kPartCount; ++part)
            inks.push_back(InkOf(region, [&] { card.DrawPart(part, grid.x, grid.y, 0, 0, false); }));
        return inks;
    }

    // What the tutorial draws at one of its steps against the texts of the cards the page shows.
    void CheckTutorialOverCards(const std::string& step) {
        const int page = mShop->GetCurrentPage();
        const CatalogPage& cards = mShop->GetPage(page);
        const Ink tutorial = InkOf(TRect(0, 0, 800, 600), [&] { mShop->DrawTutorial(); });
        if (tutorial.Empty())
            Find("the tutorial draws nothing at " + step, "the story's shop tutorial");
        for (int i = 0; i < cards.Size(); ++i) {
            if (cards.GridPosition(i).x == CatalogPage::kOffScreenX)
                continue;
            const std::vector<Ink> inks = PartInks(cards, i);
            for (int part : kTextParts) {
                const int covered = PixelsIn(tutorial, inks[size_t(part)].box);
                if (covered > 0 && !PartText(*cards.At(i), part).empty())
                    Find(std::string(kPageNames[page]) + " page, card " + CardName(*cards.At(i)) + ": its " +
                             kPartNames[part] + " '" + PartText(*cards.At(i), part) +
                             "' is crossed by the tutorial at " + step,
                         "the story's shop tutorial",
                         std::to_string(covered) + " pixels in the text's box " + BoxText(inks[size_t(part)].box));
            }
        }
    }

    // The whole frame, cleared to magenta, after a drawing: its pixels (0xRRGGBB).
    std::vector<uint32_t> FrameOf(const std::function<void()>& draw) {
        EXPECT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), kMagenta);
        if (Facade().Begin2d()) {
            draw();
            Facade().End2d();
        }
        Facade().EndDraw(false);
        std::vector<uint32_t> pixels(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                pixels[size_t(y * 800 + x)] = Pixel(x, y) & 0xFFFFFF;
        return pixels;
    }

    // The prompt under a bubble that waits for a click: its pixels are those that change when it
    // is taken away; nothing else the tutorial draws may stand in its box.
    void CheckPromptClearOfBubble(const std::string& step) {
        const std::vector<uint32_t> with = FrameOf([&] { mShop->DrawTutorial(); });
        mWorld->mWaitForClick = false;
        const std::vector<uint32_t> without = FrameOf([&] { mShop->DrawTutorial(); });
        mWorld->mWaitForClick = true;
        TRect prompt(800, 600, 0, 0);
        for (int p = 0; p < 800 * 600; ++p)
            if (with[size_t(p)] != without[size_t(p)])
                prompt = TRect(std::min(prompt.left, p % 800), std::min(prompt.top, p / 800),
                               std::max(prompt.right, p % 800 + 1), std::max(prompt.bottom, p / 800 + 1));
        if (prompt.right <= prompt.left) {
            Find("no prompt shows at " + step, "the story's shop tutorial");
            return;
        }
        int covered = 0;
        for (int y = prompt.top; y < prompt.bottom; ++y)
            for (int x = prompt.left; x < prompt.right; ++x)
                covered += without[size_t(y * 800 + x)] != 0xFF00FF ? 1 : 0;
        if (covered > 0)
            Find("the prompt to click is crossed by the rest of the tutorial's drawing at " + step,
                 "the story's shop tutorial",
                 std::to_string(covered) + " pixels in the prompt's box " + BoxText(prompt));
    }

    void ReportFaults() {
        for (const auto& [fault, seen] : mFaults) {
            std::string states;
            for (const std::string& state : seen.states)
                states += (states.empty() ? "" : "; ") + state;
            ADD_FAILURE() << fault << (seen.measured.empty() ? "" : " (" + seen.measured + ")") << ", when " << states;
        }
    }

    void CheckCard(int page, const std::vector<int>& shown, size_t c, const std::vector<std::vector<Ink>>& inks,
                   bool fresh, const std::string& state) {
        const CatalogPage& cards = mShop->GetPage(page);
        const CatalogItem& card = *cards.At(shown[c]);
        const TVec2 grid = cards.GridPosition(shown[c]);
        const TRect area(int(grid.x), int(grid.y), int(grid.x) + CatalogPage::kCardWidth,
                         int(grid.y) + CatalogPage::kCardHeight);
        const std::string where = std::string(kPageNames[page]) + " page, card " + CardName(card) + ": ";
        const Ink& ribbon = inks[c][CatalogItem::kNewLabelPart];
        if (ribbon.Empty() == fresh)
            Find(where + "the NEW! ribbon " + (fresh ? "is missing" : "shows on a card seen before"), state);
        if (!ribbon.Empty() && !Inside(ribbon.box, area))
            Find(where + "the NEW! ribbon " + BoxText(ribbon.box) + " leaves the card " + BoxText(area), state);
        for (int part : kTextParts) {
            const std::string words = PartText(card, part);
            if (words.empty())
                continue;
            ++mTextsChecked;
            const std::string what = std::string("its ") + kPartNames[part] + " '" + words + "'";
            const Ink& text = inks[c][size_t(part)];
            if (text.Empty()) {
                Find(where + what + " is not drawn", state);
                continue;
            }
            if (!Inside(text.box, area))
                Find(where + what + " " + BoxText(text.box) + " leaves the card " + BoxText(area), state);
            for (size_t o = 0; o < shown.size(); ++o)
                for (int other = 0; other < CatalogItem::kPartCount; ++other) {
                    if (o == c && other == part)
                        continue;
                    const int covered = PixelsIn(inks[o][size_t(other)], text.box);
                    if (covered == 0)
                        continue;
                    const std::string by =
                        o == c ? std::string("its ") + kPartNames[other]
                               : std::string("the ") + kPartNames[other] + " of card " + CardName(*cards.At(shown[o]));
                    Find(where + what + " is crossed by " + by, state,
                         std::to_string(covered) + " pixels in the text's box " + BoxText(text.box));
                }
        }
    }

    // A fault, once for all the states it shows in, with what was measured the first time.
    void Find(const std::string& fault, const std::string& state, const std::string& measured = "") {
        std::vector<std::string>& states = mFaults.try_emplace(fault, Fault{measured, {}}).first->second.states;
        if (std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    }

    void WritePagePreview(int page) {
        for (int i = 0; i < mShop->GetPage(page).Size(); ++i) {
            CatalogItem& card = *mShop->GetPage(page).At(i);
            if (CatalogEntry* entry = card.GetEntry())
                entry->mSeen = false;
            SetStock(card, true);
        }
        mShop->RebuildItemTexts();
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        mShop->Draw();  // the screen's own 2D pass
        Facade().EndDraw(true);
        EXPECT_TRUE(WritePreviewPng(std::string("shop_cards_") + kPageNames[page] + ".png", 800, 600,
                                    [this](int x, int y) { return Pixel(x, y); }));
    }

    // A pet kind's stock, or an adoptable pet's, empty or as full as it goes; a supply's or an
    // upgrade's count is what it holds, which the page's offers depend on.
    void SetStock(const CatalogItem& card, bool full) {
        if (card.GetCategory() == CatalogItem::kPetKind) {
            if (FRSalePet* pet = mWorld->GetSalePet(card.GetPetSpecies(), card.GetPetColour()))
                *pet->CountRef() = full ? kFullStock : 0;
        } else if (card.GetCategory() == CatalogItem::kAdoptable) {
            if (FRAdoptablePet* pet = mWorld->GetAdoptablePet(card.GetIndex()))
                *pet->CountRef() = full ? 1 : 0;
        }
    }

    static bool Inside(const TRect& inner, const TRect& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }

    std::unique_ptr<TApplication> mApplication;
    std::unique_ptr<CommittedAssets> mLoaders;
    std::unique_ptr<TFontLayer> mFonts;
    std::unique_ptr<TShopping> mShop;
    int mTextsChecked = 0;
    struct Fault {
        std::string measured;
        std::vector<std::string> states;
    };
    std::map<std::string, Fault> mFaults;
};

}  // namespace

TEST_F(CardTextsClearTest, EveryCardsTextsStandWholeAndClearOfWhatElseTheCardDraws) {
    // The labels' own names would stand in for texts the string table lacks.
    ASSERT_NE(std::string(LabelText("redfishtitle").CStr()), "redfishtitle");
    ASSERT_NO_FATAL_FAILURE(OpenEverythingOffered());
    std::set<std::pair<int, int>> everShown;
    for (int page = 0; page < kShopTabCount; ++page) {
        mShop->ShowPage(page);
        const CatalogPage& cards = mShop->GetPage(page);
        // The seasons' decals are offered one season at a time.
        for (Season season : std::span(kSeasons, page == 8 ? kSeasonCount : 1)) {
            mWorld->mChallengeSeason = season;
            // A page of more than eight offers shows the later ones once earlier ones are bought:
            // the shown supplies and upgrades are bought (taken off the page) until every card
            // has had a slot.
            std::vector<CatalogEntry*> bought;
            std::set<int> seen;
            for (int round = 0; round < 4; ++round) {
                std::vector<int> shown, offered;
                for (int i = 0; i < cards.Size(); ++i) {
                    if (!cards.At(i)->IsOffered())
                        continue;
                    offered.push_back(i);
                    if (cards.GridPosition(i).x != CatalogPage::kOffScreenX)
                        shown.push_back(i);
                }
                ASSERT_FALSE(shown.empty()) << kPageNames[page] << " page, season " << Number(season);
                CheckShownCards(page, shown);
                // The page as the screen shows it (its cards new, their stock full), to look at.
                if (round == 0 && season == Season::kSpring)
                    WritePagePreview(page);
                for (int i : shown) {
                    seen.insert(i);
                    everShown.insert({page, i});
                }
                if (std::all_of(offered.begin(), offered.end(), [&](int i) { return seen.count(i) > 0; }))
                    break;
                for (int i : shown)
                    if (CatalogEntry* entry = cards.At(i)->GetEntry();
                        entry && cards.At(i)->GetCategory() != CatalogItem::kPetKind) {
                        entry->mUnlimited = false;
                        entry->mCount = 0;
                        bought.push_back(entry);
                    }
            }
            for (CatalogEntry* entry : bought)
                entry->mUnlimited = true;
        }
        for (int i = 0; i < cards.Size(); ++i)
            EXPECT_TRUE(everShown.count({page, i}) > 0)
                << kPageNames[page] << " page: card " << CardName(*cards.At(i)) << " never had a slot";
    }
    ReportFaults();
    RecordProperty("cards", int(everShown.size()));
    RecordProperty("texts", mTextsChecked);
}

// The shop's tutorial as a story player meets it between weeks 1 and 2, followed click by click:
// at each of its steps its arrow, bubble and prompt leave every text of the page's cards in sight.
TEST_F(CardTextsClearTest, TheShopTutorialLeavesTheCardsTextsInSight) {
    StoryWeek(2);
    mShop.reset(static_cast<TShopping*>(TShopping::Create()));
    ASSERT_TRUE(mShop);
    std::set<std::string> steps;
    int clicks = 0;
    for (int tick = 0; tick < 3000; ++tick) {
        mShop->OnTick();
        if (tick > 0 && !mWorld->IsTutorialRunning())
            break;
        const bool waits = mWorld->mWaitForClick;
        const ShopTargetKind kind = mWorld->mShopTargetKind;
        const int index = mWorld->mShopTargetIndex;
        if (!waits && !(mShop->IsArrowPlaced() && kind != ShopTargetKind::kNone))
            continue;
        const char* const target = kind == ShopTargetKind::kTab ? "tab" : kind == ShopTargetKind::kBuy ? "buy" : "sell";
        const std::string step = waits ? "its bubble waiting for click " + std::to_string(++clicks)
                                       : std::string("its ") + target + " arrow";
        steps.insert(step);
        CheckTutorialOverCards(step);
        if (waits)
            CheckPromptClearOfBubble(step);
        // The player's click: anywhere on the wall, or on what the arrow points at.
        TPoint at(780, 330);
        if (!waits && kind == ShopTargetKind::kTab) {
            const TVec2 tab = mShop->GetTabStrip().GetTab(index)->GetPosition();
            at = TPoint(int(tab.x), int(tab.y));
        } else if (!waits) {
            const TVec2 grid = mShop->GetPage(mShop->GetCurrentPage()).GridPosition(index);
            at = TPoint(int(grid.x) + 140, int(grid.y) + (kind == ShopTargetKind::kBuy ? 32 : 87));
        }
        mShop->OnMouseMove(&at);
        mShop->OnMouseDown(&at);
        mShop->OnMouseUp(&at);
    }
    EXPECT_FALSE(mWorld->IsTutorialRunning()) << "the tutorial is played to its end";
    EXPECT_EQ(steps, (std::set<std::string>{"its bubble waiting for click 1", "its tab arrow", "its buy arrow",
                                            "its sell arrow", "its bubble waiting for click 2"}));
    ReportFaults();
}
