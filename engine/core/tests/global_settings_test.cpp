// Global settings: stored values and defaults, cheat keys, line wrap and listeners.
#include "engine/core/global_settings.h"

#include "engine/core/application.h"
#include "engine/core/cipher.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests the process-wide settings through stored values and the reactions some keys set off. The
// listener and the cheat mode updater are plain functions that carry no context, so what they
// notice is collected in these globals. The fixture empties them before each test and takes the
// hooks out after it.
std::vector<std::string> gHeard;
int gCheatUpdates = 0;

void Listen(const TString& key, const TString& value) {
    gHeard.push_back(std::string(key.CStr()) + "=" + value.CStr());
}

void CountCheatUpdate() { ++gCheatUpdates; }

class GlobalSettings : public testing::Test {
protected:
    void SetUp() override {
        ClearGlobalSettings();
        gHeard.clear();
        gCheatUpdates = 0;
    }
    void TearDown() override {
        SetGlobalSettingListener(nullptr);
        // The updater outlives a test, so the real one is put back; the test that expects a cheat
        // mode to be evaluated depends on it.
        SetCheatModeUpdater(UpdateCheatMode);
        ClearGlobalSettings();
    }
};

}  // namespace

TEST_F(GlobalSettings, GetReturnsStoredValueOrTheDefault) {
    EXPECT_STREQ(GetGlobalSetting("missing", "fallback").CStr(), "fallback");
    SetGlobalSetting("gamename", "Furrowdale");
    SetGlobalSetting("gamename", "Other");
    // The literal key and the constant name the same entry, and the second store replaced the
    // first.
    EXPECT_STREQ(GetGlobalSetting(kSettingGameName, "x").CStr(), "Other");
    SetGlobalSetting("empty", "");
    EXPECT_STREQ(GetGlobalSetting("empty", "x").CStr(), "");  // present, so no default
}

// Text that does not start with a number reads as 0, so yes and the empty string are false, while
// 2 and -1 are true. A key never set is false as well.
TEST_F(GlobalSettings, BoolIsAtoiNonZero) {
    struct Case {
        const char* value;
        bool expected;
    };
    const Case cases[] = {{"2", true}, {"1", true}, {"yes", false}, {"0", false}, {"", false}, {"-1", true}};
    for (const Case& c : cases) {
        SetGlobalSetting("flag", c.value);
        EXPECT_EQ(GetGlobalSettingBool("flag"), c.expected) << c.value;
    }
    EXPECT_FALSE(GetGlobalSettingBool("never set"));
}

TEST_F(GlobalSettings, CheatKeysReevaluateTheCheatMode) {
    SetCheatModeUpdater(CountCheatUpdate);
    SetGlobalSetting("cheatcode", "abc");
    SetGlobalSetting("encryptionkey", "key");
    SetGlobalSetting("other", "1");
    // Three settings are stored, but only the code and the key count.
    EXPECT_EQ(gCheatUpdates, 2);
}

TEST_F(GlobalSettings, KeyStoredBeforeTheEngineStartsEvaluatesTheCheatMode) {
    // As a game's settings run before the engine entry: nothing has registered anything yet.
    const TString key = "RoqvTbeKpJJJ";
    const TString computer = "0123456789abcdef";
    TCipher cipher(key);
    // The first call has no buffer and returns the size needed; the second fills the buffer and
    // returns 0. Length plus one encrypts the terminating null along with the text.
    std::vector<char> code(size_t(cipher.Encrypt(computer.CStr(), computer.Length() + 1, nullptr, 0, true)));
    ASSERT_EQ(cipher.Encrypt(computer.CStr(), computer.Length() + 1, code.data(), int(code.size()), true), 0);
    // Written straight into the map, so none of the reactions of SetGlobalSetting run for it.
    GetGlobalSettingsMap()[kSettingComputerId] = computer;
    SetGlobalSetting(kSettingCheatCode, code.data());
    EXPECT_EQ(GetGlobalSetting(kSettingCheatMode, "unset"), "unset");  // no key yet
    // Code, key and computer id are now all present, so storing the key completes the check and
    // sets the cheat mode.
    SetGlobalSetting(kSettingEncryptionKey, key);
    EXPECT_EQ(GetGlobalSetting(kSettingCheatMode), "1");
}

// Even 0 turns it on, unlike a setting read with GetGlobalSettingBool.
TEST_F(GlobalSettings, LegacyLineWrapTurnsOnForAnyValue) {
    SetGlobalSetting("legacylinewrap", "0");
    EXPECT_TRUE(IsLegacyLineWrapRequested());
}

TEST_F(GlobalSettings, ListenerHearsChangesOnlyWhileSetAndMemoryMaxGoesToTheLog) {
    SetGlobalSetting("memorymax", "111");  // no application yet: stored only
    EXPECT_NE(GetLogMemoryMax(), 111);
    EXPECT_TRUE(gHeard.empty());

    SetGlobalSettingListener(Listen);
    SetGlobalSetting("memorymax", "100000000");
    SetGlobalSetting("vsync", "1");
    EXPECT_EQ(GetLogMemoryMax(), 100000000);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"memorymax=100000000", "vsync=1"}));

    SetGlobalSettingListener(nullptr);
    SetGlobalSetting("vsync", "0");
    // Without a listener the count stays at 2, yet the new value is stored.
    EXPECT_EQ(gHeard.size(), 2u);
    EXPECT_STREQ(GetGlobalSetting("vsync").CStr(), "0");
}
