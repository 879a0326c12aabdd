// The screen advertising the publisher's other games. Its script calls SetupXSell to fill the
// text windows from "xsell/xsell.xml" and LaunchGameLink to open an advertised page.
#pragma once
#include "engine/core/string.h"
#include "engine/ui/window.h"

#include <array>

constexpr int kCrossSellGames = 7;

class TXSellWindow : public TWindow {
public:
    TXSellWindow();
    ~TXSellWindow() override;   // takes its Lua functions away

    static TWindow* Create();
    static TWindowFactory ClassId() { return &TXSellWindow::Create; }
    const char* GetClassName() const override { return "TXSellWindow"; }
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

    void SetupXSell();
    // 0 opens the publisher's site, 1 to 7 a game's page; an empty address opens nothing.
    void LaunchGameLink(double game);
    TString GetLink(int game) const;   // 0 the site, 1..7 the games; "" for any other

private:
    std::array<TString, kCrossSellGames> mGameLinks;
    TString mSiteLink;
};

// Makes the window manager's "XSellWindow" type create this window.
void RegisterCrossSellWindow();
