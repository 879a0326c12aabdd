// The shop between weeks: nine tabbed catalogue pages of pet kinds, supplies, upgrades and
// adoptable pets, the player's cash, and in story play the shopping tutorial pointing at the tab,
// card or button it wants next. Buying and selling go through the world's trading; a refusal
// shows its dialog and changes nothing.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/draw_params.h"
#include "engine/ui/window.h"
#include "game/core/popup_text.h"
#include "game/screens/shopping/catalog_item.h"
#include "game/screens/shopping/catalog_page.h"
#include "game/screens/shopping/shop_tabs.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ShopWorld;
class TRenderFacade;
class TSound;
class TSoundInstance;
class TTexture;
struct lua_State;

class TShopping : public TWindow, public ShopTabOwner {
public:
    // Null, logged, while no world exists: there is nothing to sell.
    static TWindow* Create();
    static TWindowFactory GetFactory() { return &TShopping::Create; }
    ~TShopping() override;

    const char* GetClassName() const override { return "TShopping"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void Draw() override;
    // The price bars under the cards the current page shows.
    void DrawCards();
    void DrawBars(TRenderFacade& renderer);
    // While the tutorial runs: its arrow, its bubble and its prompt, over the rest of the screen.
    void DrawTutorial();
    bool OnMessage(TMessage*) override { return false; }
    bool OnTick() override;
    bool OnMouseDown(const TPoint* point) override;
    bool OnMouseUp(const TPoint* point) override;
    bool OnMouseMove(const TPoint* point) override;

    // Pages outside 0..8 are logged and ignored.
    void ShowPage(int page);
    void BuildPages();
    void RebuildItemTexts();
    void ShowRefusal(int code);
    void PlaceContinueButton(bool show);
    void PlaceSkipTutorialButton(bool show);
    void BuyItem(CatalogItem& card);
    void SellPetItem(PetSpecies species, PetColour colour);

    // ShopTabOwner
    const CatalogPage& TabPage(int index) const override;
    unsigned int TabTicks() const override { return mTicks; }
    TAssetMap& TabAssets() override;
    std::shared_ptr<TTexture> TabNewLabel() const override;

    // State the tests and the benchmark read.
    int GetCurrentPage() const { return mCurrentPage; }
    const CatalogPage& GetPage(int index) const { return mPages[size_t(index)]; }
    const ShopTabStrip& GetTabStrip() const { return *mTabs; }
    const DrawParams& GetBarsParams() const { return mBarsParams; }
    bool IsArrowPlaced() const { return mArrowPlaced; }
    const TVec2& GetArrowPosition() const { return mArrowPosition; }
    unsigned int GetTicks() const { return mTicks; }
    // The page tint: the colour of the price bars.
    static TVec4 PageTint(int page);

private:
    TShopping();
    // False once another world replaced ours (or none is left): the screen then only closes.
    bool IsLive() const;
    void LuaShowPage(double page);
    // The page the shop opens on in the current week.
    int StartPage() const;
    void LeaveEmptyPage();
    void LayoutCash();
    void TickTutorialButtons();
    void PlaceArrow();
    void PlaceTutorialBubble();
    void AfterTrade();
    void LogOnce(const std::string& message);
    void MoveChild(const char* name, int x, int y);

    unsigned int mTicks = 0;
    ShopWorld* mWorld = nullptr;
    std::shared_ptr<TTexture> mBackground;
    std::shared_ptr<TTexture> mCard;  // laid under each card the page shows
    std::shared_ptr<TTexture> mBars;
    DrawParams mBarsParams;
    std::unique_ptr<ShopTabStrip> mTabs;
    int mCurrentPage = 0;
    std::array<CatalogPage, kShopTabCount> mPages;
    std::vector<std::unique_ptr<CatalogItem>> mCards;  // every card; the pages point into these
    std::shared_ptr<TSound> mMusic;
    std::shared_ptr<TSoundInstance> mMusicInstance;
    bool mButtonHeld = false;
    bool mArrowPlaced = false;
    TVec2 mArrowPosition;
    bool mTutorialWasRunning = false;
    int mMouseX = 0, mMouseY = 0;
    TextBlockPtr mCashBlock;
    TRect mCashRect;
    TPoint mCashPoint{155, 555};
    lua_State* mScript = nullptr;  // where ShowPage was bound
    std::set<std::string> mLogged;
};
