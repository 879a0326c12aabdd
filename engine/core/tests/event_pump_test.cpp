// The event pump: idle passes, display service, minimising, activating clicks, buttons and keys.
#include "engine/core/command_line.h"
#include "engine/core/game_state.h"
#include "engine/core/portal.h"
#include "platform/host/host_channel.h"
#include "platform/instance/front_request.h"
#include "platform/tests/headless_sandbox.h"
#include "engine/core/task.h"
#include "platform/window/key_codes.h"
#include "recording_layers.h"
#include "test_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using tw::platform::Message;
using tw::platform::MessageKind;
using tw::platform::MouseButton;

namespace {

// Feeds window messages to the shell's event pump and checks the engine events that come back. The
// helpers build messages, the fixture posts them to the window, and Next() runs the pump for one
// event at a time. A state change is often answered with an idle pass first, and the event it owes
// comes on a later call, so the number and order of Next() calls are part of what the tests check.
// LayerRecord keeps what the pump asked of the display layers. Tests that change process-wide
// state, such as the host channel or PATH, put it back themselves.
Message Kind(MessageKind kind) {
    Message message;
    message.kind = kind;
    return message;
}

// The defaults describe a plain key press. Tests set extended to tell one Insert key from the
// keypad's, and alt to mark a system key that arrives with Alt held.
Message Key(MessageKind kind, int key, bool extended = false, bool alt = false) {
    Message message;
    message.kind = kind;
    message.key = key;
    message.extended = extended;
    message.altHeld = alt;
    return message;
}

// Leaves the message's keys field at its default, so a test that wants Shift or Control held with
// the button sets that field afterwards.
Message Button(MessageKind kind, MouseButton button, int x, int y) {
    Message message;
    message.kind = kind;
    message.button = button;
    message.x = x;
    message.y = y;
    return message;
}

class EventPump : public EngineFixture {
protected:
    // Every message gives one event; a message the pump answers itself gives kEventNone.
    std::vector<TEvent> Pump(const std::vector<Message>& messages) {
        // The whole batch is queued before the pump first runs, so one pass may take several
        // messages. The loop below counts messages, not events: an event still owed after that
        // many passes is left for the test's own Next(), as with kEventClose in the close test.
        for (const Message& message : messages)
            mWindow->Post(message);
        std::vector<TEvent> events;
        for (size_t i = 0; i < messages.size(); ++i)
            events.push_back(Next());
        return events;
    }
};

}  // namespace

TEST_F(EventPump, EmptyQueueGivesIdleAfterTheFrameTasks) {
    // Ready only for TaskKind::kDue, so one pass can count it once even if the pump asks about
    // other kinds. The expected count of two also needs the task to stay in the list after its
    // first run, which is what returning true from Run() is for.
    struct CountingTask : TTask {
        int* runs;
        explicit CountingTask(int* counter) : runs(counter) {}
        bool IsReady(TaskKind kind) override { return kind == TaskKind::kDue; }
        bool Run() override {
            ++*runs;
            return true;
        }
    };
    int runs = 0;
    mApplication->AddTask(new CountingTask(&runs));  // the task list owns it
    EXPECT_EQ(Next().code, kEventIdle);
    EXPECT_EQ(Next().code, kEventIdle);
    EXPECT_EQ(runs, 2);
}

