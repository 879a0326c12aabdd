// Game-state modules: the handler chain, stored numbers, mute, and loading modules.
#include "engine/core/dll_game_state.h"
#include "engine/core/game_state.h"
#include "platform/module/module.h"
#include "recording_layers.h"

#include <cstdlib>

namespace {

// Records the reports it sees and may consume one name.
class ListHandler : public TGameStateHandler {
public:
    // Both pointers are borrowed: the vector must exist for as long as reports can arrive. A null
    // name to consume makes a handler that only listens.
    ListHandler(std::vector<std::string>* seen, const char* consumes) : mSeen(seen), mConsumes(consumes) {}
    bool HandleMessage(const char* name, const char* value) override {
        mSeen->push_back(std::string(name) + "=" + value);
        // The report is recorded before this decision, so consumed ones are in the list too. The
        // null check comes first because a std::string must not be compared with a null pointer.
        return mConsumes && std::string(name) == mConsumes;
    }

private:
    std::vector<std::string>* mSeen;
    const char* mConsumes;
};

using GameState = EngineFixture;

}  // namespace

// A plain TEST rather than the fixture, so no application exists to own a game state.
TEST(GameStateWithoutApplication, IsNotCreated) { EXPECT_EQ(TGameState::Get(), nullptr); }

TEST_F(GameState, HandlerChainStopsAtTheFirstConsumer) {
    std::vector<std::string> first, second;
    TGameState* state = TGameState::Get();
    state->AddHandler(std::make_unique<ListHandler>(&first, "score"));
    state->AddHandler(std::make_unique<ListHandler>(&second, nullptr));
    state->SetState("level", "2");
    // The first handler returns true for this name, so the second never hears it and its list ends
    // at level=2.
    state->SetState("score", "10");
    EXPECT_EQ(first, (std::vector<std::string>{"level=2", "score=10"}));
    EXPECT_EQ(second, (std::vector<std::string>{"level=2"}));
    EXPECT_EQ(state->GetState("score"), "10");  // stored even when consumed
    EXPECT_EQ(state->GetState("never"), "");
}

// A leading ++ adds one to the stored number and ignores the value passed. A name never stored
// counts from 0, so fresh becomes 1, and level goes from 4 to 5. Handlers get the plain name with
// the new number.
TEST_F(GameState, PlusPlusIncrementsTheStoredNumber) {
    std::vector<std::string> seen;
    TGameState* state = TGameState::Get();
    state->AddHandler(std::make_unique<ListHandler>(&seen, nullptr));
    state->SetState("++fresh", "ignored");
    state->SetState("level", "4");
    state->SetState("++level", "ignored");
    EXPECT_EQ(state->GetState("fresh"), "1");
    EXPECT_EQ(state->GetState("level"), "5");
    EXPECT_EQ(seen.back(), "level=5");
}

TEST_F(GameState, MuteSavesTheVolumeOnceAndRestoresIt) {
    LayerRecord::Get().volume = 0.75f;
    TGameState* state = TGameState::Get();
    state->SetState("mute", "1");
    EXPECT_EQ(LayerRecord::Get().volume, 0.0f);
    EXPECT_TRUE(state->QueryMuteGame());
    // Saving again here would store the muted volume 0, and the unmute below would then restore
    // silence.
    state->SetState("mute", "1");  // no change: the saved volume stays 0.75
    state->SetState("mute", "0");
    EXPECT_EQ(LayerRecord::Get().volume, 0.75f);
    EXPECT_FALSE(state->QueryMuteGame());
}

// The handlers are asked before the volume is changed, so one that consumes mute takes over the
// whole reaction.
TEST_F(GameState, ConsumedMuteLeavesTheVolumeAlone) {
    std::vector<std::string> seen;
    TGameState::Get()->AddHandler(std::make_unique<ListHandler>(&seen, "mute"));
    TGameState::Get()->SetState("mute", "1");
    EXPECT_EQ(LayerRecord::Get().volume, 1.0f);
}

TEST_F(GameState, ModuleIsLoadedAskedAndUnloaded) {
    // Held open by the test too, so its record outlives the engine's handle.
    tw::platform::DynamicModule observer;
    ASSERT_TRUE(observer.Open(TW_TEST_MODULE)) << observer.GetError();
    // Find gives an untyped address, so these signatures must match the module's functions by
    // hand; the compiler cannot check them.
    auto log = reinterpret_cast<const char* (*)()>(observer.Find("RecorderLog"));
    auto live = reinterpret_cast<int (*)()>(observer.Find("RecorderLiveHandlers"));
    ASSERT_TRUE(log && live);

    auto module = std::make_unique<TDllGameState>();
    ASSERT_TRUE(module->Load(TW_TEST_MODULE));
    // Load has already made the module's handler, before the game state knows of it.
    EXPECT_EQ(live(), 1);
    TGameState* state = TGameState::Get();
    // Ownership moves to the game state here, and the local pointer is empty afterwards.
    state->AddHandler(std::move(module));
    state->SetState("score", "12");
    state->SetState("consume", "x");
    state->SetState("modmute", "1");
    // The test never sets modvalue itself; the value comes from the module.
    EXPECT_EQ(state->GetState("modvalue"), "from-module");
    EXPECT_EQ(state->GetState("score"), "12");
    EXPECT_TRUE(state->QueryMuteGame());
    EXPECT_FALSE(state->QueryRestartMode());

    // The reset must come before the log is read, or destroyed would not be in it yet. The
    // observer still holds the module open, so log and live can be called after the engine has let
    // go.
    mApplication.reset();  // teardown deletes the game state with its modules
    EXPECT_EQ(live(), 0);
    const std::string record = log();
    EXPECT_NE(record.find("created;score=12;consume=x;modmute=1;"), std::string::npos) << record;
    EXPECT_NE(record.find("destroyed;"), std::string::npos);
    EXPECT_EQ(record.find("entry0;"), std::string::npos);  // the destructor slot is never called
}

TEST_F(GameState, ModuleThatMakesNoHandlerOrIsMissingFailsToLoad) {
    TDllGameState missing;
    EXPECT_FALSE(missing.Load("/nonexistent/none.qmmod"));
    // After a failed Load the object can still be queried: it answers false and hands back the
    // default it is given.
    EXPECT_FALSE(missing.QueryMuteGame());
    EXPECT_STREQ(missing.GetValue("x", "given"), "given");

    // Makes the test module refuse to create a handler. It is unset afterwards because the
    // environment is shared by the whole process and later loads would be refused too.
    setenv("TW_RECORDER_REFUSE", "1", 1);
    TDllGameState refused;
    EXPECT_FALSE(refused.Load(TW_TEST_MODULE));
    unsetenv("TW_RECORDER_REFUSE");
}
