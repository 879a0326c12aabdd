// A catalogue card: texts from the string table, the icon's scale, hit tests and drawing.
#include "game/screens/shopping/catalog_item.h"

#include "engine/graphics/draw_params.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/ui/text_block.h"
#include "game/actors/adoptable_pet.h"
#include "game/core/game_font.h"
#include "game/core/shop_catalog.h"
#include "game/core/shop_world.h"
#include "game/core/supply_kinds.h"
#include "game/screens/markup_prefix.h"
#include "game/screens/shopping/catalog_page.h"

#include <string>

namespace {

// Turns one offer into a card and answers for it: whether it shows, what a mouse point hits and
// how it is painted. The constructor fills the texts and pictures, and the first draw makes the
// text blocks and places the texts in them. Every hit test and draw passes through IsOffered, so a
// card that is not offered is inert. Rectangles and points are kept relative to the card's corner,
// and the grid position is added at each test or draw, so one card can stand in any slot. The
// stock count and the catalogue entry are read through pointers the card does not own.
const TPoint kTitlePoint(77, 10), kCountPoint(140, 60), kPricePoint(77, 110), kInfoPoint(0, 120);
const TVec2 kIconPosition(62.0f, 60.0f);
const TVec2 kNewLabelOffset(70.0f, 0.0f);
// On a card with a stock count the flag would cover the count, which stands where the offset
// puts it: it goes over the picture's top left corner instead, below the title.
const TVec2 kNewLabelBesideCount(28.0f, 34.0f);

// Indexed by Number(colour) and, below, Number(species), so the word order must follow those
// numbers.
const char* const kColourWords[kPetColourCount] = {"red", "yellow", "green", "blue", "rainbow"};
const char* const kSpeciesWords[kPetSpeciesCount] = {"fish",    "bird",   "kitten",  "puppy",
                                                     "hamster", "rabbit", "hedgehog"};
// Indexed by supply number. An empty name leaves the card with its default texts. Raising the
// count without adding a name would put a null pointer here, which BuildTexts would dereference.
const char* const kSupplyNames[kSupplyCount] = {
    "",           "tidytank",    "birdseed",      "newspaper", "smallanimalfeed", "puppyfood",   "catfood",
    "shavings",   "kittylitter", "superfishfood", "bone",      "redcollar",       "blackcollar", "diver",
    "bluecollar", "hamsterwheel"};
// Indexed by Index(id), so a name put in the middle shifts the label of each upgrade after it.
const char* const kUpgradeNames[kUpgradeCount] = {
    "",                "exoticfishtank",  "birdcage",          "largebirdcage",    "hamstercage",
    "puppypen",        "kittypen",        "hedgehogcage",      "rabbitcage",       "",
    "",                "snails",          "shoes1",            "birdautofeed",     "puppyautofeed",
    "kittenautofeed",  "hamsterautofeed", "rabbitautofeed",    "hedgehogautofeed", "cleanbot",
    "ultratank",       "fishbreeder",     "selfcleanlitter",   "pegboard",         "springdecor",
    "summerdecor",     "falldecor",       "winterdecor",       "bowlstation",      "slidingdoor",
    "vetstation",      "gravelstation",   "carpet",            "carpet2",          "birdultrafeed",
    "puppyultrafeed",  "kittenultrafeed", "hamsterultrafeed",  "rabbitultrafeed",  "hedgehogultrafeed"};

// Left and top edges count as inside, right and bottom do not. With the card at (40, 110), the buy
// rectangle's 125 to 155 takes window x from 165 up to, but not including, 195.
bool InRect(const TRect& rect, const TVec2& grid, int x, int y) {
    const float fx = float(x) - grid.x, fy = float(y) - grid.y;
    return fx >= float(rect.left) && fx < float(rect.right) && fy >= float(rect.top) && fy < float(rect.bottom);
}

// The offset is cut to whole pixels before it is added to both sides, so the rectangle keeps its
// size.
TRect Moved(const TRect& rect, float gx, float gy) {
    return TRect(rect.left + int(gx), rect.top + int(gy), rect.right + int(gx), rect.bottom + int(gy));
}

// Yellow and rainbow exist only for fish and birds, and there is no green bird.
bool PetKindExists(PetSpecies species, PetColour colour) {
    // The range test comes first because the label builders use both values as table indices once
    // this returns true.
    if (!IsPetSpecies(species) || !IsPetColour(colour))
        return false;
    if ((colour == PetColour::kYellow || colour == PetColour::kRainbow) && species != PetSpecies::kFish &&
        species != PetSpecies::kBird)
        return false;
    // A red hamster and a yellow bird pass; a yellow hamster fails at the test above and a green
    // bird fails here.
    return !(colour == PetColour::kGreen && species == PetSpecies::kBird);
}

}  // namespace