// The copy that holds the one-copy lock, minimised and in the background, hears a second start
// while idle: its window is restored and made the active one, and the game is told so, once.
TEST(EventPumpOfTheOnlyCopy, ASecondStartRestoresAndActivatesTheWindow) {
    // A plain TEST has no fixture behind it, so the sandbox and the recording layers are set up by
    // hand before the shell is created.
    UseHeadlessSandbox(MakeTestFolder());
    RegisterRecordingLayers();
    {
        auto shell = std::make_unique<TPlatformShell>("", 1, false);
        // This shell has to be the first copy, since it is the one that must hear the request made
        // below.
        ASSERT_FALSE(shell->IsAlreadyRunning());
        shell->CreateRenderer();
        TApplication application(std::move(shell));
        ASSERT_TRUE(application.CreateMainWindow());
        // The application took the shell over in the move, so the local pointer is empty now and
        // the shell is reached through its new owner.
        TPlatformShell* pump = application.GetShell();
        // Input scripts and the brought-to-front count belong to the headless window, hence the
        // cast. It gives null if another kind of window was created.
        auto* window = dynamic_cast<tw::platform::HeadlessWindow*>(pump->GetWindow());
        ASSERT_NE(window, nullptr);
        const auto next = [&] {
            TEvent event;
            pump->GetNextEvent(&event);
            return event;
        };
        // The script line and Minimise() together make the starting state, in the background and
        // minimised, which the two assertions after the loop confirm.
        window->SetInputScript("activate 0\n");
        window->Minimise();
        // State changes and the events they owe are spread over several passes, so a single call
        // would not be enough to settle the window.
        for (int i = 0; i < 6; ++i)
            next();
        ASSERT_FALSE(pump->IsShown());
        ASSERT_FALSE(pump->IsActive());

        // Plays the part of the second start. The request is addressed by game name, so it must
        // use the very name this shell goes by.
        ASSERT_TRUE(tw::platform::AskToComeToFront(pump->GetGameName().CStr()));
        int activations = 0;
        for (int i = 0; i < 6; ++i) {
            // Only events with param 1 count; a deactivation left over from the minimising would
            // carry 0.
            const TEvent event = next();
            if (event.code == kEventActivate && event.param == 1)
                ++activations;
        }
        // Six passes ran after one request, so a count of exactly one shows that the request is
        // used up when it is answered.
        EXPECT_EQ(window->GetBroughtToFrontCount(), 1);
        EXPECT_TRUE(pump->IsShown());
        EXPECT_TRUE(pump->IsActive());
        EXPECT_TRUE(window->IsForeground());
        // At least one, not exactly one: becoming shown and becoming active can each give a
        // kEventActivate with param 1.
        EXPECT_GE(activations, 1);
    }
    // The layers are global. They are reset only after the inner scope has destroyed the
    // application and its shell, which may still use them while closing down.
    SetEngineLayers(TEngineLayers());
}

TEST_F(EventPump, EveryPassServicesTheDisplayOnce) {
    // What the cursor thread left on the display reaches the window between frames, busy or idle.
    const int before = LayerRecord::Get().displayServices;
    // Two messages take two passes, which gives before + 2; the idle pass below makes it before +
    // 3. Counting from a baseline keeps passes made during set-up out of the sum.
    Pump({Key(MessageKind::KeyUp, 'A'), Key(MessageKind::KeyUp, 'B')});
    EXPECT_EQ(LayerRecord::Get().displayServices, before + 2);
    EXPECT_EQ(Next().code, kEventIdle);
    EXPECT_EQ(LayerRecord::Get().displayServices, before + 3);
}

TEST_F(EventPump, MinimiseAndRestoreBeforeTheNextCallCancelOut) {
    Message minimise = Kind(MessageKind::Size);
    minimise.minimised = true;
    mWindow->Post(minimise);
    // A Size message without the minimised flag means restored. Both messages are waiting when
    // Next() runs, so the pump compares only the final state with the one it knew and finds no
    // change.
    mWindow->Post(Kind(MessageKind::Size));
    EXPECT_EQ(Next().code, kEventIdle);
    EXPECT_EQ(Next().code, kEventIdle);  // no activation event is left over
    EXPECT_TRUE(Shell()->IsShown());

    // The counterpart: with no restore behind it, the same message is answered by an idle pass,
    // and the deactivation follows on the next call.
    mWindow->Post(minimise);
    EXPECT_EQ(Next().code, kEventIdle);
    TEvent hidden = Next();
    EXPECT_EQ(hidden.code, kEventActivate);
    EXPECT_EQ(hidden.param, 0);
}

TEST_F(EventPump, ClickSoonAfterActivatingClickIsSwallowed) {
    // The activating message is answered on the way to the button message.
    std::vector<TEvent> events =
        Pump({Kind(MessageKind::MouseActivate), Button(MessageKind::ButtonDown, MouseButton::Left, 5, 6),
              Button(MessageKind::ButtonUp, MouseButton::Left, 5, 6)});
    // Three messages, but the first call takes two of them: the activating message and the
    // button-down. The second call swallows the button-up, and the third finds the queue empty and
    // is idle.
    EXPECT_EQ(events[0].code, kEventNone);
    EXPECT_EQ(events[1].code, kEventNone);
    EXPECT_EQ(events[2].code, kEventIdle);

    // The flag is cleared by that button-up: the next click counts.
    events = Pump({Button(MessageKind::ButtonDown, MouseButton::Left, 7, 8),
                   Button(MessageKind::ButtonUp, MouseButton::Left, 7, 8)});
    EXPECT_EQ(events[0].code, kEventMouseDown);
    EXPECT_EQ(events[0].x, 7);
    EXPECT_EQ(events[0].y, 8);
    EXPECT_EQ(events[1].code, kEventMouseUp);
}

