// The game context and its Lua functions.
#include "game/screens/game_context.h"

#include "engine/core/application.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/online/qm_hiscores.h"
#include "engine/script/lua_binding.h"
#include "engine/script/script_number.h"
#include "engine/sound/sound_manager.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "game/core/game_mode.h"
#include "game/core/game_settings.h"
#include "game/core/player_file.h"
#include "game/core/player_notices.h"
#include "game/core/popup_text.h"
#include "game/core/sound_groups.h"
#include "game/core/user_map.h"

// Keeps the players, their settings and the game mode, and offers them to Lua. The preferences
// hold one numbered section per player, with -1 for what belongs to no player; the registry,
// UserMap, ties a player's name to a file stem. Create installs the single instance and the
// queries through which other code reaches it, and Destroy withdraws them. The constructor drops
// players with unusable names in memory, and ReconcilePlayers then brings preferences and registry
// into agreement. Most settings are read through CurrentSection, so changing the player changes
// them all.
const char* const kGameModeIds[kGameModeCount] = {"furrowdale_story", "furrowdale_challenge_easy",
                                                  "furrowdale_challenge_medium", "furrowdale_challenge_hard"};

namespace {

GameContext* gContext = nullptr;


// Bytes the registry file can hold in a name: it separates at "|" and at bytes above 127.
bool FitsTheRegistry(const TString& name) {
    for (int i = 0; i < name.Length(); ++i) {
        // Read as unsigned, byte 0xE9 is 233 and fails the upper bound. Spaces pass, as does
        // everything up to 0x7E except the bar.
        const unsigned char c = static_cast<unsigned char>(name.CharAt(i));
        if (c == '|' || c < 0x20 || c >= 0x7F)
            return false;
    }
    return !name.IsEmpty();
}

// The Lua functions, in the order they are registered, each name beside its method: binding and
// unbinding walk one list.
template <class Visit>
void ForEachContextLuaMember(Visit&& visit) {
    visit("ToggleFullScreen", &GameContext::ToggleFullScreen);
    visit("ToggleSoundMute", &GameContext::ToggleSoundMute);
    visit("SetCurrentGameMode", &GameContext::SetCurrentGameMode);
    visit("IsChallengeMode", &GameContext::IsChallengeMode);
    visit("GetNumUsers", &GameContext::GetNumUsers);
    visit("CreateNewUser", &GameContext::CreateNewUser);
    visit("SetCurrentUser", &GameContext::SetCurrentUser);
    visit("ChangeCurrentUserName", &GameContext::ChangeCurrentUserName);
    visit("DeleteUser", &GameContext::DeleteUser);
    visit("IsNameInUse", &GameContext::IsNameInUse);
    visit("QuitToMainMenu", &GameContext::QuitToMainMenu);
    visit("EditUserName", &GameContext::EditUserName);
    visit("ToggleSmoothScroll", &GameContext::ToggleSmoothScroll);
    visit("EnableAutoPause", &GameContext::EnableAutoPause);
    visit("DisableAutoPause", &GameContext::DisableAutoPause);
    visit("IsAutoPauseEnabled", &GameContext::IsAutoPauseEnabled);
}

// Beside the sixteen: the story's own check before play starts.
const char kStoryWarningName[] = "StoryWarning";

}  // namespace

GameContext* GameContext::Get() { return gContext; }

void GameContext::Create(lua_State* script) {
    // The old context must go first: its destructor unbinds the Lua functions by name alone, so
    // run later it would remove those the new context has just bound.
    Destroy();
    if (!script) {
        TWindowManager* manager = TWindowManager::Get();
        if (manager && manager->GetScript())
            script = manager->GetScript()->GetState();
    }
    // The pointer is set only when the constructor has returned, so Get() gives null while it
    // runs.
    gContext = new GameContext(script);
    SetChallengeModeQuery([] { return gContext && gContext->IsChallengeMode(); });
    SetLocalScoresQuery([] { return gContext ? gContext->GetLocalScores() : std::vector<int>(); });
    SetGameModeSetter([](GameMode mode) {
        if (gContext)
            gContext->SetGameMode(mode);
    });
    SetSmoothScrollQuery([] { return gContext && gContext->IsSmoothScrollOn(); });
    SetCurrentPlayerQuery([] { return gContext ? gContext->GetCurrentUserName() : TString(); });
}

