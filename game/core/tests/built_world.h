// A completely built shop world (story or challenge) on the headless display, with a fixed seed
// and the Lua texts the world runs collected instead of run.
#pragma once
#include "engine/core/global_settings.h"
#include "engine/core/save_failures.h"
#include "game/actors/tests/world_fixture.h"
#include "game/core/game_mode.h"
#include "game/core/player_notices.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

class BuiltWorldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ShopWorld::SetScriptSink([this](const char* text) { mScripts.push_back(text); });
    }
    void TearDown() override {
        mWorld.reset();
        ShopWorld::SetScriptSink(nullptr);
        SetChallengeModeQuery(nullptr);
        SetLocalScoresQuery(nullptr);
        SetGameModeSetter(nullptr);
        SetGlobalSetting(kSettingWorldSeed, TString());
        // A failed save is kept for the player and may become a notice; neither may reach the next test.
        ClearSaveFailures();
        ClearPlayerNotices();
        WorldTest::TearDown();
    }
    // Replaces the fixture's bare world by a built one.
    ShopWorld& Build(bool challenge, const char* seed = "77") {
        mWorld.reset();
        SetChallengeModeQuery([challenge] { return challenge; });
        SetGlobalSetting(kSettingWorldSeed, seed);
        mScripts.clear();
        mWorld = std::make_unique<ShopWorld>();
        return *mWorld;
    }
    // The story world at the start of a week, as "PrepareNextWeek" leaves it.
    ShopWorld& StoryWeek(int week, const char* seed = "77") {
        ShopWorld& w = Build(false, seed);
        w.mProgress.At(ProgressRecord::kWeek) = week - 1;
        w.StartDay();
        w.AdvanceWeek();
        w.mCatalog.CommitFlags();
        w.PrepareWeek();
        return w;
    }
    int CountScripts(const std::string& text) const {
        int n = 0;
        for (const std::string& s : mScripts)
            n += s == text ? 1 : 0;
        return n;
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            mWorld->Tick();
    }

    // Ticks until every announced new item has been presented (the world halts while one shows).
    // Each presentation must end on its own, well before the world's 600-tick safety limit: the
    // longest, a season's reveal, takes 150 ticks.
    void PresentAll() {
        const auto pending = [this] {
            return mWorld->mNewItemShowing != kNoNewItem ||
                   std::count(std::begin(mWorld->mNewItemFlags), std::end(mWorld->mNewItemFlags),
                              NewItemFlag::kAnnounced) > 0;
        };
        int shown = kNoNewItem, ticks = 0;
        for (int i = 0; i < 5000 && pending(); ++i) {
            mWorld->Tick();
            if (mWorld->mNewItemShowing != shown) {
                shown = mWorld->mNewItemShowing;
                ticks = 0;
            }
            ASSERT_LE(++ticks, kLongestPresentation) << "the presentation of new item " << shown << " does not end";
        }
        ASSERT_FALSE(pending()) << "the new items were never all shown";
    }
    static constexpr int kLongestPresentation = 200;

    std::vector<std::string> mScripts;
};