TEST_F(EventPump, ClickLaterThanTheActivatingClickCounts) {
    Pump({Kind(MessageKind::MouseActivate)});
    // A real wait, long enough that the click no longer counts as part of the activating one. In
    // the test above the click follows at once and is swallowed.
    usleep(450 * 1000);
    std::vector<TEvent> events = Pump({Button(MessageKind::ButtonDown, MouseButton::Left, 5, 6),
                                       Button(MessageKind::ButtonUp, MouseButton::Left, 5, 6)});
    EXPECT_EQ(events[0].code, kEventMouseDown);
    EXPECT_EQ(events[1].code, kEventMouseUp);
}

TEST_F(EventPump, ButtonsAndWheelParameters) {
    Message wheelForward = Kind(MessageKind::Wheel);
    // The two wheel messages differ in sign, and that alone decides between param 6 for forward
    // and 7 for back. Shift comes from the message's own keys field; no key message is sent.
    wheelForward.wheelDelta = 120;
    wheelForward.keys = tw::platform::kMouseKeyShift;
    Message wheelBack = Kind(MessageKind::Wheel);
    wheelBack.wheelDelta = -120;
    Message rightDown = Button(MessageKind::ButtonDown, MouseButton::Right, 1, 2);
    rightDown.keys = tw::platform::kMouseKeyControl;
    std::vector<TEvent> events =
        Pump({rightDown, Button(MessageKind::ButtonUp, MouseButton::Right, 1, 2),
              Button(MessageKind::ButtonDown, MouseButton::Middle, 1, 2),
              Button(MessageKind::ButtonUp, MouseButton::Middle, 1, 2),
              Button(MessageKind::ButtonDown, MouseButton::Extra2, 1, 2), wheelForward, wheelBack});
    struct Expected {
        int code, param, modifiers;
    };
    // Right, middle and extra buttons and the wheel share kEventMouseButton, and param tells them
    // apart. A press is one above its release: right gives 1 and 0, middle 3 and 2. The left
    // button is not listed because it has its own events, kEventMouseDown and kEventMouseUp.
    const Expected expected[] = {{kEventMouseButton, 1, kEventModControl},
                                 {kEventMouseButton, 0, 0},
                                 {kEventMouseButton, 3, 0},
                                 {kEventMouseButton, 2, 0},
                                 {kEventMouseButton, 5, 0},
                                 {kEventMouseButton, 6, kEventModShift},
                                 {kEventMouseButton, 7, 0}};
    // Each of the seven messages gives one event, so row i of the table belongs to event i. The
    // index is printed to name the row that failed.
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(events[i].code, expected[i].code) << i;
        EXPECT_EQ(events[i].param, expected[i].param) << i;
        EXPECT_EQ(events[i].modifiers, expected[i].modifiers) << i;
    }
}