void GameContext::Destroy() {
    // Also runs when there is no context, as on the first Create: clearing the queries and
    // deleting null do nothing then.
    SetChallengeModeQuery(nullptr);
    SetLocalScoresQuery(nullptr);
    SetGameModeSetter(nullptr);
    SetSmoothScrollQuery(nullptr);
    SetCurrentPlayerQuery(nullptr);
    delete gContext;
    gContext = nullptr;
}

GameContext::GameContext(lua_State* script) : mScript(script) {
    if (mScript) {
        lua_State* L = mScript;
        ForEachContextLuaMember([L, this](const char* name, auto method) { BindLuaMember(L, name, this, method); });
        BindLuaRawMember(L, kStoryWarningName, this, &GameContext::LuaStoryWarning);
        // The scripts name the modes SetCurrentGameMode takes.
        const std::pair<const char*, GameMode> modes[] = {{"kGameModeStory", GameMode::kStory},
                                                          {"kGameModeChallengeEasy", GameMode::kChallengeEasy},
                                                          {"kGameModeChallengeMedium", GameMode::kChallengeMedium},
                                                          {"kGameModeChallengeHard", GameMode::kChallengeHard}};
        for (const auto& [name, mode] : modes) {
            lua_pushnumber(L, Number(mode));
            lua_setglobal(L, name);
        }
    }
    // The profile store and the score client refuse to work without the key.
    SetGlobalSetting("encryptionkey", kGameCipherKey);
    mPrefs = std::make_unique<TPrefs>(true);
    mHiscores = std::make_unique<TQmHiscores>(true);
    mGameMode = GameMode::kStory;
    mHiscores->SetField(kHiscoreFieldMode, kGameModeIds[Number(GameMode::kStory)]);
    // Remembered for ReconcilePlayers, which tells the player of the damage and holds back its own
    // save.
    mPrefsDamaged = !mPrefs->LoadedWhole();
    // Comes before the player is selected below, because dropping players can change which index
    // is the chosen one.
    if (!mPrefs->CouldNotBeRead() && DropPlayersNobodyHas())
        mPrefsDamaged = true;
    // Stored in memory only: starting the game writes nothing, so a damaged file stays as it is.
    SelectUser(GetCurrentUserIndex(), false);
    // Held in memory and not in the preferences, so auto-pause is off at each start until
    // EnableAutoPause is called.
    mAutoPause = false;
}

GameContext::~GameContext() {
    if (mScript) {
        ForEachContextLuaMember([this](const char* name, auto) { UnbindLuaFunction(mScript, name); });
        UnbindLuaFunction(mScript, kStoryWarningName);
    }
    mPrefs.reset();
    mHiscores.reset();
}

bool GameContext::IsFullScreen() {
    TApplication* application = TApplication::Get();
    return application && application->IsFullscreen();
}

// Section -1, because the display mode belongs to the game and not to a player. What is stored is
// the application's present mode, or 0 without an application.
void GameContext::StoreFullScreenPref() { mPrefs->SetInt("fullscreen", IsFullScreen() ? 1 : 0, -1, true); }

void GameContext::ApplyDisplayMode() {
    // With nothing stored the game goes full screen; a stored value other than 1 means a window.
    const bool fullscreen = mPrefs->GetInt("fullscreen", 1, -1) == 1;
    if (TApplication* application = TApplication::Get())
        application->SetDisplayMode(800, 600, fullscreen);
    ApplyVolumes();
}

void GameContext::ApplyVolumes() {
    const int section = CurrentSection();
    // Levels are stored in thousandths: 500 becomes a volume of 0.5.
    const float sound = float(mPrefs->GetInt("soundlevel", kDefaultLevel, section)) / 1000.0f;
    const float music = float(mPrefs->GetInt("musiclevel", kDefaultLevel, section)) / 1000.0f;
    const bool muted = mPrefs->GetInt("soundoff", 0, section) != 0;
    if (TSoundManager* sound_manager = TSoundManager::Get()) {
        sound_manager->SetGroupVolume(kEffectsGroup, sound);
        sound_manager->SetGroupVolume(0, sound);
        sound_manager->SetGroupVolume(kMusicGroup, music);
        // Muting acts on the master volume, so both group levels keep their values and are heard
        // again when it ends.
        sound_manager->SetMasterVolume(muted ? 0.0f : 1.0f);
    }
}

int GameContext::GetCurrentUserIndex() const {
    const int index = mPrefs->GetInt("curuser", -1, -1);
    // A damaged file may name no player: then there is none, and nothing writes for a ghost.
    return index >= 0 && index < mPrefs->GetUserCount() ? index : -1;
}

