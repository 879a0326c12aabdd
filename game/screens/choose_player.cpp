// The player list.
#include "game/screens/choose_player.h"

#include "engine/core/log.h"
#include "engine/script/lua_binding.h"
#include "engine/script/lua_quoted.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/screens/game_context.h"
#include "game/screens/one_line_fit.h"

#include <algorithm>
#include <cstdio>

namespace {

// Moves the player list between the game context and the Lua script. Building the window binds
// three methods as Lua globals; PostInit then calls SetPlayerChoices, which runs a generated
// UpdatePlayerChoices call in the script and afterwards fits the names on the row buttons. The
// other two methods go the opposite way, reading from the buttons which row is on and from the
// context whose name that is. Row number and player index are the same number throughout.
const char* const kSetPlayerChoices = "SetPlayerChoices";
const char* const kGetCurrentSelectedUser = "GetCurrentSelectedUser";
const char* const kGetSelectedPlayerName = "GetSelectedPlayerName";

}  // namespace

TChoosePlayer::TChoosePlayer() {
    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetScript())
        mScript = manager->GetScript()->GetState();
    if (mScript) {
        BindLuaMember(mScript, kSetPlayerChoices, this, &TChoosePlayer::SetPlayerChoices);
        BindLuaMember(mScript, kGetCurrentSelectedUser, this, &TChoosePlayer::GetCurrentSelectedUser);
        BindLuaMember(mScript, kGetSelectedPlayerName, this, &TChoosePlayer::GetSelectedPlayerName);
    }
}

TChoosePlayer::~TChoosePlayer() {
    // Deletion is deferred: a list opened since may own these names now, and keeps them.
    if (mScript) {
        UnbindLuaMemberOf(mScript, kSetPlayerChoices, this);
        UnbindLuaMemberOf(mScript, kGetCurrentSelectedUser, this);
        UnbindLuaMemberOf(mScript, kGetSelectedPlayerName, this);
    }
}

void TChoosePlayer::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    SetPlayerChoices();
}

std::string TChoosePlayer::PlayerChoicesCall() {
    GameContext* context = GameContext::Get();
    if (!context)
        return "UpdatePlayerChoices( -1, 0, {} )";
    // A listed player the registry lost would have no file to play into: registered first.
    context->RegisterMissingPlayers();
    // The full count goes to the script while the table stops at ten names: with 12 players the
    // call carries 12 and the first ten.
    const int count = context->GetNumUsers();
    std::string table = "{";
    // Quoted, because each name becomes part of Lua source; Lua accepts the comma left after the
    // last one.
    for (int i = 0; i < std::min(count, kMaxListed); ++i)
        table += LuaQuoted(context->GetUserName(i)) + ",";
    table += "}";
    char head[64];
    std::snprintf(head, sizeof head, "UpdatePlayerChoices( %d, %d, ", context->GetCurrentUserIndex(), count);
    return head + table + " )";
}

void TChoosePlayer::SetPlayerChoices() {
    TWindowManager* manager = TWindowManager::Get();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (!script)
        return;
    const std::string call = PlayerChoicesCall();
    // The fitting below has to follow this call: a name put on a label afterwards would go
    // unfitted.
    script->DoLuaString(call.c_str());
    // Each row's name on one line of its button, shrunk only as far as a long name needs.
    char name[16];
    for (int i = 0; i < kMaxListed; ++i) {
        std::snprintf(name, sizeof name, "button%d", i);
        TWindow* row = FindChild(name, -1);
        TWindow* label = row ? row->FindChild("label", -1) : nullptr;
        if (!label || !label->IsKindOf(TText::ClassId()))
            continue;
        TText* text = static_cast<TText*>(label);
        // Read once, while 0 still marks the size as unread. On a later call the label may already
        // be shrunk, and fitting from that size would keep a short name small.
        if (mRowSizes[i] == 0 && text->GetBlock())
            mRowSizes[i] = text->GetBlock()->GetFontSize();
        FitOnOneLine(*text, mRowSizes[i]);
    }
}

int TChoosePlayer::GetCurrentSelectedUser() {
    char name[16];
    for (int i = 0; i < kMaxListed; ++i) {
        std::snprintf(name, sizeof name, "button%d", i);
        const TButton* button = CastToButton(FindChild(name, -1));
        if (button && button->IsOn())
            return i;
    }
    // With no button on, the first row counts as selected.
    return 0;
}

TString TChoosePlayer::GetSelectedPlayerName() {
    GameContext* context = GameContext::Get();
    if (!context)
        return TString();
    const int index = GetCurrentSelectedUser();
    // There can be fewer players than buttons: row 4 on with 3 players gives an empty name.
    return index < context->GetNumUsers() ? context->GetUserName(index) : TString();
}