TEST_F(EventPump, InsertNeedsShiftWithoutControl) {
    using namespace tw::platform;
    // Only the last event of a case is compared with code and modifiers. The Shift and Control
    // presses before it are there to set the held keys.
    struct Case {
        std::vector<Message> messages;
        int code, modifiers;
        const char* what;
    };
    // Modifiers 9 and 1 differ only by the extended flag: Shift gives 1, and the extended Insert
    // adds 8. With Control held as well, the key is dropped, so the last case expects kEventNone
    // and 0.
    const Case cases[] = {
        {{Key(MessageKind::KeyDown, kKeyInsert, true)}, kEventNone, 0, "Insert alone"},
        {{Key(MessageKind::KeyDown, kKeyShift), Key(MessageKind::KeyDown, kKeyInsert, true)},
         kEventKeyDown,
         9,
         "Shift+Insert"},
        {{Key(MessageKind::KeyDown, kKeyShift), Key(MessageKind::KeyDown, kKeyInsert, false)},
         kEventKeyDown,
         1,
         "Shift with the keypad's Insert"},
        {{Key(MessageKind::KeyDown, kKeyShift), Key(MessageKind::KeyDown, kKeyControl),
          Key(MessageKind::KeyDown, kKeyInsert, true)},
         kEventNone,
         0,
         "Shift+Control+Insert"},
    };
    for (const Case& c : cases) {
        std::vector<TEvent> events = Pump(c.messages);
        EXPECT_EQ(events.back().code, c.code) << c.what;
        EXPECT_EQ(events.back().modifiers, c.modifiers) << c.what;
        // The key code in param is checked only where a key event is expected; kEventNone stands
        // for no key.
        if (c.code == kEventKeyDown) {
            EXPECT_EQ(events.back().param, kKeyInsert) << c.what;
        }
        // Let go of every key before the next case.
        Pump({Key(MessageKind::KeyUp, kKeyShift), Key(MessageKind::KeyUp, kKeyControl)});
    }
}

TEST_F(EventPump, AltEnterTogglesFullScreenAndAltF1TheStatistics) {
    using namespace tw::platform;
    // Param 1 reports the new state, full screen on, and the display layer must have been switched
    // by the time the event is returned.
    std::vector<TEvent> events = Pump({Key(MessageKind::SystemKeyDown, kKeyEnter, false, true)});
    EXPECT_EQ(events[0].code, kEventToggleFullscreen);
    EXPECT_EQ(events[0].param, 1);
    EXPECT_TRUE(LayerRecord::Get().fullscreen);

    // The key itself is used up and gives kEventNone. The redraw it causes is a separate event on
    // the following pass.
    events = Pump({Key(MessageKind::SystemKeyDown, kKeyF1, false, true)});
    EXPECT_EQ(events[0].code, kEventNone);
    EXPECT_EQ(LayerRecord::Get().statisticsToggles, 1);
    EXPECT_EQ(Next().code, kEventRedraw) << "the overlay shows at once, also over a still screen";
    EXPECT_EQ(LayerRecord::Get().invalidations, 1);

    // Alt is read from each message's own flag, not remembered from the one before: the same key
    // gives kEventModAlt first and no modifiers right after. The system key-up gives no event.
    events =
        Pump({Key(MessageKind::SystemKeyDown, kKeyA, false, true), Key(MessageKind::SystemKeyDown, kKeyA, false, false),
              Key(MessageKind::SystemKeyUp, kKeyA, false, true)});
    EXPECT_EQ(events[0].code, kEventKeyDown);
    EXPECT_EQ(events[0].modifiers, kEventModAlt);
    EXPECT_EQ(events[1].code, kEventKeyDown);  // a system key without Alt is an ordinary key
    EXPECT_EQ(events[1].modifiers, 0);
    EXPECT_EQ(events[2].code, kEventNone);
}

TEST_F(EventPump, AltEnterWhileEmbeddedChangesNothing) {
    // Embedded, the shortcut is used up without an event and without touching the display mode,
    // unlike in the test above.
    Shell()->SetEmbedded(true);
    std::vector<TEvent> events = Pump({Key(MessageKind::SystemKeyDown, tw::platform::kKeyEnter, false, true)});
    EXPECT_EQ(events[0].code, kEventNone);
    EXPECT_FALSE(LayerRecord::Get().fullscreen);
}