// With no player chosen this is -1, the shared section, so settings read or changed then live
// there.
int GameContext::CurrentSection() const { return GetCurrentUserIndex(); }

TString GameContext::GetUserName(int index) const { return mPrefs->GetString("name", "", index); }

TString GameContext::GetCurrentUserName() const { return mPrefs->GetString("name", "", CurrentSection()); }

bool GameContext::IsSmoothScrollOn() const { return mPrefs->GetInt("smoothscroll", 0, CurrentSection()) == 1; }

bool GameContext::ToggleFullScreen() {
    TApplication* application = TApplication::Get();
    if (!application)
        return false;
    const bool switched = application->SetFullscreen(!application->IsFullscreen());
    // The mode the game is really in: a refused switch leaves it as it was.
    StoreFullScreenPref();
    return switched;
}

void GameContext::ToggleSoundMute() {
    const int section = CurrentSection();
    const int value = (mPrefs->GetInt("soundoff", 0, section) + 1) % 2;
    mPrefs->SetInt("soundoff", value, section, true);
    if (TSoundManager* sound = TSoundManager::Get())
        sound->SetMasterVolume(value == 0 ? 1.0f : 0.0f);
}

void GameContext::SetCurrentGameMode(double mode) {
    int value = 0;
    // The range is checked before the cast because the mode's number is used as an index into
    // kGameModeIds.
    if (!ScriptNumberToInt(mode, &value, "GameContext::SetCurrentGameMode") || value < 0 || value >= kGameModeCount)
        return;
    SetGameMode(GameMode(value));
}

void GameContext::SetGameMode(GameMode mode) {
    mGameMode = mode;
    // The score client's mode field has to follow mGameMode, so a mode change goes through here
    // and not through the member alone.
    mHiscores->SetField(kHiscoreFieldMode, kGameModeIds[Number(mode)]);
}

bool GameContext::IsChallengeMode() { return mGameMode != GameMode::kStory; }

std::vector<int> GameContext::GetLocalScores() const {
    std::vector<int> scores;
    const int count = mHiscores ? mHiscores->GetScoreCount(true) : 0;
    for (int i = 0; i < count; ++i) {
        int score = 0;
        // Entries the client does not deliver are skipped, so the list can be shorter than the
        // count.
        if (mHiscores->GetScore(true, i, nullptr, nullptr, 0, nullptr, &score, nullptr, 0))
            scores.push_back(score);
    }
    return scores;
}

int GameContext::GetNumUsers() { return mPrefs->GetUserCount(); }

// self is the index of the player being renamed, who may keep the same name; -1, for a new player,
// matches no index. The comparison is exact, and caller serves only the log.
bool GameContext::IsNameAcceptable(const TString& name, int self, const char* caller) {
    if (!FitsTheRegistry(name)) {
        LogPrintf("GameContext::%s: \"%s\" cannot be a player's name", caller, name.CStr());
        return false;
    }
    for (int i = 0; i < mPrefs->GetUserCount(); ++i) {
        if (i != self && GetUserName(i) == name) {
            LogPrintf("GameContext::%s: another player is called \"%s\"", caller, name.CStr());
            return false;
        }
    }
    return true;
}

void GameContext::CreateNewUser(TString name) {
    if (!IsNameAcceptable(name, -1, "CreateNewUser"))
        return;
    // The count before the name is written is the new player's index: with players 0 to 2 it is 3.
    const int added = mPrefs->GetUserCount();
    mPrefs->SetString("name", name, added, true);
    // Read while the old player is still chosen, since SelectUser below changes the section. The
    // copying must also come before SelectUser, which applies the volumes of the player it picks.
    const int current = CurrentSection();
    // A new player inherits the current volumes and mute state.
    for (const char* key : {"soundlevel", "musiclevel"})
        mPrefs->SetInt(key, mPrefs->GetInt(key, kDefaultLevel, current), added, true);
    mPrefs->SetInt("soundoff", mPrefs->GetInt("soundoff", 0, current), added, true);
    SelectUser(added);
    if (UserMap* registry = UserMap::Get())
        registry->AddUser(name);
}

// An index past the last player is ignored. A negative one stores -1, meaning nobody, and leaves
// the score client's player and the volumes as they were. With save false the choice stays in
// memory.
void GameContext::SelectUser(int index, bool save) {
    if (index >= mPrefs->GetUserCount())
        return;
    if (index < 0) {
        mPrefs->SetInt("curuser", -1, -1, save);
        return;
    }
    mPrefs->SetInt("curuser", index, -1, save);
    mHiscores->SetField(kHiscoreFieldPlayer, GetCurrentUserName().CStr());
    ApplyVolumes();
}