CatalogItem::CatalogItem(ShopWorld& world, int price, const std::shared_ptr<TTexture>& icon, const int* count,
                         CatalogEntry* entry, const TVec4& tint, int category, int index, int colour, float scale)
    : mWorld(world), mCategory(category), mIndex(index), mColour(colour), mCount(count), mEntry(entry) {
    // These defaults must be set before BuildTexts runs: it overwrites them only where it finds a
    // label or an adoptable pet.
    mTitle = TString("Unknown");
    mPriceText = TString::Format("PRICE: $%d", price);
    mInfo = TString("No description Available.");
    mIconScale = scale > 0.0f ? scale : DefaultScale(category, index);
    mIcon = TSprite::Create(0, icon);
    // Assigning the parameters replaces the whole set, so the tint has to be written after this
    // line.
    mIcon->mParams = DrawParams(kIconPosition, 1.0f, mIconScale);
    mIcon->mParams.mColor = tint;
    BuildTexts();
    TAssetMap& assets = world.GetAssets();
    // The order is the one ButtonImage relies on: 0 for normal, 1 under the mouse, 2 under the
    // mouse while held.
    static const char* const kBuy[3] = {"buttons/buy_normal", "buttons/buy_hilite", "buttons/buy_depress"};
    static const char* const kSell[3] = {"buttons/sell_normal", "buttons/sell_hilite", "buttons/sell_depress"};
    for (int i = 0; i < 3; ++i) {
        mBuyImages[i] = assets.GetTexture(TString(kBuy[i]));
        mSellImages[i] = assets.GetTexture(TString(kSell[i]));
    }
}

CatalogItem::~CatalogItem() = default;

float CatalogItem::DefaultScale(int category, int index) {
    if (category == kUpgrade) {
        const UpgradeId id = UpgradeIdFromNumber(index).value_or(kNoUpgrade);
        switch (id) {
        case kUpgradeBirdCage:
        case kUpgradeExoticBirdCage:
        case kUpgradeHamsterPen:
        case kUpgradeHedgehogPen:
        case kUpgradeUltraFishTank:
        case kUpgradePegboard:
        case kUpgradeWaterStation:
        case kUpgradeSlidingDoor:
        case kUpgradeVetStation:
        case kUpgradeGravelStation:
            return 0.3f;
        case kUpgradePuppyPen:
        case kUpgradeKittyPen:
            return 0.2f;
        case kUpgradeSpeed:
            return 1.0f;
        case kUpgradeCarpet:
        case kUpgradePawCarpet:
            return 0.1f;
        default:
            break;
        }
        // A feeder is recognised by having a partner in either direction, so both halves of an
        // auto and ultra pair get 0.75 without being listed above. What is left gets 0.5.
        if (UltraFeederOfAutoFeeder(id) != kNoUpgrade || AutoFeederOfUltraFeeder(id) != kNoUpgrade)
            return 0.75f;
        return 0.5f;
    }
    if (category == kPetKind) {
        // An index that is no species becomes kAny and takes the default of 1.
        switch (PetSpeciesFromNumber(index).value_or(PetSpecies::kAny)) {
        case PetSpecies::kKitten:
        case PetSpecies::kPuppy: return 1.4f;
        case PetSpecies::kHamster:
            // The hamster's pictures are drawn at the size the card shows them: enlarged they
            // blur and reach the title.
            return 1.0f;
        case PetSpecies::kRabbit:
        case PetSpecies::kHedgehog: return 1.6f;
        default:
            return 1.0f;
        }
    }
    // The super food's picture is the tall double stack the floor shows: at full size it reaches
    // into the card's title and its price.
    if (category == kSupply && index == kSupplySuperFishFood)
        return 0.8f;
    // Other supplies, adoptable pets and unknown categories keep their picture's full size.
    return 1.0f;
}

