// The process-wide settings map (key -> value), written by the game, the command line and
// "::assets/settings.xml", read everywhere. Main thread only.
#pragma once
#include "engine/core/string.h"

#include <map>

using TGlobalSettingsMap = std::map<TString, TString>;

// The shared table of constant key strings.
inline constexpr const char kSettingCheatCode[] = "cheatcode";
inline constexpr const char kSettingCheatMode[] = "cheatmode";
inline constexpr const char kSettingComputerId[] = "computerid";
inline constexpr const char kSettingInstallKey[] = "installkey";
inline constexpr const char kSettingBuildTag[] = "buildtag";
inline constexpr const char kSettingGameName[] = "gamename";
inline constexpr const char kSettingPublisher[] = "publisher";
inline constexpr const char kSettingVersion[] = "version";
inline constexpr const char kSettingEncryptionKey[] = "encryptionkey";
inline constexpr const char kSettingHiscoreLocal[] = "hiscorelocal";
inline constexpr const char kSettingHiscoreAnon[] = "hiscoreanon";
inline constexpr const char kSettingFlashMajorVersion[] = "flashmajorversion";
inline constexpr const char kSettingVsync[] = "vsync";
inline constexpr const char kSettingTextSpriteRender[] = "textspriterender";
inline constexpr const char kSettingGameHandle[] = "qmgamehandle";
inline constexpr const char kSettingGameModeName[] = "qmgamemodename";    // + 1..4
inline constexpr const char kSettingGameMedalName[] = "qmgamemedalname";  // + 1..5
// Further well-known keys.
inline constexpr const char kSettingMemoryMax[] = "memorymax";
inline constexpr const char kSettingTextureMemoryMax[] = "texturememorymax";
inline constexpr const char kSettingLegacyLineWrap[] = "legacylinewrap";

// Stores the pair, then: "encryptionkey"/"cheatcode" re-evaluate the cheat mode;
// "legacylinewrap" (any value) turns legacy line wrapping on; while the application runs
// (a listener is set) "memorymax" goes to the log as "__MEMORYMAX__=%d" and the listener
// hears every change.
void SetGlobalSetting(const TString& key, const TString& value);
TString GetGlobalSetting(const TString& key, const TString& defaultValue = TString());
bool GetGlobalSettingBool(const TString& key);  // atoi of the value, non-zero = true

// The map itself, for writes that must bypass the side effects (the cheat mode) and teardown.
TGlobalSettingsMap& GetGlobalSettingsMap();
void ClearGlobalSettings();

// Set once a setting "legacylinewrap" was stored; the text layout reads it.
bool IsLegacyLineWrapRequested();

// Hooks for the layers above. The application registers the listener while it exists (it
// forwards "vsync" to the renderer); null unregisters. The cheat-mode updater is
// UpdateCheatMode from the start; tests may replace it.
using TGlobalSettingListener = void (*)(const TString& key, const TString& value);
void SetGlobalSettingListener(TGlobalSettingListener listener);
using TCheatModeUpdater = void (*)();
void SetCheatModeUpdater(TCheatModeUpdater updater);
