// The shop's tab row: layout over the non-empty pages, hover, selection and the blinking label.
#include "game/screens/shopping/shop_tabs.h"

#include "engine/core/asset_map.h"
#include "engine/graphics/draw_params.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "game/screens/shopping/catalog_page.h"

namespace {

// Shows one tab for each catalogue page that has something offered, packed from the left, and
// tracks which tab is hovered and which is selected. The strip holds the two indices and pushes
// them into the tabs, which pick their picture from them. Pages, textures and the tick count come
// from the owner, which must outlive the strip. Layout has to run again when a page becomes empty
// or stops being so.
const char* const kTabImages[kShopTabCount] = {"tabs/fishtab",     "tabs/rabbittab",   "tabs/puppytab",
                                               "tabs/kittentab",   "tabs/birdtab",     "tabs/hedgehogtab",
                                               "tabs/hamstertab",  "tabs/accessorytab", "tabs/upgradestab"};
// One step is about 78.9 pixels, so the third shown tab stands at about 240.8.
constexpr float kTabStep = 710.0f / 9.0f;
constexpr float kTabLeft = 83.0f;
constexpr float kTabTop = 74.0f;
constexpr float kLabelShift = 8.0f;
// Clicks count where the tab picture is drawn at half opacity or more.
constexpr int kTabHitAlpha = 128;

}  // namespace

TString TabImageName(int index) {
    return index >= 0 && index < kShopTabCount ? TString(kTabImages[index]) : TString();
}

// Repeats every 120 ticks: opacity climbs from 0 to 1 at tick 30, falls to about 0.03 at tick 59,
// then stays 0 for the second half.
float NewLabelBlink(unsigned int ticks) {
    const unsigned int a = ticks % 120;
    if (a > 59)
        return 0.0f;
    if (a > 29)
        return float(60 - a) * 2.0f / 60.0f;
    return float(a) * 2.0f / 60.0f;
}

ShopTab::ShopTab(ShopTabOwner& owner, int pageIndex) : mOwner(owner), mPageIndex(pageIndex) {
    const TString base = TabImageName(pageIndex);
    static const char* const kSuffixes[3] = {"off", "on", "over"};
    // SetState relies on this order. The first tab loads "tabs/fishtab_off", then "_on" and
    // "_over".
    for (int i = 0; i < 3; ++i)
        mImages[i] = owner.TabAssets().GetTexture(TString::Format("%s_%s", base.CStr(), kSuffixes[i]));
    mSprite = TSprite::Create(0, mImages[0]);
    // MoveTo writes into the sprite, so the sprite must exist first.
    MoveTo(TVec2(kTabLeft, kTabTop));
}

void ShopTab::MoveTo(const TVec2& position) {
    mPosition = position;
    mLabelPosition = TVec2(position.x - kLabelShift, position.y);
    mSprite->mParams = DrawParams(position, 1.0f);
}

void ShopTab::SetState(bool hovered, bool selected) {
    mHovered = hovered;
    mSelected = selected;
    // Hover wins over selection: a selected tab under the mouse shows the "over" picture.
    mSprite->SetImage(hovered ? mImages[2] : selected ? mImages[1] : mImages[0]);
}

bool ShopTab::HitTest(int x, int y) const {
    return mSprite->GetTexture() && mSprite->HitTest(TVec2(float(x), float(y)), DrawParams(), kTabHitAlpha, 0);
}

void ShopTab::Draw() const {
    const CatalogPage& page = mOwner.TabPage(mPageIndex);
    if (page.IsEmpty())
        return;
    if (mSprite->GetTexture())
        mSprite->Draw(DrawParams(), 0);
    if (page.HasNew())
        if (std::shared_ptr<TTexture> label = mOwner.TabNewLabel()) {
            // All tabs read the owner's ticks, so their labels blink in step.
            const float alpha = NewLabelBlink(mOwner.TabTicks());
            if (alpha > 0.0f)
                label->DrawAt(mLabelPosition.x, mLabelPosition.y, alpha, 1.0f, 0.0f, 0);
        }
}

ShopTabStrip::ShopTabStrip(ShopTabOwner& owner) : mOwner(owner) {
    for (int i = 0; i < kShopTabCount; ++i)
        mTabs[size_t(i)] = std::make_unique<ShopTab>(owner, i);
    Layout();
}

const ShopTab* ShopTabStrip::GetTab(int index) const {
    return index >= 0 && index < kShopTabCount ? mTabs[size_t(index)].get() : nullptr;
}

// The index goes to the owner unchecked, so callers pass one within range.
bool ShopTabStrip::IsShown(int index) const { return !mOwner.TabPage(index).IsEmpty(); }

void ShopTabStrip::Layout() {
    int a = -1;
    for (int i = 0; i < kShopTabCount; ++i) {
        if (!IsShown(i))
            continue;
        // Only shown tabs take a place: with pages 0 and 3 filled, tab 3 stands at about 161.9.
        // Hidden tabs keep their old position, which is why drawing and hover test for emptiness
        // themselves.
        ++a;
        mTabs[size_t(i)]->MoveTo(TVec2(float(a) * kTabStep + kTabLeft, kTabTop));
    }
}

void ShopTabStrip::SelectTab(int index) {
    mSelected = index;
    // Each tab keeps its hover state here, and its selection in HoverTab, so neither call undoes
    // the other.
    for (int i = 0; i < kShopTabCount; ++i)
        mTabs[size_t(i)]->SetState(mTabs[size_t(i)]->IsHovered(), i == index);
}

void ShopTabStrip::HoverTab(int index) {
    mHovered = index;
    for (int i = 0; i < kShopTabCount; ++i)
        mTabs[size_t(i)]->SetState(i == index, mTabs[size_t(i)]->IsSelected());
}

int ShopTabStrip::UpdateHover(int x, int y) {
    // The hovered tab is asked first and keeps the hover while the point still hits it, so a
    // neighbour overlapping it does not take over.
    if (mHovered >= 0 && mHovered < kShopTabCount && IsShown(mHovered) && mTabs[size_t(mHovered)]->HitTest(x, y))
        return mHovered;
    int hit = kNoTab;
    for (int i = 0; i < kShopTabCount && hit == kNoTab; ++i)
        if (i != mHovered && IsShown(i) && mTabs[size_t(i)]->HitTest(x, y))
            hit = i;
    // With no hit this passes kNoTab, which clears the hover on each tab.
    HoverTab(hit);
    return mHovered;
}

void ShopTabStrip::Draw() const {
    for (int i = 0; i < kShopTabCount; ++i)
        if (i != mSelected)
            mTabs[size_t(i)]->Draw();
    // The selected tab is drawn last so that it lies over its neighbours; GetTab gives null when
    // the selection is no valid tab.
    if (const ShopTab* selected = GetTab(mSelected))
        selected->Draw();
}
