// The options dialog: three toggles and two volume sliders of the dialog table, set from the
// current player's profile when it opens. Slider moves change the sound at once; SaveVolumes
// stores them; closing without it puts the stored volumes back.
#pragma once
#include "engine/ui/window.h"

struct lua_State;

class TOptions : public TWindow {
public:
    TOptions();
    ~TOptions() override;

    static TWindow* Create() { return new TOptions(); }
    static TWindowFactory GetFactory() { return &TOptions::Create; }

    const char* GetClassName() const override { return "TOptions"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    // Sets the controls; the dialog's size is the table's own (no fitting to the children).
    void PostInit(TWindowStyle* style) override;
    bool OnMessage(TMessage* message) override;

    void SaveVolumes();  // the Lua function

private:
    lua_State* mScript = nullptr;
};
