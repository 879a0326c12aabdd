// The link to a portal window: texts, codes, score broadcasts, suspension and time limits.
#include "engine/core/clock.h"
#include "engine/core/command_line.h"
#include "engine/core/portal.h"
#include "platform/host/host_channel.h"
#include "recording_layers.h"

namespace {

// The one clock of these tests, in milliseconds. The portal and the application time both read it
// through Now, so time passes when a test adds to it and at no other moment.
uint32_t gNow = 100000;
uint32_t Now() { return gNow; }

// The host window: keeps every message posted to it.
class FakeHost : public tw::platform::HostChannel {
public:
    // One message has room for two 32-bit words, so a text travels in pieces of eight characters.
    struct Posted {
        uint32_t code, first, second;
    };
    bool IsAlive() const override { return true; }
    // Reports success each time, so the portal has no reason to repeat or give up.
    bool Post(uint32_t code, uint32_t first, uint32_t second) override {
        posts.push_back({code, first, second});
        return true;
    }
    bool GetClientSize(int&, int&) const override { return false; }

    // The texts the posts spell; each text starts on a fresh message and ends at its zero.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        std::string current;
        for (const auto& post : posts) {
            // Cleared for each message: the bytes after a zero are padding, and the next text
            // begins with the next message.
            bool ended = false;
            // The first word comes before the second and the lowest byte of each comes first, so
            // 0x34333231 reads "1234".
            for (uint32_t word : {post.first, post.second}) {
                for (int i = 0; i < 4 && !ended; ++i) {
                    const char c = static_cast<char>((word >> (8 * i)) & 0xff);
                    if (c == '\0') {
                        // A text is added when its zero arrives; one whose end was not posted does
                        // not show up in the result.
                        texts.push_back(current);
                        current.clear();
                        ended = true;
                    } else {
                        current += c;
                    }
                }
            }
        }
        return texts;
    }
    std::vector<Posted> posts;
};

class Portal : public testing::Test {
protected:
    // The portal keeps its state outside the handler, so each test has to start it afresh. Clock
    // and host are put in place before PortalReset, and the command line is emptied because a
    // switch left by another test, such as "-pq=1", would silence the posts.
    void SetUp() override {
        gNow = 100000;
        PortalSetTickSource(Now);
        SetApplicationTimeSource(Now);
        PortalSetHostChannel(&mHost);
        PortalReset();
        SetEngineCommandLine("");
    }
    // The reset comes while the fake clock and host are still in place. Then the pointers are
    // cleared, because mHost goes away with the fixture.
    void TearDown() override {
        PortalReset();
        PortalSetHostChannel(nullptr);
        PortalSetTickSource(nullptr);
        SetApplicationTimeSource(nullptr);
        SetEngineCommandLine("");
    }
    // Codes from the host window reach the handler as a decimal text under "windowmessage", the
    // same way the volume tests set them through the game state.
    void Code(int code) { mHandler.HandleMessage("windowmessage", std::to_string(code).c_str()); }

    FakeHost mHost;
    TQebTarvoHandler mHandler;
};

}  // namespace

TEST_F(Portal, TextsTravelInEightBytePiecesEndedByTheirZero) {
    SetQebEdition();
    PortalPost("1234567", false);
    // Seven characters and the zero fill one message exactly. Eight characters fill it without the
    // zero, which then needs a second one: 1 + 2 = 3 posts.
    ASSERT_EQ(mHost.posts.size(), 1u);
    EXPECT_EQ(mHost.posts[0].code, tw::platform::kHostMessage);
    EXPECT_EQ(mHost.posts[0].first, 0x34333231u);
    EXPECT_EQ(mHost.posts[0].second, 0x00373635u);  // the eighth byte is the terminating zero
    PortalPost("12345678", false);
    EXPECT_EQ(mHost.posts.size(), 3u);
    EXPECT_EQ(mHost.posts[2].first & 0xff, 0u);
}

TEST_F(Portal, NothingHappensOutsideThePortalEditions) {
    // No edition has been chosen since PortalReset, so the handler leaves the message to others
    // and the portal neither posts nor suspends.
    EXPECT_FALSE(mHandler.HandleMessage("sessionready", "0"));
    PortalPost("text", true);
    EXPECT_TRUE(mHost.posts.empty());
    EXPECT_FALSE(mHandler.QuerySuspended());
}

