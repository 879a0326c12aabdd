#include "engine/core/cipher.h"
#include "engine/core/log.h"
#include "recording_layers.h"

#include <algorithm>
#include <vector>

namespace {

class Application : public EngineFixture {};

class VsyncRenderer : public RecordingRenderer {
public:
    void SetVsync(int interval) override { LayerRecord::Get().Add("vsync " + std::to_string(interval)); }
};

TString Encipher(const TString& key, const TString& text)
{
    TCipher cipher(key);
    const int needed = cipher.Encrypt(text.CStr(), text.Length() + 1, nullptr, 0, true);
    std::vector<char> out(static_cast<size_t>(needed));
    EXPECT_EQ(cipher.Encrypt(text.CStr(), text.Length() + 1, out.data(), needed, true), 0);
    return TString(out.data());
}

} // namespace

TEST_F(Application, ConstructorWritesTheEngineSettings)
{
    EXPECT_EQ(GetGlobalSetting("memorymax"), "100000000");
    EXPECT_EQ(GetGlobalSetting("texturememorymax"), "100000000");
    EXPECT_FALSE(GetGlobalSetting("computerid").IsEmpty());
    EXPECT_EQ(GetGlobalSetting("version"), Shell()->GetVersion());
    EXPECT_EQ(GetGlobalSetting("gamename"), Shell()->GetGameName());
    EXPECT_EQ(TApplication::Get(), mApplication.get());
    mApplication.reset();
    EXPECT_EQ(TApplication::Get(), nullptr);
    EXPECT_TRUE(GetGlobalSettingsMap().empty());
}

TEST_F(Application, VsyncSettingReachesTheRenderer)
{
    mApplication->GetShell()->DestroyRenderer();
    TEngineLayers layers;
    layers.renderer = [] { return std::make_unique<VsyncRenderer>(); };
    SetEngineLayers(layers);
    Shell()->CreateRenderer();
    SetGlobalSetting("vsync", "1");
    EXPECT_EQ(LayerRecord::Get().calls.back(), "vsync 1");
}

TEST_F(Application, CheatModeFollowsCodeKeyAndComputer)
{
    SetCheatModeUpdater(UpdateCheatMode);
    GetGlobalSettingsMap().erase("encryptionkey");
    const TString key = "RoqvTbeKpJJJ";
    SetGlobalSetting("cheatcode", Encipher(key, GetGlobalSetting("computerid")));
    EXPECT_EQ(GetGlobalSetting("cheatmode", "unset"), "unset");   // no key yet: untouched
    SetGlobalSetting("encryptionkey", key);
    EXPECT_EQ(GetGlobalSetting("cheatmode"), "1");
    SetGlobalSetting("cheatcode", Encipher(key, "another computer"));
    EXPECT_EQ(GetGlobalSetting("cheatmode"), "0");
    SetCheatModeUpdater(nullptr);
}

TEST_F(Application, DisplayModeShowsTheWindowAtItsSize)
{
    EXPECT_NE(mApplication->GetShell()->GetFontDrawer(), nullptr) << "text can be laid out before any display mode";
    mApplication->SetDisplayMode(800, 600, false);
    int width = 0, height = 0;
    mWindow->GetClientSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(mWindow->IsShown());
    EXPECT_EQ(LayerRecord::Get().calls.back(), "font drawer probed");
    const auto probes = [] {
        return std::count(LayerRecord::Get().calls.begin(), LayerRecord::Get().calls.end(), "font drawer probed");
    };
    EXPECT_EQ(probes(), 1);
    mApplication->SetDisplayMode(1024, 768, false);   // each display mode measures the device again
    EXPECT_EQ(LayerRecord::Get().calls.back(), "font drawer probed");
    EXPECT_EQ(probes(), 2);
}

TEST_F(Application, ClipboardTitleAndTime)
{
    EXPECT_TRUE(mApplication->SetClipboardText("copied"));
    EXPECT_EQ(mApplication->GetClipboardText(), "copied");
    mApplication->SetWindowTitle("Furrowdale");
    EXPECT_EQ(mWindow->GetTitle(), "Furrowdale");
    const uint32_t before = mApplication->GetTime();
    mApplication->Sleep(5);
    EXPECT_GE(mApplication->GetTime() - before, 5u);
}

TEST_F(Application, MemoryBudgetReachesTheLog)
{
    EXPECT_EQ(GetLogMemoryMax(), 100000000);
    SetGlobalSetting("memorymax", "5000");
    EXPECT_EQ(GetLogMemoryMax(), 5000);
}