// Full screen, the game is kept on top while it holds the focus. When the focus goes to another
// window (the display reports it a moment before its message), the game turns inactive at once
// and is never raised again until the focus comes back: raising would take the focus back from
// the window the player chose.
TEST_F(EventPump, AFullScreenGameThatLosesTheFocusTurnsInactiveAndIsNotRaised) {
    ASSERT_TRUE(Shell()->SetFullscreen(true));
    EXPECT_EQ(Next().code, kEventIdle);
    // The count is taken as a baseline because each pass with the focus may raise the window
    // again; only its growth or standstill matters below.
    const int raised = mWindow->GetRaisedCount();
    EXPECT_GE(raised, 1) << "with the focus it is kept on top";

    // Changes the foreground state without posting a message, so the pump can learn of the loss
    // only by asking the window.
    mWindow->SetForegroundAheadOfItsMessage(false);
    EXPECT_EQ(Next().code, kEventIdle);
    EXPECT_FALSE(Shell()->IsActive()) << "inactive at once, before the message";
    // Two events are owed after the idle pass, both kEventActivate with param 0: first the shown
    // state, then the active state.
    TEvent shown = Next();
    EXPECT_EQ(shown.code, kEventActivate);
    EXPECT_EQ(shown.param, 0);
    TEvent active = Next();
    EXPECT_EQ(active.code, kEventActivate);
    EXPECT_EQ(active.param, 0);
    Message lost = Kind(MessageKind::ActivateApp);
    mWindow->Post(lost);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Next().code, kEventIdle) << "the late message changes nothing";
    // Six passes have run since the focus went, and none of them may have raised the window.
    EXPECT_EQ(mWindow->GetRaisedCount(), raised);

    Message gained = lost;
    gained.active = true;
    // This time the state and its message arrive together. One idle pass answers them, then the
    // shown and active events follow with param 1, just two in all.
    mWindow->SetForegroundAheadOfItsMessage(true);
    mWindow->Post(gained);
    EXPECT_EQ(Next().code, kEventIdle);
    EXPECT_TRUE(Shell()->IsActive());
    EXPECT_EQ(Next().param, 1);
    EXPECT_EQ(Next().param, 1);
    EXPECT_EQ(Next().code, kEventIdle);
    EXPECT_GT(mWindow->GetRaisedCount(), raised) << "with the focus back it is kept on top again";
}

TEST_F(EventPump, WindowMovedOffScreenDeactivatesAndBackActivates) {
    Message away = Kind(MessageKind::PositionChanged);
    // At x = -32000 a window 800 wide ends at -31200, so no part of it is on screen. Changing x to
    // 10 is all it takes to bring it back.
    away.x = -32000;
    away.y = 0;
    away.width = 800;
    away.height = 600;
    Message back = away;
    back.x = 10;
    mWindow->Post(away);
    EXPECT_EQ(Next().code, kEventIdle);
    TEvent shown = Next();  // hidden counts as a shown-state change first
    EXPECT_EQ(shown.code, kEventActivate);
    EXPECT_EQ(shown.param, 0);
    TEvent active = Next();
    EXPECT_EQ(active.code, kEventActivate);
    EXPECT_EQ(active.param, 0);
    // Coming back mirrors going away: an idle pass, then the shown event and the active event, now
    // with param 1.
    mWindow->Post(back);
    EXPECT_EQ(Next().code, kEventIdle);
    EXPECT_EQ(Next().param, 1);
    EXPECT_EQ(Next().param, 1);
}

TEST_F(EventPump, CloseQuitLeaveAndHostMessages) {
    Message host = Kind(MessageKind::HostMessage);
    // The host's number is kept as text in the game state, where scripts of the test read it back
    // as "3"; it gives no event that is checked here.
    host.first = 3;
    std::vector<TEvent> events = Pump({host, Kind(MessageKind::Close)});
    EXPECT_EQ(TGameState::Get()->GetState("windowmessage"), "3");
    // Close is answered inside Pump(), and its event comes one call later.
    EXPECT_EQ(Next().code, kEventClose);

    // The negative y must come through unchanged. The leave message carries no position, so the
    // capture-lost event reports the last one seen, x = 40.
    Message move = Kind(MessageKind::MouseMove);
    move.x = 40;
    move.y = -3;
    events = Pump({move, Kind(MessageKind::MouseLeave)});
    EXPECT_EQ(events[0].code, kEventMouseMove);
    EXPECT_EQ(events[0].y, -3);
    TEvent left = Next();
    EXPECT_EQ(left.code, kEventCaptureLost);
    EXPECT_EQ(left.x, 40);

    mApplication->Quit(0);
    EXPECT_EQ(Next().code, kEventQuit);
}

TEST_F(EventPump, LostDeviceIsRestoredAndQuitStillEnds) {
    // While the device is not ready, a pass tries to restore the display and gives kEventNone
    // where it would otherwise be idle.
    LayerRecord::Get().deviceReady = false;
    EXPECT_EQ(Next().code, kEventNone);
    EXPECT_EQ(LayerRecord::Get().calls.back(), "restore display");
    // The test never sets deviceReady again, so quitting has to get through without relying on a
    // working display.
    Pump({Kind(MessageKind::Paint)});
    mApplication->Quit(0);
    EXPECT_EQ(Next().code, kEventQuit);
}

