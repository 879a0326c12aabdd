// The shop's row of nine tabs, one per catalogue page: tabs of empty pages are neither shown nor
// clicked, the hovered tab keeps the mouse where tabs overlap, and a tab whose page holds
// something new shows a blinking "new" label.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "game/core/shop_catalog.h"

#include <array>
#include <memory>

class CatalogPage;
class TAssetMap;
class TSprite;
class TTexture;

// What a tab needs from its screen.
class ShopTabOwner {
public:
    virtual ~ShopTabOwner() = default;
    virtual const CatalogPage& TabPage(int index) const = 0;
    virtual unsigned int TabTicks() const = 0;
    virtual TAssetMap& TabAssets() = 0;
    virtual std::shared_ptr<TTexture> TabNewLabel() const = 0;
};

constexpr int kNoTab = kShopTabCount;

// "tabs/fishtab" .. "tabs/upgradestab"; empty outside 0..8.
TString TabImageName(int index);
// The new label's alpha at a tick count: a 2.4 s cycle of fade in, fade out and 60 hidden ticks.
float NewLabelBlink(unsigned int ticks);

class ShopTab {
public:
    ShopTab(ShopTabOwner& owner, int pageIndex);
    void SetState(bool hovered, bool selected);
    bool HitTest(int x, int y) const;
    void Draw() const;
    void MoveTo(const TVec2& position);

    bool IsHovered() const { return mHovered; }
    bool IsSelected() const { return mSelected; }
    const TVec2& GetPosition() const { return mPosition; }
    const TVec2& GetLabelPosition() const { return mLabelPosition; }
    const std::shared_ptr<TSprite>& GetSprite() const { return mSprite; }
    const std::shared_ptr<TTexture>& GetImage(int which) const { return mImages[which]; }  // off, on, over

private:
    ShopTabOwner& mOwner;
    std::shared_ptr<TSprite> mSprite;
    std::shared_ptr<TTexture> mImages[3];
    bool mHovered = false;
    bool mSelected = false;
    int mPageIndex = 0;
    TVec2 mPosition{83.0f, 74.0f};
    TVec2 mLabelPosition{75.0f, 74.0f};
};

class ShopTabStrip {
public:
    explicit ShopTabStrip(ShopTabOwner& owner);
    void Layout();
    void SelectTab(int index);
    void HoverTab(int index);
    int UpdateHover(int x, int y);
    void Draw() const;

    int GetSelected() const { return mSelected; }
    int GetHovered() const { return mHovered; }
    // Null outside 0..8.
    const ShopTab* GetTab(int index) const;

private:
    bool IsShown(int index) const;

    ShopTabOwner& mOwner;
    std::array<std::unique_ptr<ShopTab>, kShopTabCount> mTabs;
    int mSelected = kNoTab;
    int mHovered = kNoTab;
};
