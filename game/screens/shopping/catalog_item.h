// One card of the shop's catalogue: an offer's picture, title, price, live count and description,
// with buy and sell buttons on pet kinds. Cards are laid out in card coordinates and drawn at the
// grid position their page gives them.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "game/actors/pet_kind.h"
#include "game/core/popup_text.h"
#include "game/core/upgrade_ids.h"

#include <memory>

class CatalogPage;
class ShopWorld;
class TSprite;
class TTexture;
struct CatalogEntry;

class CatalogItem {
public:
    static constexpr int kPetKind = 0;
    static constexpr int kSupply = 1;
    static constexpr int kUpgrade = 2;
    static constexpr int kAdoptable = 3;
    // How much of a card's description shows.
    static constexpr int kInfoCharacters = 105;
    // What a card draws, in the order it draws them.
    enum Part { kHighlightPart, kTitlePart, kCountPart, kPricePart, kInfoPart, kPicturePart, kButtonsPart,
                kNewLabelPart, kPartCount };

    // A scale of 0 or less takes the category's default for the icon.
    CatalogItem(ShopWorld& world, int price, const std::shared_ptr<TTexture>& icon, const int* count,
                CatalogEntry* entry, const TVec4& tint, int category, int index, int colour, float scale);
    ~CatalogItem();
    CatalogItem(const CatalogItem&) = delete;
    CatalogItem& operator=(const CatalogItem&) = delete;

    void BuildTexts();
    void LayoutTexts();
    void Draw(float gx, float gy, int mouseX, int mouseY, bool held);
    // One part as Draw draws it, alone: the shop's checks see what is drawn over each text.
    void DrawPart(int part, float gx, float gy, int mouseX, int mouseY, bool held);

    bool IsUnlocked() const;
    bool IsOffered() const;
    bool HasBuySellButtons() const;
    // Offered for the first time and not bought yet.
    bool IsNew() const;

    // Hit tests of a window point with the card at grid position (gx, gy).
    bool BuyHit(const TVec2& grid, const TPoint& point) const;
    bool SellHit(const TVec2& grid, const TPoint& point) const;
    // The sell button's click area, from the card's corner.
    const TRect& GetSellRect() const { return mSellRect; }
    bool AreaHit(const TVec2& grid, const TPoint& point) const;

    // The buy or sell image the card shows for the mouse (grid-relative state as drawn).
    const std::shared_ptr<TTexture>& ButtonImage(bool sell, const TVec2& grid, int mouseX, int mouseY,
                                                 bool held) const;

    void SetPage(CatalogPage* page) { mPage = page; }
    int GetCategory() const { return mCategory; }
    int GetIndex() const { return mIndex; }
    int GetColour() const { return mColour; }
    // A pet card's kind, which its index and colour number; "any" on other cards.
    PetSpecies GetPetSpecies() const { return PetSpeciesFromNumber(mIndex).value_or(PetSpecies::kAny); }
    PetColour GetPetColour() const { return PetColourFromNumber(mColour).value_or(PetColour::kAny); }
    // An upgrade card's upgrade, which its index numbers; none on other cards.
    UpgradeId GetUpgrade() const { return UpgradeIdFromNumber(mIndex).value_or(kNoUpgrade); }
    CatalogEntry* GetEntry() const { return mEntry; }
    const TString& GetTitle() const { return mTitle; }
    const TString& GetInfo() const { return mInfo; }
    const TString& GetPriceText() const { return mPriceText; }
    TString GetCountText() const;

    // The icon's default scale for a category and index.
    static float DefaultScale(int category, int index);
    // The string-table labels of the cards' texts: empty for kinds that do not exist.
    static TString PetTitleLabel(PetSpecies species, PetColour colour);
    static TString PetInfoLabel(PetSpecies species, PetColour colour);
    // The name a supply or upgrade card's labels start with ("" for none).
    static const char* SupplyCardName(int kind);
    static const char* UpgradeCardName(UpgradeId id);

private:
    ShopWorld& mWorld;
    CatalogPage* mPage = nullptr;
    std::shared_ptr<TSprite> mIcon;
    float mIconScale = 1.0f;
    TRect mArea{0, 0, 155, 195};
    std::shared_ptr<TTexture> mBuyImages[3];   // normal, highlighted, depressed
    std::shared_ptr<TTexture> mSellImages[3];
    TRect mBuyRect{125, 20, 155, 45};
    TVec2 mBuyCentre{140.0f, 32.5f};
    TRect mSellRect{125, 75, 155, 100};
    TVec2 mSellCentre{140.0f, 87.5f};
    TextBlockPtr mTitleBlock, mCountBlock, mPriceBlock, mInfoBlock;
    TRect mTitleRect, mCountRect, mPriceRect, mInfoRect;
    int mCategory = 0;
    int mIndex = 0;
    int mColour = 0;
    const int* mCount = nullptr;
    CatalogEntry* mEntry = nullptr;
    TString mTitle, mPriceText, mInfo;
};