TEST_F(Portal, NewGameRestartAndJumpToMenuCodes) {
    SetQebEdition();
    Code(7);  // the first game
    EXPECT_FALSE(mHandler.QueryRestartMode());
    Code(7);  // a second one is a restart
    EXPECT_TRUE(mHandler.QueryRestartMode());
    EXPECT_FALSE(mHandler.QueryRestartMode());  // answered once
    // Code 8 asks for a restart by itself, whether or not a game was started before.
    Code(8);
    EXPECT_TRUE(mHandler.QueryRestartMode());
    // Code 1 asks for the menu and also ends the game begun by code 7; that is why the next 7
    // counts as a first game and not as a restart.
    Code(1);
    EXPECT_TRUE(mHandler.QueryJumpToMenu());
    EXPECT_FALSE(mHandler.QueryJumpToMenu());
    Code(7);  // the first game again after the menu
    EXPECT_FALSE(mHandler.QueryRestartMode());
}

TEST_F(Portal, ScoreBroadcastAtMostEveryFiveSecondsWithThePlayTime) {
    SetQebEdition();
    Code(7);
    // Play starts at 100000. Score 10 comes at 112000 and is sent with 12 seconds. Score 20 comes
    // one second later and is dropped. Score 30 comes at 117000, exactly five seconds after the
    // last one sent, and goes out with 17. The wait runs from the last broadcast, not from the
    // dropped score.
    gNow += 12000;
    mHandler.HandleMessage("score", "10");
    gNow += 1000;
    mHandler.HandleMessage("score", "20");
    gNow += 4000;
    mHandler.HandleMessage("score", "30");
    EXPECT_EQ(mHost.Texts(),
              (std::vector<std::string>{"ScoreBroadcast(\"<game><score>10</score><time>12</time></game>\")",
                                        "ScoreBroadcast(\"<game><score>30</score><time>17</time></game>\")"}));
}

TEST_F(Portal, SuspensionCountsOnlyOnceItHasEnded) {
    SetQebEdition();
    // Announcing the mode suspends the game until the host answers with a code.
    mHandler.HandleMessage("gamemode", "story");
    EXPECT_TRUE(mHandler.QuerySuspended());
    gNow += 3000;
    // While the suspension lasts it adds nothing; its 3000 ms are added when code 5 ends it.
    EXPECT_EQ(PortalGetSuspendedTime(), 0);
    Code(5);
    EXPECT_FALSE(mHandler.QuerySuspended());
    EXPECT_EQ(PortalGetSuspendedTime(), 3000);
    // The end of a game suspends as well. Code 9 ends this one, and its 500 ms are added to the
    // 3000 from before.
    mHandler.HandleMessage("gameover", "");
    gNow += 500;
    Code(9);
    EXPECT_EQ(PortalGetSuspendedTime(), 3500);
    EXPECT_EQ(mHost.Texts(), (std::vector<std::string>{"GameReady(\"<data><mode>story</mode></data>\")",
                                                       "GameEnd(\"<gamedata></gamedata>\")"}));
}

TEST_F(Portal, SecondEditionNeverSuspendsAndPostsPauseChanges) {
    SetTarvoEdition();
    mHandler.HandleMessage("gamemode", "easy");
    EXPECT_FALSE(mHandler.QuerySuspended());
    mHandler.HandleMessage("pause", "1");
    // The repeated value is not posted: the portal remembers the last pause state and tells the
    // host about changes.
    mHandler.HandleMessage("pause", "1");
    mHandler.HandleMessage("pause", "0");
    EXPECT_EQ(mHost.Texts(),
              (std::vector<std::string>{"GameReady(\"<data><mode>easy</mode></data>\")",
                                        "GamePause(\"<data>true</data>\")", "GamePause(\"<data>false</data>\")"}));
    EXPECT_STREQ(mHandler.GetValue("systemmode", ""), "tarvo");
}

