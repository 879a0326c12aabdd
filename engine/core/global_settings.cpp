// The process-wide settings map and the side effects of storing a setting.
#include "engine/core/global_settings.h"

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace {

struct SettingsState {
    TGlobalSettingsMap map;
    bool legacyLineWrap = false;
    TGlobalSettingListener listener = nullptr;
    // From the first setting on: the game stores its key before the engine entry runs.
    TCheatModeUpdater cheatModeUpdater = UpdateCheatMode;
};

// A function-local object: the game writes settings before anything else runs.
SettingsState& TheSettings() {
    static SettingsState state;
    return state;
}

}  // namespace

void SetGlobalSetting(const TString& key, const TString& value) {
    SettingsState& state = TheSettings();
    state.map[key] = value;
    if ((key == kSettingEncryptionKey || key == kSettingCheatCode) && state.cheatModeUpdater)
        state.cheatModeUpdater();
    if (key == kSettingLegacyLineWrap)
        state.legacyLineWrap = true;
    if (state.listener) {
        if (key == kSettingMemoryMax)
            SetLogFolder(TString::Format("__MEMORYMAX__=%d", value.ToInt()).CStr());
        state.listener(key, value);
    }
}

TString GetGlobalSetting(const TString& key, const TString& defaultValue) {
    const TGlobalSettingsMap& map = TheSettings().map;
    const auto found = map.find(key);
    return found == map.end() ? defaultValue : found->second;
}

bool GetGlobalSettingBool(const TString& key) { return GetGlobalSetting(key, "").ToInt() != 0; }

TGlobalSettingsMap& GetGlobalSettingsMap() { return TheSettings().map; }

void ClearGlobalSettings() { TheSettings().map.clear(); }

bool IsLegacyLineWrapRequested() { return TheSettings().legacyLineWrap; }

void SetGlobalSettingListener(TGlobalSettingListener listener) { TheSettings().listener = listener; }

void SetCheatModeUpdater(TCheatModeUpdater updater) { TheSettings().cheatModeUpdater = updater; }