bool GameContext::DropPlayersNobodyHas() {
    bool found = false;
    int chosen = mPrefs->GetInt("curuser", -1, -1);
    const TString chosenText = mPrefs->GetString("curuser", "-1", -1);
    // The stored text is compared with the number printed back, so a value such as "2x" is refused
    // whatever number is read from it. -1 passes, as it means that nobody is chosen.
    if (chosenText != TString::Format("%d", chosen) || chosen < -1 || chosen >= mPrefs->GetUserCount()) {
        LogPrintf("GameContext::DropPlayersNobodyHas: the chosen player \"%s\" is none of the %d players",
                  chosenText.CStr(), mPrefs->GetUserCount());
        found = true;
        chosen = -1;
    }
    // Runs from the last player down, because removing one moves those after it and leaves the
    // lower indexes alone. The chosen index moves too: with 3 chosen, dropping player 1 makes it
    // 2, and dropping the chosen player makes it -1.
    for (int i = mPrefs->GetUserCount() - 1; i >= 0; --i) {
        if (FitsTheRegistry(GetUserName(i)))
            continue;
        LogPrintf("GameContext::DropPlayersNobodyHas: player %d has no name a player can have; left out", i);
        mPrefs->RemoveUser(i);
        found = true;
        if (i == chosen)
            chosen = -1;
        else if (i < chosen)
            --chosen;
    }
    // Put in memory without saving, like the rest of the start, so the file on disk is untouched.
    if (found)
        mPrefs->SetInt("curuser", chosen, -1, false);
    return found;
}

void GameContext::RegisterMissingPlayers() {
    UserMap* registry = UserMap::Get();
    // A file that did not load says nothing about who is missing from it.
    if (!registry || registry->CouldNotBeRead() || mPrefs->CouldNotBeRead())
        return;
    // An empty stem means the registry does not know the name. Players it knows are passed over,
    // so calling this again, as the player list does on each refresh, adds nobody twice.
    for (int i = 0; i < mPrefs->GetUserCount(); ++i) {
        const TString name = GetUserName(i);
        if (!FitsTheRegistry(name) || !registry->GetStem(name).IsEmpty())
            continue;
        registry->AddMissingUser(name);
        LogPrintf("GameContext::ReconcilePlayers: \"%s\" was missing from the registry; registered with the stem "
                  "\"%s\"", name.CStr(), registry->GetStem(name).CStr());
    }
}

void GameContext::ReconcilePlayers() {
    UserMap* registry = UserMap::Get();
    if (!registry)
        return;
    if (registry->CouldNotBeRead() || mPrefs->CouldNotBeRead()) {
        // What the two files hold cannot be matched: nothing may be saved over either.
        if (mPrefs->CouldNotBeRead())
            registry->HoldForRun();
        PostPlayerNotice("playersunreadable", LabelText("playersunreadablebody"));
        return;
    }
    // Damaged preferences lose whatever they held past the damage, the chosen player perhaps too:
    // the player hears of it once at start, and where the saved players are.
    if (mPrefsDamaged)
        PostPlayerNotice("prefsdamaged",
                         LabelText(GetCurrentUserName().IsEmpty() ? "prefsdamagednoplayer" : "prefsdamagedbody"));
    // The registry has no check of its own: what it says is held against the players and their files.
    std::vector<TString> players;
    for (int i = 0; i < mPrefs->GetUserCount(); ++i)
        players.push_back(GetUserName(i));
    // Mending comes before the two steps that copy names across, so both work on the mended
    // entries.
    const TString mended = registry->Mend(players);
    if (!mended.IsEmpty()) {
        LogPrintf("GameContext::ReconcilePlayers: the player is told: %s", mended.CStr());
        PostPlayerNotice("playersunreadable", mended);
    }
    RegisterMissingPlayers();
    bool prefsChanged = false;
    // The opposite direction: a name only the registry knows gets a new section holding just that
    // name, so its settings read as their defaults.
    for (const auto& [name, stem] : registry->GetEntries()) {
        if (IsNameInUse(name))
            continue;
        // The count is taken anew for each name, so two returning players in a store of 3 get
        // sections 3 and 4.
        mPrefs->SetString("name", name, mPrefs->GetUserCount(), false);
        prefsChanged = true;
        LogPrintf("GameContext::ReconcilePlayers: \"%s\" was missing from the preferences; added back",
                  name.CStr());
    }
    // A damaged preferences file is written only once the player changes something.
    if (prefsChanged && !mPrefsDamaged)
        mPrefs->Save();
    // A damaged save is reported at start, not first when the player opens it.
    for (const auto& [name, stem] : registry->GetEntries()) {
        // Read only for what the reading reports; the data itself is thrown away.
        PlayerFileData ignored;
        ReadPlayerFile(stem, &ignored);
    }
}

