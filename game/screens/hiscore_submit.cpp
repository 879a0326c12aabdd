// The submission dialog.
#include "game/screens/hiscore_submit.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/string_table.h"
#include "engine/online/qm_hiscores.h"
#include "engine/script/lua_binding.h"
#include "engine/ui/button.h"
#include "engine/ui/markup_escape.h"
#include "engine/ui/message.h"
#include "engine/ui/text.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/step_length.h"
#include "game/screens/game_context.h"
#include "game/screens/hiscore_screen.h"

namespace {

// Connects a scripted dialog to the score service. SetPresets hands stored values to the script as
// globals, the bound Lua function brings the typed values back into SubmitToServer, and OnTick
// then polls for the answer. The flag mSubmitting links these two: it is set only once a request
// has gone out, refuses a second one meanwhile, and is cleared before the outcome is handled. A
// failure stays in the dialog as text, while a success closes it and informs the screen.
const char* const kSubmitToServer = "SubmitToServer";

// The explicit length keeps the value whole whatever bytes it holds. lua_settable pops both key
// and value, so the stack ends as it began.
void SetGlobalString(lua_State* L, const char* name, const TString& value) {
    lua_pushstring(L, name);
    lua_pushlstring(L, value.CStr(), size_t(value.Length()));
    lua_settable(L, LUA_GLOBALSINDEX);
}

}  // namespace

// The screen is kept as an id, with -1 for none, so that no pointer is left dangling if it closes
// first.
THiscoreSubmit::THiscoreSubmit(THiscore* screen) : mScreenId(screen ? screen->GetId() : -1) {
    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetScript())
        mScript = manager->GetScript()->GetState();
    if (mScript)
        BindLuaMember(mScript, kSubmitToServer, this, &THiscoreSubmit::SubmitToServer);
}

THiscoreSubmit::~THiscoreSubmit() {
    // The global calls into this object, so the binding must not outlive it.
    if (mScript)
        UnbindLuaMemberOf(mScript, kSubmitToServer, this);
}

TQmHiscores* THiscoreSubmit::Hiscores() const {
    GameContext* context = GameContext::Get();
    return context ? context->GetHiscores() : nullptr;
}

THiscore* THiscoreSubmit::Screen() const {
    TWindow* window = TWindow::FindById(mScreenId);
    // The kind is checked before the cast, because the id alone does not prove what sort of window
    // was found.
    return window && window->IsKindOf(THiscore::GetFactory()) ? static_cast<THiscore*>(window) : nullptr;
}

void THiscoreSubmit::SetPresets() {
    if (!mScript)
        return;
    GameContext* context = GameContext::Get();
    TQmHiscores* hiscores = Hiscores();
    SetGlobalString(mScript, "gNameEdit", context ? context->GetCurrentUserName() : TString());
    TString account;
    TString password;
    // False without a service or a stored login; both fields are then set to empty, whatever the
    // call left in the two strings.
    const bool remembered = hiscores && hiscores->GetUserLogin(&account, &password);
    SetGlobalString(mScript, "gAccountEdit", remembered ? account : TString());
    SetGlobalString(mScript, "gPassEdit", remembered ? password : TString());
    lua_pushstring(mScript, "gRemember");
    lua_pushboolean(mScript, remembered);
    lua_settable(mScript, LUA_GLOBALSINDEX);
    int score = 0;
    // A failed read resets the score, so the script sees 0 and not a half-written value.
    if (!hiscores || !hiscores->GetPlayerScore(0, &score, nullptr, nullptr, 0))
        score = 0;
    lua_pushstring(mScript, "gEligibleScore");
    lua_pushnumber(mScript, lua_Number(score));
    lua_settable(mScript, LUA_GLOBALSINDEX);
}

void THiscoreSubmit::Show(const char* name, bool on) {
    if (TWindow* window = FindChild(name, -1))
        SetWindowShown(*window, on);
}

void THiscoreSubmit::UpdateSubmitButton() {
    auto typed = [this](const char* name) {
        TWindow* window = FindChild(name, -1);
        return window && window->IsKindOf(TText::ClassId()) && !static_cast<TText*>(window)->GetLabel().IsEmpty();
    };
    // An account counts even while its password is empty. A field that is missing or is not a
    // TText counts as empty.
    Show("submittoserver", typed("nameedit") || typed("accountedit"));
}

bool THiscoreSubmit::OnMessage(TMessage* message) {
    if (message->GetType() != kTextChanged)
        return TModalWindow::OnMessage(message);
    UpdateSubmitButton();
    RequestRedraw();
    return true;
}

void THiscoreSubmit::SubmitToServer(TString name, TString account, TString password, bool remember) {
    if (mSubmitting) {
        LogPrintf("THiscoreSubmit::SubmitToServer: a submission is already on its way");
        return;
    }
    TQmHiscores* hiscores = Hiscores();
    bool sent = false;
    if (hiscores) {
        // The account wins when both are typed, and the name is then not sent. A submission by
        // name alone passes a null password.
        if (!account.IsEmpty())
            sent = hiscores->SubmitScore(account.CStr(), password.CStr(), remember);
        else
            sent = hiscores->SubmitScore(name.CStr(), nullptr, remember);
    }
    // This runs whether or not anything was sent. ShowError comes after it, so its own show and
    // hide calls have the last word.
    TWindowManager::RunScript("SwitchModes(true)");
    if (TWindowManager* manager = TWindowManager::Get())
        manager->SetFocus(this);
    if (!sent) {
        // Nothing went out: polling now would report the last request's answer as this one's.
        TApplication* application = TApplication::Get();
        TStringTable* strings = application ? application->GetStringTable() : nullptr;
        ShowError(strings ? strings->GetString("nothingtosubmit") : TString("nothingtosubmit"));
        return;
    }
    // Set before the animation starts, since a tick that finds it false returns at once without
    // polling.
    mSubmitting = true;
    StartAnimation(kStepMs, true, true, false);
}

void THiscoreSubmit::ShowError(const TString& text) {
    if (TWindow* window = FindChild("submiterror", -1); window && window->IsKindOf(TText::ClassId()))
        static_cast<TText*>(window)->SetLabel(text);
    Show("submiterror", true);
    Show("submitconnect", false);
    Show("submiterrorok", true);
    RequestRedraw();
}

// Returns true only while the request is running; each other path leaves mSubmitting false and
// returns false.
bool THiscoreSubmit::OnTick() {
    if (!mSubmitting)
        return false;
    TQmHiscores* hiscores = Hiscores();
    if (!hiscores) {
        mSubmitting = false;
        return false;
    }
    // Starts empty, so a failure that brings no message still gives ShowError a terminated string.
    char message[TQmHiscores::kMessageBytes] = "";
    bool scored = false;
    const int result = hiscores->Poll(message, sizeof message, &scored);
    if (result == kHiscorePollRunning)
        return true;
    // Cleared before the result is handled, so the player can submit again after an error.
    mSubmitting = false;
    if (result == kHiscorePollFailed) {
        // The server's words are shown as text, never as markup.
        ShowError(EscapeMarkup(message));
        return false;
    }
    // The screen is looked up before the dialog is popped; after the pop only locals are used, no
    // member of this dialog.
    THiscore* screen = Screen();
    if (TWindowManager* manager = TWindowManager::Get())
        manager->DoPopModal(GetIdText());
    if (screen)
        screen->OnSubmitted(scored);
    return false;
}