TEST_F(Portal, TimeLimitFromTheComInterval) {
    SetTarvoEdition();
    // The limit arrives as a "cmdline" message with the value 10, counted in seconds from the
    // start of play at code 7.
    mHandler.HandleMessage("cmdline", "-tarvo -com_interval 10");
    Code(7);
    gNow += 10000;
    // At exactly 10 seconds the limit is not yet passed; at 11 it is.
    EXPECT_STREQ(mHandler.GetValue("restartbutton", ""), "0");
    gNow += 1000;
    EXPECT_STREQ(mHandler.GetValue("restartbutton", ""), "1");
    // A key the handler has no answer for gives back the fallback passed in.
    EXPECT_STREQ(mHandler.GetValue("level", "4"), "4");
}

TEST_F(Portal, HostedModePostsNothingButHonoursCodes) {
    // The switch is on the command line before the edition is chosen. With it the messages below,
    // which would otherwise post or suspend, do neither.
    SetEngineCommandLine("-pq=1");
    SetQebEdition();
    mHandler.HandleMessage("sessionready", "0");
    mHandler.HandleMessage("gamemode", "story");
    mHandler.HandleMessage("score", "5");
    EXPECT_TRUE(mHost.posts.empty());
    EXPECT_FALSE(mHandler.QuerySuspended());
    // Codes from the host still work: 4 suspends and 6 resumes, without the posts that lead to a
    // suspension elsewhere.
    Code(4);
    EXPECT_TRUE(mHandler.QuerySuspended());
    Code(6);
    EXPECT_FALSE(mHandler.QuerySuspended());
}

namespace {
// Runs the portal inside the engine fixture, so messages pass through the real game state and
// event queue, and the volume that results can be read from LayerRecord.
class PortalVolume : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        PortalReset();
        SetEngineCommandLine("");
    }
    void TearDown() override {
        // The portal is reset before the engine fixture it was used with is taken down.
        PortalReset();
        EngineFixture::TearDown();
    }
};
}  // namespace

TEST_F(PortalVolume, SoundIsOffWhileNotInPlayOrMuted) {
    // Set before the handler is added, so that the checks for 0.5 show the player's own volume
    // coming back after silence and not some default.
    LayerRecord::Get().volume = 0.5f;
    AddQebHandler();
    TGameState* state = TGameState::Get();
    state->SetStateInt("windowmessage", 2);  // host mutes
    EXPECT_EQ(LayerRecord::Get().volume, 0.0f);
    state->SetStateInt("windowmessage", 3);  // unmuted, but not in play in the first edition
    EXPECT_EQ(LayerRecord::Get().volume, 0.0f);
    // Code 7 starts play and lifts the last reason for silence. Muting by the host and not being
    // in play count separately, so code 3 alone was not enough.
    state->SetStateInt("windowmessage", 7);
    EXPECT_EQ(LayerRecord::Get().volume, 0.5f);
    state->SetState("mute", "1");  // consumed by the portal, which mutes by its own rule
    EXPECT_EQ(LayerRecord::Get().volume, 0.0f);
    // The game state must still answer that it is muted, although the portal took the value.
    EXPECT_TRUE(state->QueryMuteGame());
    state->SetState("mute", "0");
    EXPECT_EQ(LayerRecord::Get().volume, 0.5f);
}

TEST_F(PortalVolume, FirstEditionWithoutAHostSaysSoAndTheCloseBoxQuits) {
    PortalSetHostChannel(nullptr);
    AddQebHandler();
    // The capture has to begin before the first event is fetched, since that is when the message
    // is printed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Next().code, kEventNone);  // the first event reports "sessionready": suspended
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("no portal host answered"), std::string::npos) << printed;
    EXPECT_TRUE(TGameState::Get()->IsSuspended());
    // Without a host no code will come to end the suspension, so closing the window must still
    // lead to a quit event.
    tw::platform::Message close;
    close.kind = tw::platform::MessageKind::Close;
    mWindow->Post(close);
    int code = kEventNone;
    // Other events may come before the quit. The limit of five turns a missing quit into a failed
    // check instead of an endless loop.
    for (int i = 0; i < 5 && code != kEventQuit; ++i)
        code = Next().code;
    EXPECT_EQ(code, kEventQuit);
}
