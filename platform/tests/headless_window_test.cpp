// The headless window: keyboard state, activation, captures, key codes and quitting.
#include "platform/window/headless/headless_window.h"
#include "platform/window/key_codes.h"

#include <gtest/gtest.h>

using namespace tw::platform;

// Drives a headless window with short input scripts and posted messages, taking the messages one
// at a time and checking the window between takes. Key state and the foreground change when a
// message is taken, not when the script is set, so the place of each check among the takes
// matters. Two tests need no window: one sets and clears the frame capture hook, the other checks
// how scancodes map to key numbers.
TEST(HeadlessWindow, KeyboardStateFollowsTakenMessagesAndQuitComesLast) {
    HeadlessWindow window;
    window.SetInputScript("key 45 shift ext\n");
    // Posted before anything is taken, yet it comes out fifth, behind the four key messages of the
    // script.
    window.PostQuit(7);
    Message m;
    ASSERT_TRUE(window.TakeMessage(m));
    EXPECT_EQ(m.key, kKeyShift);
    EXPECT_TRUE(window.IsKeyHeld(kKeyShift));
    ASSERT_TRUE(window.TakeMessage(m));
    EXPECT_EQ(m.key, kKeyInsert);
    EXPECT_TRUE(m.extended);
    EXPECT_TRUE(window.IsKeyHeld(kKeyInsert));
    // Releases come in the reverse order of the presses: this take is key 45 going up, the next is
    // Shift, so Shift counts as held until the second one.
    ASSERT_TRUE(window.TakeMessage(m));
    ASSERT_TRUE(window.TakeMessage(m));
    EXPECT_EQ(m.kind, MessageKind::KeyUp);
    EXPECT_FALSE(window.IsKeyHeld(kKeyShift));
    ASSERT_TRUE(window.TakeMessage(m));
    EXPECT_EQ(m.kind, MessageKind::Quit);
    EXPECT_EQ(m.quitCode, 7);
    EXPECT_FALSE(window.TakeMessage(m));
}

// Brought to the front, a minimised window in the background is restored and activated, each
// with the message a window manager sends; one already in front only has the request counted.
TEST(HeadlessWindow, BringingToTheFrontRestoresAndActivatesAndIsCounted) {
    HeadlessWindow window;
    window.Create(WindowOptions{});
    window.Show(true);
    window.SetInputScript("activate 0\n");
    window.Minimise();
    Message m;
    // Empties the queue, which also puts the scripted deactivation into effect, so the two
    // messages checked below can only come from BringToFront.
    while (window.TakeMessage(m)) {
    }
    ASSERT_FALSE(window.IsShown());
    ASSERT_FALSE(window.IsForeground());

    window.BringToFront();
    EXPECT_EQ(window.GetBroughtToFrontCount(), 1);
    EXPECT_TRUE(window.IsShown());
    EXPECT_TRUE(window.IsForeground());
    ASSERT_TRUE(window.TakeMessage(m));
    EXPECT_EQ(m.kind, MessageKind::Size);
    EXPECT_FALSE(m.minimised);
    ASSERT_TRUE(window.TakeMessage(m));
    EXPECT_EQ(m.kind, MessageKind::ActivateApp);
    EXPECT_TRUE(m.active);

    window.BringToFront();
    EXPECT_EQ(window.GetBroughtToFrontCount(), 2);
    EXPECT_FALSE(window.TakeMessage(m));
}

TEST(HeadlessWindow, ActivateCommandChangesTheForeground) {
    HeadlessWindow window;
    window.SetInputScript("activate 0\n");
    // The window starts in the foreground without Create or Show, and a script that is set but not
    // yet taken from changes nothing.
    EXPECT_TRUE(window.IsForeground());
    Message m;
    ASSERT_TRUE(window.TakeMessage(m));
    EXPECT_EQ(m.kind, MessageKind::ActivateApp);
    EXPECT_FALSE(window.IsForeground());
}

TEST(HeadlessWindow, CaptureGoesToTheRegisteredHookOrIsReportedUnavailable) {
    std::string captured;
    SetFrameCaptureHook([&](const std::string& path) { captured = path; });
    EXPECT_TRUE(RequestFrameCapture("a.png"));
    EXPECT_EQ(captured, "a.png");
    // Clearing the hook also drops the lambda, which refers to the local string, before that
    // string goes out of scope.
    SetFrameCaptureHook(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RequestFrameCapture("b.png"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not available"), std::string::npos);
}

TEST(KeyCodes, ScancodesMapToKeyNumbers) {
    struct Case {
        int scancode, key;
        bool extended;
    };
    // The key number alone does not tell the keypad from the main keys: 88 gives 13, the same
    // number as the main Enter, and only the extended flag sets it apart.
    const Case cases[] = {
        {4, 65, false},    // A
        {29, 90, false},   // Z
        {39, 48, false},   // 0
        {41, 27, false},   // Escape
        {73, 45, true},    // Insert
        {98, 96, false},   // keypad 0 (the keypad's Insert is not extended)
        {88, 13, true},    // keypad Enter
        {58, 112, false},  // F1
        {230, 18, true},   // right Alt
    };
    for (const Case& c : cases) {
        KeyMapping mapping = MapScancode(c.scancode);
        EXPECT_EQ(mapping.key, c.key) << c.scancode;
        EXPECT_EQ(mapping.extended, c.extended) << c.scancode;
    }
}

TEST(HeadlessWindow, PostedQuitCanBeTakenAheadOfOtherMessages) {
    HeadlessWindow window;
    Message close;
    close.kind = MessageKind::Close;
    window.Post(close);
    int code = 0;
    // A waiting Close is not a quit, and asking for one leaves it in the queue, where the last
    // takes find it.
    EXPECT_FALSE(window.TakeQuit(code));
    window.PostQuit(3);
    ASSERT_TRUE(window.TakeQuit(code));
    EXPECT_EQ(code, 3);
    Message m;
    ASSERT_TRUE(window.TakeMessage(m));
    EXPECT_EQ(m.kind, MessageKind::Close);
    EXPECT_FALSE(window.TakeMessage(m));  // the quit is gone
}