void GameContext::SetCurrentUser(double index) {
    int value = 0;
    // A script may pass -1 to choose nobody; an index past the last player changes nothing.
    if (ScriptNumberToInt(index, &value, "GameContext::SetCurrentUser"))
        SelectUser(value);
}

void GameContext::ChangeCurrentUserName(TString name) {
    if (!IsNameAcceptable(name, CurrentSection(), "ChangeCurrentUserName"))
        return;
    mPrefs->SetString("name", name, CurrentSection(), true);
}

void GameContext::DeleteUser(double index) {
    int value = 0;
    if (!ScriptNumberToInt(index, &value, "GameContext::DeleteUser") || value < 0 || value >= mPrefs->GetUserCount())
        return;
    // The registry goes first, because the name is looked up by an index that stops meaning this
    // player once the preferences drop the section.
    if (UserMap* registry = UserMap::Get())
        registry->RemoveUser(GetUserName(value));
    mPrefs->RemoveUser(value);
    // The player before the deleted one is chosen, or the last one if the first was deleted. Of
    // three players, deleting 2 picks 1 and deleting 0 picks 1, the last of the two left; deleting
    // the only player gives -1, nobody.
    int next = value - 1;
    if (next < 0)
        next = mPrefs->GetUserCount() - 1;
    SelectUser(next);
}

// An empty result means the story may start. Challenge modes pass at once, without a player. In
// the story a missing player is reported first, then a store that could not be read or a player
// without a stem, which share one text.
TString GameContext::StoryWarning() {
    if (mGameMode != GameMode::kStory)
        return TString();
    if (GetCurrentUserIndex() < 0)
        return LabelText("storynoplayer");
    const UserMap* registry = UserMap::Get();
    if (!registry || registry->CouldNotBeRead() || mPrefs->CouldNotBeRead() ||
        registry->GetStem(GetCurrentUserName()).IsEmpty())
        return LabelText("storyunreadable");
    return TString();
}

int GameContext::LuaStoryWarning(lua_State* L) {
    // The script gets nil when nothing stands in the way, so it can test the result directly;
    // either way one value is returned.
    const TString warning = StoryWarning();
    if (warning.IsEmpty())
        lua_pushnil(L);
    else
        lua_pushstring(L, (TString("#") + warning).CStr());  // "#": shown as it stands
    return 1;
}

bool GameContext::IsNameInUse(TString name) {
    for (int i = 0; i < mPrefs->GetUserCount(); ++i)
        if (GetUserName(i) == name)
            return true;
    return false;
}

void GameContext::QuitToMainMenu() {
    TWindowManager* manager = TWindowManager::Get();
    if (!manager)
        return;
    // Closes modals from the top down to the one that has no parent, which stays open.
    for (TModalWindow* top = manager->GetTopModal(); top && top->GetParent(); top = manager->GetTopModal()) {
        // Kept only to compare addresses: after the pop the window may be gone, so it must not be
        // used through this pointer.
        const TModalWindow* before = top;
        manager->DoPopModal(top->GetIdText());
        if (manager->GetTopModal() == before)
            break;  // nothing was popped: never loop forever
    }
}

void GameContext::EditUserName(double index, TString name) {
    int value = 0;
    if (!ScriptNumberToInt(index, &value, "GameContext::EditUserName") || value < 0 || value >= mPrefs->GetUserCount())
        return;
    if (!IsNameAcceptable(name, value, "EditUserName"))
        return;
    if (UserMap* registry = UserMap::Get())
        registry->RenameUser(GetUserName(value), name);
}

void GameContext::ToggleSmoothScroll() {
    const int section = CurrentSection();
    // Off unless stored, and kept per player: 0 turns to 1 and 1 back to 0, saved at once.
    mPrefs->SetInt("smoothscroll", (mPrefs->GetInt("smoothscroll", 0, section) + 1) % 2, section, true);
}

void GameContext::EnableAutoPause() { mAutoPause = true; }

void GameContext::DisableAutoPause() { mAutoPause = false; }

bool GameContext::IsAutoPauseEnabled() { return mAutoPause; }