namespace {
// A host whose life is a flag in the test: clearing the bool ends it. Both pointers are borrowed
// from the test's locals, so the channel must be detached before the test returns. The minimise
// counter is optional and may be null.
class VanishingHost : public tw::platform::HostChannel {
public:
    explicit VanishingHost(bool* alive, int* minimised = nullptr) : mAlive(alive), mMinimised(minimised) {}
    bool IsAlive() const override { return *mAlive; }
    bool Post(uint32_t, uint32_t, uint32_t) override { return true; }
    bool GetClientSize(int&, int&) const override { return false; }
    bool MinimiseTopLevel() override {
        if (mMinimised)
            ++*mMinimised;
        return true;
    }

private:
    bool* mAlive;
    int* mMinimised;
};
}  // namespace

TEST_F(EventPump, LostHostEndsTheSecondPortalEdition) {
    bool alive = true;
    tw::platform::SetHostChannelFactory([&](uint64_t) { return std::make_unique<VanishingHost>(&alive); });
    ASSERT_TRUE(Shell()->AttachHost(0x10));
    // The factory is needed only for AttachHost(). It is removed at once because it is global and
    // refers to locals of this test.
    tw::platform::SetHostChannelFactory(nullptr);
    alive = false;
    EXPECT_EQ(Next().code, kEventIdle);  // not a portal edition: the host is not watched
    SetTarvoEdition();
    EXPECT_EQ(Next().code, kEventQuit);
    // The portal edition and the host channel outlive the test unless they are cleared here, and
    // the channel still points at the local flag.
    PortalReset();
    PortalSetHostChannel(nullptr);
}

TEST_F(EventPump, OpeningAPageFromAFullScreenPortalMinimisesTheGameFirst) {
    // A stand-in browser that exits at once.
    const std::string bin = MakeTestFolder();
    // Takes the name of the system's opener and is put first on PATH, so a page opened by name
    // runs this script and no real browser. The inner scope closes the file before it is run.
    const std::string browser = bin + "/xdg-open";
    {
        std::ofstream script(browser);
        script << "#!/bin/sh\nexit 0\n";
    }
    chmod(browser.c_str(), 0755);
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

    // Not full screen: the window stays.
    SetEngineCommandLine("-pq=1");
    EXPECT_TRUE(Shell()->OpenUrl("https://example.com/"));
    EXPECT_EQ(Next().code, kEventIdle);

    // Full screen on the host: the game's own window goes down before the page opens.
    Shell()->SetFullscreen(true);
    EXPECT_TRUE(Shell()->OpenUrl("https://example.com/"));
    EXPECT_EQ(Next().code, kEventIdle);  // the size message is answered on the way
    // The deactivation is the proof that the window was minimised; in the windowed case above, the
    // pass after opening was merely idle.
    TEvent event = Next();
    EXPECT_EQ(event.code, kEventActivate);
    EXPECT_EQ(event.param, 0);

    // Embedded, the host's top-level window is the one minimised; an address that is not
    // opened minimises nothing.
    bool alive = true;
    int minimised = 0;
    tw::platform::SetHostChannelFactory([&](uint64_t) { return std::make_unique<VanishingHost>(&alive, &minimised); });
    ASSERT_TRUE(Shell()->AttachHost(0x10));
    tw::platform::SetHostChannelFactory(nullptr);
    Shell()->SetEmbedded(true);
    SetEngineCommandLine(TString(("-pq=1 -host=" + browser).c_str()));
    // The refused address returns false and leaves the counter at 0, so the 1 checked below comes
    // from the http address alone.
    EXPECT_FALSE(Shell()->OpenUrl("file:///etc/passwd"));
    EXPECT_EQ(minimised, 0);
    EXPECT_TRUE(Shell()->OpenUrl("http://example.com/"));
    EXPECT_EQ(minimised, 1);

    // PATH, the command line and the host channel are process-wide and would reach later tests;
    // the channel also points at the locals above.
    setenv("PATH", oldPath.c_str(), 1);
    SetEngineCommandLine("");
    PortalSetHostChannel(nullptr);
}