TString CatalogItem::PetTitleLabel(PetSpecies species, PetColour colour) {
    if (!PetKindExists(species, colour))
        return TString();
    // A red kitten gives "redkittentitle".
    return TString::Format("%s%stitle", kColourWords[Number(colour)], kSpeciesWords[Number(species)]);
}

TString CatalogItem::PetInfoLabel(PetSpecies species, PetColour colour) {
    if (!PetKindExists(species, colour))
        return TString();
    // Yellow and rainbow share one description across species, while the other colours share one
    // per species: red and blue kittens both give "kitteninfo".
    return colour == PetColour::kYellow    ? TString("yellowinfo")
           : colour == PetColour::kRainbow ? TString("exoticinfo")
                                           : TString::Format("%sinfo", kSpeciesWords[Number(species)]);
}

// An out-of-range number gives an empty string instead of null, so BuildTexts can look at the
// first character without a null test. UpgradeCardName follows the same rule.
const char* CatalogItem::SupplyCardName(int kind) { return kind >= 0 && kind < kSupplyCount ? kSupplyNames[kind] : ""; }

const char* CatalogItem::UpgradeCardName(UpgradeId id) { return IsUpgradeId(id) ? kUpgradeNames[Index(id)] : ""; }

// Picks the title and description by category. A kind without labels keeps the texts it had, which
// on the first call are the constructor's defaults.
void CatalogItem::BuildTexts() {
    if (mCategory == kPetKind) {
        if (PetKindExists(GetPetSpecies(), GetPetColour())) {
            mTitle = LabelText(PetTitleLabel(GetPetSpecies(), GetPetColour()));
            mInfo = LabelText(PetInfoLabel(GetPetSpecies(), GetPetColour()));
        }
    } else if (mCategory == kSupply || mCategory == kUpgrade) {
        const char* name = mCategory == kSupply ? SupplyCardName(mIndex) : UpgradeCardName(GetUpgrade());
        // The supply "tidytank" looks up "tidytanktitle" and "tidytankinfo"; an empty name would
        // give the bare labels "title" and "info", so it is skipped.
        if (*name) {
            mTitle = LabelText(TString::Format("%stitle", name));
            mInfo = LabelText(TString::Format("%sinfo", name));
        }
    } else if (mCategory == kAdoptable) {
        // Without a pet at this index the title stays as it was, but the description below is
        // still set.
        if (FRAdoptablePet* pet = mWorld.GetAdoptablePet(mIndex)) {
            std::string name = pet->GetName().CStr();
            // Underscores in the pet's name are shown as spaces. The change is made in a copy, so
            // the pet keeps its own name.
            for (char& c : name)
                if (c == '_')
                    c = ' ';
            mTitle = TString(name.c_str());
        }
        mInfo = LabelText(TString("adoptablebody"));
    }
    // The cut comes last so that it covers the descriptions of all categories, the default one
    // included.
    mInfo = MarkupPrefix(mInfo, kInfoCharacters);
}

// Reads the count at the moment of the call. A null pointer means the card has no count and gives
// an empty text, while a count of zero gives "0".
TString CatalogItem::GetCountText() const { return mCount ? TString::Format("%d", *mCount) : TString(); }

