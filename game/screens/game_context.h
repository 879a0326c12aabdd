// The game-wide profile object: the player profiles in the preferences, the high-score client,
// the game mode and the auto-pause switch, and the sixteen Lua functions the menus call to
// manage players and toggles. One exists between Create and Destroy; Get reaches it.
#pragma once
#include "engine/core/string.h"
#include "engine/script/lua.h"
#include "game/core/game_mode.h"

#include <memory>
#include <vector>

class TPrefs;
class TQmHiscores;

extern const char* const kGameModeIds[kGameModeCount];
// The sound and music levels (of 1000) of a player who has set none.
constexpr int kDefaultLevel = 750;

class GameContext {
public:
    static GameContext* Get();
    // Replaces any context. The Lua functions go into the given state, or into the window
    // manager's script when none is given (none at all when there is no window manager).
    static void Create(lua_State* script = nullptr);
    static void Destroy();  // also sets the sixteen Lua globals back to nil

    bool IsFullScreen();
    void StoreFullScreenPref();
    void ApplyDisplayMode();
    void ApplyVolumes();
    int GetCurrentUserIndex() const;
    TString GetUserName(int index) const;
    TString GetCurrentUserName() const;
    bool IsSmoothScrollOn() const;
    // Once the registry is loaded: players that one of the registry and the preferences knows
    // and the other does not are logged and added to the other, so no save is cut off; a
    // damaged player file is logged.
    void ReconcilePlayers();
    // Listed players the registry lacks (a dropped entry) get a stem.
    void RegisterMissingPlayers();

    TPrefs* GetPrefs() const { return mPrefs.get(); }
    TQmHiscores* GetHiscores() const { return mHiscores.get(); }
    GameMode GetGameMode() const { return mGameMode; }
    void SetGameMode(GameMode mode);

    // The Lua functions. Numbers arrive as they were given: one that is not finite or not in the
    // int range makes the call do nothing.
    bool ToggleFullScreen();
    void ToggleSoundMute();
    void SetCurrentGameMode(double mode);
    bool IsChallengeMode();
    // The current mode's local high scores, best first.
    std::vector<int> GetLocalScores() const;
    int GetNumUsers();
    void CreateNewUser(TString name);
    void SetCurrentUser(double index);
    void ChangeCurrentUserName(TString name);
    void DeleteUser(double index);
    bool IsNameInUse(TString name);
    // Lua "StoryWarning": why a story started now would not be saved (no player chosen, or the
    // player's saves could not be read), or "" when it will be; Lua gets the text as a label
    // that shows as it stands, or nil.
    TString StoryWarning();
    int LuaStoryWarning(lua_State* L);
    void QuitToMainMenu();
    void EditUserName(double index, TString name);
    void ToggleSmoothScroll();
    void EnableAutoPause();
    void DisableAutoPause();
    bool IsAutoPauseEnabled();

    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

private:
    explicit GameContext(lua_State* script);
    void SelectUser(int index, bool save = true);
    int CurrentSection() const;  // the current player's section, -1 (global) when none
    // Whether a name can be a player's: not empty, no "|", control byte or byte above 127 (the
    // registry file cannot hold them), and no other player's (index `self` may keep its own).
    bool IsNameAcceptable(const TString& name, int self, const char* caller);
    // A damaged value can decipher to something no player has: a name no player can be given,
    // or a chosen player past the list. Such players are left out in memory, the choice with
    // them; true when there were any.
    bool DropPlayersNobodyHas();

    lua_State* mScript = nullptr;
    std::unique_ptr<TPrefs> mPrefs;
    std::unique_ptr<TQmHiscores> mHiscores;
    GameMode mGameMode = GameMode::kStory;
    bool mAutoPause = false;
    bool mPrefsDamaged = false;  // told at start; the file is written only once the player changes something
};
