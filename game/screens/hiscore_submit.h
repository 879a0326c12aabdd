// The submission dialog over the high-score screen: the player gives a name, or an account and
// password, and the saved score is sent. One submission at a time; the screen hears how it went.
#pragma once
#include "engine/core/string.h"
#include "engine/ui/modal_window.h"

class THiscore;
class TMessage;
class TQmHiscores;
struct lua_State;

class THiscoreSubmit : public TModalWindow {
public:
    explicit THiscoreSubmit(THiscore* screen);
    ~THiscoreSubmit() override;

    bool OnMessage(TMessage* message) override;
    bool OnTick() override;

    // Sets the script's presets as globals: gNameEdit, gAccountEdit, gPassEdit, gRemember and
    // gEligibleScore. Never through Lua text, which would put a password into the log on an error.
    void SetPresets();
    // "submittoserver" shows while a name or an account is typed.
    void UpdateSubmitButton();

    // The Lua function.
    void SubmitToServer(TString name, TString account, TString password, bool remember);

    bool IsSubmitting() const { return mSubmitting; }

private:
    TQmHiscores* Hiscores() const;
    // The screen that opened the dialog while it still lives.
    THiscore* Screen() const;
    void ShowError(const TString& text);
    void Show(const char* name, bool on);

    int mScreenId;
    lua_State* mScript = nullptr;
    bool mSubmitting = false;
};