// Makes missing text blocks and places the current texts in them. DrawPart calls this only while a
// block is missing, so a changed count, or a card unlocked after its blocks were made, needs
// another call from outside.
void CatalogItem::LayoutTexts() {
    // Creates a block only where there is none, so repeated calls reuse the existing ones.
    const auto make = [](TextBlockPtr& block, int width, int height, int size) {
        if (!block)
            block.reset(TTextBlock::Create(TString("?"), width, height, 0, TString(kGameFont), size, kBlack));
    };
    make(mTitleBlock, 155, 20, 24);
    make(mCountBlock, 30, 30, 24);
    make(mPriceBlock, 155, 20, 24);
    make(mInfoBlock, 155, 70, 18);
    // A locked card is never drawn.
    if (!IsUnlocked())
        return;
    if (mTitleBlock)
        PlaceTextRect(*mTitleBlock, mTitleRect, kTitlePoint.x, kTitlePoint.y, mTitle, PlaceAlign::kCentre,
                      PlaceAlign::kCentre);
    if (mCountBlock)
        PlaceTextRect(*mCountBlock, mCountRect, kCountPoint.x, kCountPoint.y, GetCountText(), PlaceAlign::kCentre,
                      PlaceAlign::kCentre);
    if (mPriceBlock)
        PlaceTextRect(*mPriceBlock, mPriceRect, kPricePoint.x, kPricePoint.y, mPriceText, PlaceAlign::kCentre,
                      PlaceAlign::kCentre);
    // The description runs from its top left corner, unlike the three centred texts above.
    if (mInfoBlock)
        PlaceTextRect(*mInfoBlock, mInfoRect, kInfoPoint.x, kInfoPoint.y, mInfo, PlaceAlign::kStart,
                      PlaceAlign::kStart);
}

// Asks the catalogue by category. An unknown category counts as locked, which also keeps it from
// being offered, drawn or hit.
bool CatalogItem::IsUnlocked() const {
    const ShopCatalog& catalog = mWorld.GetCatalog();
    switch (mCategory) {
    case kPetKind:
        return catalog.IsPetUnlocked(GetPetSpecies(), GetPetColour());
    case kSupply:
        return catalog.IsSupplyUnlocked(mIndex);
    case kUpgrade: return catalog.IsUpgradeUnlocked(GetUpgrade());
    case kAdoptable:
        return catalog.IsAdoptableUnlocked(mIndex);
    default:
        return false;
    }
}

bool CatalogItem::IsOffered() const {
    if (!IsUnlocked())
        return false;
    // A pet kind needs no entry once unlocked. The other categories need one that reports itself
    // available, so a null entry keeps them off the page.
    return mCategory == kPetKind || (mEntry && mEntry->IsAvailable());
}

// The same test guards the button hits and the button pictures, so a button that is not drawn
// takes no click.
bool CatalogItem::HasBuySellButtons() const {
    return mCategory == kPetKind && IsOffered() && mWorld.GetCatalog().IsPetUnlocked(GetPetSpecies(), GetPetColour());
}

// Looks at the entry alone, not at whether the card is offered; a card without an entry is not
// new.
bool CatalogItem::IsNew() const { return mEntry && mEntry->mOffered && !mEntry->mSeen; }

bool CatalogItem::BuyHit(const TVec2& grid, const TPoint& point) const {
    return HasBuySellButtons() && InRect(mBuyRect, grid, point.x, point.y);
}

bool CatalogItem::SellHit(const TVec2& grid, const TPoint& point) const {
    return HasBuySellButtons() && InRect(mSellRect, grid, point.x, point.y);
}

// The area spans the whole card, buttons included, so a caller that tells a button click from a
// card click has to ask about the buttons too.
bool CatalogItem::AreaHit(const TVec2& grid, const TPoint& point) const {
    return IsOffered() && InRect(mArea, grid, point.x, point.y);
}

