// The game's own global settings, set before the engine starts.
#include "game/core/game_settings.h"

#include "engine/core/global_settings.h"

// Writes the game's name, handle, cipher key and two numbered lists of names into the engine's
// global settings.
void SetGameSettings() {
    static const char* const kModeNames[] = {"furrowdale_story", "furrowdale_challenge_easy",
                                             "furrowdale_challenge_medium", "furrowdale_challenge_hard"};
    static const char* const kMedalNames[] = {"furrowdale_storepet", "furrowdale_allupgrades", "furrowdale_totalscore",
                                              "furrowdale_expertalllevels", "furrowdale_completedgame"};
    SetGlobalSetting(kSettingGameName, "furrowdale");
    SetGlobalSetting(kSettingEncryptionKey, kGameCipherKey);
    SetGlobalSetting(kSettingGameHandle, "furrowdale");
    // The number joined to the key counts from 1, one above the GameMode value: story is 1, the
    // hard challenge 4. Reordering the array renumbers the modes.
    int index = 1;
    for (const char* name : kModeNames)
        SetGlobalSetting(TString::Format("%s%d", kSettingGameModeName, index++), name);
    index = 1;
    for (const char* name : kMedalNames)
        SetGlobalSetting(TString::Format("%s%d", kSettingGameMedalName, index++), name);
}
