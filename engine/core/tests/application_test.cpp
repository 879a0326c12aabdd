// The application object: engine settings, vsync, cheat mode, cursor, display mode, clipboard and restore tasks.
#include "engine/core/cipher.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/core/restore_task.h"
#include "engine/core/task_list.h"
#include "recording_layers.h"

#include <string>
#include <algorithm>
#include <vector>

namespace {

// Exercises the application object through its public calls and checks what arrives at the
// settings, window, log and renderer. Tests that need to observe the renderer swap in a recording
// one: they destroy the current renderer, install a factory with SetEngineLayers and have the
// shell create it anew. The remaining tests use the application and window as the fixture provides
// them.
class Application : public EngineFixture {};

class VsyncRenderer : public RecordingRenderer {
public:
    void SetVsync(int interval) override { LayerRecord::Get().Add("vsync " + std::to_string(interval)); }
};

// Hands out a stand-in texture for any name and records what the shell loads and sets.
class CursorRenderer : public RecordingRenderer {
public:
    std::shared_ptr<TTexture> LoadSimpleTexture(const char* name) override {
        loaded.push_back(name);
        // The pointer is the address of an int, good only for comparing and never to be
        // dereferenced. The empty deleter keeps shared_ptr from deleting a member of this
        // renderer.
        return std::shared_ptr<TTexture>(reinterpret_cast<TTexture*>(&mStandIn), [](TTexture*) {});
    }
    void SetCursor(const std::shared_ptr<TTexture>& texture, int, int, bool) override { set.push_back(texture.get()); }
    TTexture* StandIn() { return reinterpret_cast<TTexture*>(&mStandIn); }
    std::vector<std::string> loaded;
    std::vector<TTexture*> set;

private:
    int mStandIn = 0;
};

// Encrypts in two steps: the call without a buffer answers the size needed, and the second fills
// the buffer and answers 0 on success. The length includes the terminating zero.
TString Encipher(const TString& key, const TString& text) {
    TCipher cipher(key);
    const int needed = cipher.Encrypt(text.CStr(), text.Length() + 1, nullptr, 0, true);
    std::vector<char> out(static_cast<size_t>(needed));
    EXPECT_EQ(cipher.Encrypt(text.CStr(), text.Length() + 1, out.data(), needed, true), 0);
    return TString(out.data());
}

}  // namespace

TEST_F(Application, ConstructorWritesTheEngineSettings) {
    EXPECT_EQ(GetGlobalSetting("memorymax"), "100000000");
    EXPECT_EQ(GetGlobalSetting("texturememorymax"), "100000000");
    EXPECT_FALSE(GetGlobalSetting("computerid").IsEmpty());
    EXPECT_EQ(GetGlobalSetting("version"), Shell()->GetVersion());
    EXPECT_EQ(GetGlobalSetting("gamename"), Shell()->GetGameName());
    EXPECT_EQ(TApplication::Get(), mApplication.get());
    // Destroying the application must clear both the global pointer and the settings map.
    mApplication.reset();
    EXPECT_EQ(TApplication::Get(), nullptr);
    EXPECT_TRUE(GetGlobalSettingsMap().empty());
}

TEST_F(Application, VsyncSettingReachesTheRenderer) {
    mApplication->GetShell()->DestroyRenderer();
    TEngineLayers layers;
    layers.renderer = [] { return std::make_unique<VsyncRenderer>(); };
    SetEngineLayers(layers);
    Shell()->CreateRenderer();
    // Set only after the new renderer exists, so the recorded call comes from the change of the
    // setting itself.
    SetGlobalSetting("vsync", "1");
    EXPECT_EQ(LayerRecord::Get().calls.back(), "vsync 1");
}

TEST_F(Application, CheatModeFollowsCodeKeyAndComputer) {
    // Starts without a key, so that writing the cheat code alone can be shown to leave "cheatmode"
    // unset.
    GetGlobalSettingsMap().erase("encryptionkey");
    const TString key = "RoqvTbeKpJJJ";
    SetGlobalSetting("cheatcode", Encipher(key, GetGlobalSetting("computerid")));
    EXPECT_EQ(GetGlobalSetting("cheatmode", "unset"), "unset");  // no key yet: untouched
    // Writing the key now has the stored code checked, so the two settings may arrive in either
    // order.
    SetGlobalSetting("encryptionkey", key);
    EXPECT_EQ(GetGlobalSetting("cheatmode"), "1");
    // Enciphered with the right key but for a different computer, so the mode must go back to "0"
    // and not just stay as it was.
    SetGlobalSetting("cheatcode", Encipher(key, "another computer"));
    EXPECT_EQ(GetGlobalSetting("cheatmode"), "0");
}