const std::shared_ptr<TTexture>& CatalogItem::ButtonImage(bool sell, const TVec2& grid, int mouseX, int mouseY,
                                                          bool held) const {
    const auto& images = sell ? mSellImages : mBuyImages;
    // Away from the button the normal image shows even while the mouse is held, so holding over
    // one button does not press the other.
    if (!InRect(sell ? mSellRect : mBuyRect, grid, mouseX, mouseY))
        return images[0];
    return held ? images[2] : images[1];
}

void CatalogItem::Draw(float gx, float gy, int mouseX, int mouseY, bool held) {
    // Part order is paint order: the highlight lies under everything and the new label on top.
    for (int part = 0; part < kPartCount; ++part)
        DrawPart(part, gx, gy, mouseX, mouseY, held);
}

void CatalogItem::DrawPart(int part, float gx, float gy, int mouseX, int mouseY, bool held) {
    if (!IsOffered())
        return;
    // If a block could not be made, the next part drawn tries again, and drawText skips it
    // meanwhile.
    if (!mTitleBlock || !mCountBlock || !mPriceBlock || !mInfoBlock)
        LayoutTexts();
    const TVec2 grid(gx, gy);
    const auto drawText = [&](const TextBlockPtr& block, const TRect& rect) {
        if (block)
            block->Draw(Moved(rect, gx, gy), 1.0f, 0.0f, 1.0f);
    };
    switch (part) {
    case kHighlightPart:
        if (InRect(mArea, grid, mouseX, mouseY)) {
            const TRect area = Moved(mArea, gx, gy);
            const std::shared_ptr<TTexture>& hilite = mWorld.GetCatalogHiliteTexture();
            // The highlight needs the whole card inside the 800 by 600 window. A card at (800,
            // 600) would end at x 955 and fails.
            if (hilite && area.left >= 0 && area.right <= 800 && area.top >= 0 && area.bottom <= 600)
                hilite->DrawAt(float(area.left + area.right) / 2.0f, float(area.top + area.bottom) / 2.0f, 1.0f,
                               1.0f, 0.0f, 0);
        }
        break;
    case kTitlePart:
        drawText(mTitleBlock, mTitleRect);
        break;
    case kCountPart:
        drawText(mCountBlock, mCountRect);
        break;
    case kPricePart:
        drawText(mPriceBlock, mPriceRect);
        break;
    case kInfoPart:
        drawText(mInfoBlock, mInfoRect);
        break;
    case kPicturePart:
        // The sprite holds its place and scale within the card; only the grid offset is passed
        // here, so drawing does not alter the sprite.
        if (mIcon && mIcon->GetTexture())
            mIcon->Draw(DrawParams(grid, 1.0f), 0);
        break;
    case kButtonsPart:
        // The images are drawn at the middles of their click rectangles: 125 to 155 and 20 to 45
        // give (140, 32.5) for buy. Move one and the other must follow.
        if (HasBuySellButtons()) {
            if (const auto& buy = ButtonImage(false, grid, mouseX, mouseY, held))
                buy->DrawAt(mBuyCentre.x + gx, mBuyCentre.y + gy, 1.0f, 1.0f, 0.0f, 0);
            if (const auto& sell = ButtonImage(true, grid, mouseX, mouseY, held))
                sell->DrawAt(mSellCentre.x + gx, mSellCentre.y + gy, 1.0f, 1.0f, 0.0f, 0);
        }
        break;
    case kNewLabelPart:
        if (IsNew())
            if (const std::shared_ptr<TTexture>& label = mWorld.GetNewLabelTexture()) {
                // In the slot at (40, 110) the label lands at (172, 170) without a count and at
                // (68, 144) with one.
                const TVec2 at = mCount ? kNewLabelBesideCount : kIconPosition + kNewLabelOffset;
                label->DrawAt(at.x + gx, at.y + gy, 1.0f, 1.0f, 0.0f, 0);
            }
        break;
    default:
        break;
    }
}
