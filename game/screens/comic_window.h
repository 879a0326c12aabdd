// The input surface of a comic: every left press asks the comic's script for the next panel
// ("AdvanceScreen();"). The panels themselves are the script's windows.
#pragma once
#include "engine/ui/window.h"

class TComicWindow : public TWindow {
public:
    static TWindow* Create() { return new TComicWindow(); }
    static TWindowFactory GetFactory() { return &TComicWindow::Create; }

    const char* GetClassName() const override { return "TComicWindow"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void Draw() override;
    // A comic whose script has no AdvanceScreen could never be left: the click closes it.
    bool OnMouseDown(const TPoint* point) override;
    bool OnMouseMove(const TPoint*) override { return true; }
};