TEST_F(Application, CursorWithoutAPictureIsTheBuiltInArrow) {
    mApplication->GetShell()->DestroyRenderer();
    CursorRenderer* renderer = nullptr;
    TEngineLayers layers;
    layers.renderer = [&renderer] {
        auto made = std::make_unique<CursorRenderer>();
        // The shell takes ownership of the renderer, so the test keeps a plain pointer to look
        // into it.
        renderer = made.get();
        return made;
    };
    SetEngineLayers(layers);
    Shell()->CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    mApplication->SetCursor(nullptr, 2, 2, false);
    // The repeat shows that the arrow is loaded once but handed to the renderer each time.
    mApplication->SetCursor(nullptr, 2, 2, false);
    EXPECT_EQ(renderer->loaded, (std::vector<std::string>{"__systemcursor__.png"})) << "loaded once";
    EXPECT_EQ(renderer->set, (std::vector<TTexture*>{renderer->StandIn(), renderer->StandIn()}));
    EXPECT_EQ(Shell()->GetCursorTexture(), nullptr) << "the game's own choice is kept";
    // With the last argument true the null texture goes through to the renderer and no arrow is
    // substituted.
    mApplication->SetCursor(nullptr, 0, 0, true);  // internal: applied as given
    EXPECT_EQ(renderer->set.back(), nullptr);
    // The picture is a PNG served from memory.
    TFile* file = FileOpen("__systemcursor__.png", kFileRead);
    ASSERT_NE(file, nullptr);
    char signature[4] = {};
    EXPECT_EQ(FileRead(file, signature, 4), 4);
    FileClose(file);
    // The first byte of a PNG signature is not a letter, so the comparison starts at the second.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(Application, DisplayModeShowsTheWindowAtItsSize) {
    EXPECT_NE(mApplication->GetShell()->GetFontDrawer(), nullptr) << "text can be laid out before any display mode";
    mApplication->SetDisplayMode(800, 600, false);
    int width = 0, height = 0;
    mWindow->GetClientSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(mWindow->IsShown());
    EXPECT_EQ(LayerRecord::Get().calls.back(), "font drawer probed");
    // Counts over the whole record at each call, so the results are running totals: 1 after the
    // first display mode and 2 after the second.
    const auto probes = [] {
        return std::count(LayerRecord::Get().calls.begin(), LayerRecord::Get().calls.end(), "font drawer probed");
    };
    EXPECT_EQ(probes(), 1);
    mApplication->SetDisplayMode(1024, 768, false);  // each display mode measures the device again
    EXPECT_EQ(LayerRecord::Get().calls.back(), "font drawer probed");
    EXPECT_EQ(probes(), 2);
}

TEST_F(Application, ClipboardTitleAndTime) {
    EXPECT_TRUE(mApplication->SetClipboardText("copied"));
    EXPECT_EQ(mApplication->GetClipboardText(), "copied");
    mApplication->SetWindowTitle("Furrowdale");
    EXPECT_EQ(mWindow->GetTitle(), "Furrowdale");
    const uint32_t before = mApplication->GetTime();
    mApplication->Sleep(5);
    // Unsigned subtraction gives the right difference even if the 32-bit time wraps around between
    // the two readings.
    EXPECT_GE(mApplication->GetTime() - before, 5u);
}

TEST_F(Application, MemoryBudgetReachesTheLog) {
    // The value the constructor wrote has already reached the log; the next lines check that a
    // later change does too.
    EXPECT_EQ(GetLogMemoryMax(), 100000000);
    SetGlobalSetting("memorymax", "5000");
    EXPECT_EQ(GetLogMemoryMax(), 5000);
}

// A restore task runs at every restore for as long as it lives, and one that has gone is never run
// (nor deleted by the application's list, which does not own it).
TEST_F(Application, RestoreTaskRunsAtEveryRestoreWhileItLives) {
    TTaskList* restore = mApplication->GetRestoreTaskList();
    // Counts are compared with this starting value, so the test does not depend on the list being
    // empty.
    const int before = restore->Count();
    int runs = 0;
    {
        // The inner scope ends the task's life before the last pass; its destructor has to take it
        // off the list.
        TRestoreTask task([&runs] { ++runs; });
        EXPECT_EQ(restore->Count(), before + 1);
        restore->Run(TaskKind::kDue);
        restore->Run(TaskKind::kDue);
        EXPECT_EQ(runs, 2) << "the task stays registered";
    }
    EXPECT_EQ(restore->Count(), before);
    // If the list still held the destroyed task, this pass would call it; runs staying at 2 shows
    // that it does not.
    restore->Run(TaskKind::kDue);
    EXPECT_EQ(runs, 2);
}
