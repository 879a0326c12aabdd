// Input scripts: keys, typing, waits, the mouse and bad commands.
#include "platform/window/headless/input_script.h"
#include "platform/window/key_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tw::platform;

namespace {

// Feeds script text to the parser and, except for the bad commands, plays it at times chosen by
// the test and compares what comes out. Recorded supplies the player's three callbacks and stores
// each kind of call in its own list, so messages, activations and captures can be checked apart.
// Parse comes before Play, and Play is called again with a later time to get past a wait. The
// callbacks keep a pointer to the Recorded that made them, so a copy would still write into the
// original's lists.
struct Recorded {
    std::vector<Message> messages;
    std::vector<bool> activations;
    std::vector<std::string> captures;
    InputScript::Player player;
    Recorded() {
        player.emit = [this](const Message& m) { messages.push_back(m); };
        player.activate = [this](bool a) { activations.push_back(a); };
        player.capture = [this](const std::string& p) { captures.push_back(p); };
    }
};

}  // namespace

TEST(InputScript, KeyWithModifiersSendsEachKeyAsAKeyboardDoes) {
    InputScript script;
    script.Parse("key 13 shift alt ext\n");
    Recorded out;
    script.Play(0, out.player);
    struct Expected {
        MessageKind kind;
        int key;
        bool alt, ext;
    };
    // Keys go down in the order Shift, Alt, 13 and come up in reverse. Shift is pressed before Alt
    // and released after it, so both its messages are plain ones, while Alt's own release still
    // counts as a system message with Alt held. The extended flag belongs to key 13 alone, not to
    // the modifiers.
    const Expected expected[] = {
        {MessageKind::KeyDown, kKeyShift, false, false},  {MessageKind::SystemKeyDown, kKeyAlt, true, false},
        {MessageKind::SystemKeyDown, 13, true, true},     {MessageKind::SystemKeyUp, 13, true, true},
        {MessageKind::SystemKeyUp, kKeyAlt, true, false}, {MessageKind::KeyUp, kKeyShift, false, false},
    };
    // Stops the test on a wrong count, because the loop below indexes the messages by the expected
    // length.
    ASSERT_EQ(out.messages.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(out.messages[i].kind, expected[i].kind) << i;
        EXPECT_EQ(out.messages[i].key, expected[i].key) << i;
        EXPECT_EQ(out.messages[i].altHeld, expected[i].alt) << i;
        EXPECT_EQ(out.messages[i].extended, expected[i].ext) << i;
    }
}

TEST(InputScript, KeysThatTypeSendTheirCharacterBetweenDownAndUp) {
    struct Case {
        const char* line;
        int key;
        int character;  // -1: the key types nothing
    };
    const Case cases[] = {
        {"key 13", kKeyEnter, '\r'},
        {"key 13 ext", kKeyEnter, '\r'},  // the keypad's Enter too
        {"key 27", kKeyEscape, 27},
        {"key 8", kKeyBackspace, 8},
        {"key 9 shift", kKeyTab, '\t'},
        {"key 32", kKeySpace, ' '},
        {"key 65", kKeyA, 'a'},
        {"key 90 shift", kKeyA + 25, 'Z'},
        {"key 48", kKey0, '0'},
        {"key 49 shift", kKey0 + 1, '!'},
        {"key 103", kKeyNumpad0 + 7, '7'},
        {"key 111 ext", kKeyDivide, '/'},
        {"key 186 shift", kKeySemicolon, ':'},
        {"key 222", kKeyQuote, '\''},
        {"key 220 shift", kKeyBackslash, '|'},
        {"key 65 ctrl", kKeyA, -1},
        {"key 13 alt", kKeyEnter, -1},  // shortcuts type nothing
        {"key 112", kKeyF1, -1},
        {"key 37 ext", kKeyLeft, -1},
        {"key 46 ext", kKeyDelete, -1},
    };
    for (const Case& c : cases) {
        InputScript script;
        script.Parse(std::string(c.line) + "\n");
        Recorded out;
        script.Play(0, out.player);
        // The second number is a character for Char and a key number otherwise. Messages of the
        // modifiers match neither branch and are dropped, so a line with shift compares like one
        // without.
        std::vector<std::pair<MessageKind, int>> seen;
        for (const Message& m : out.messages) {
            if (m.kind == MessageKind::Char)
                seen.emplace_back(m.kind, static_cast<int>(m.character));
            else if (m.key == c.key)
                seen.emplace_back(m.kind, m.key);
        }
        // Alt turns the key's messages into system ones; ctrl does not, though both stop the
        // character.
        const bool system = std::string(c.line).find("alt") != std::string::npos;
        std::vector<std::pair<MessageKind, int>> expected = {
            {system ? MessageKind::SystemKeyDown : MessageKind::KeyDown, c.key}};
        // "key 65" expects down 65, Char 97, up 65; "key 65 ctrl" has -1 here and expects only
        // down and up.
        if (c.character >= 0)
            expected.emplace_back(MessageKind::Char, c.character);
        expected.emplace_back(system ? MessageKind::SystemKeyUp : MessageKind::KeyUp, c.key);
        EXPECT_EQ(seen, expected) << c.line;
    }
}

TEST(InputScript, WaitsInRealTimeThenDeliversNothingMore) {
    InputScript script;
    script.Parse("# comment line\nclick 10 20  # trailing comment\nwait 100\nclose\n");
    Recorded out;
    // Starts at 1000 rather than 0 to show that the wait runs from the time Play reaches it: 1000
    // + 100 makes the close due at 1100.
    script.Play(1000, out.player);
    ASSERT_EQ(out.messages.size(), 3u);  // move, left down, left up
    EXPECT_EQ(out.messages[0].kind, MessageKind::MouseMove);
    EXPECT_EQ(out.messages[1].kind, MessageKind::ButtonDown);
    EXPECT_EQ(out.messages[1].button, MouseButton::Left);
    EXPECT_EQ(out.messages[2].kind, MessageKind::ButtonUp);
    EXPECT_EQ(out.messages[2].x, 10);
    EXPECT_EQ(out.messages[2].y, 20);
    // One unit short of the due time, so nothing is added; the next call, at exactly 1100,
    // delivers the close.
    script.Play(1099, out.player);
    EXPECT_EQ(out.messages.size(), 3u);
    script.Play(1100, out.player);
    ASSERT_EQ(out.messages.size(), 4u);
    EXPECT_EQ(out.messages[3].kind, MessageKind::Close);
    EXPECT_TRUE(script.IsFinished());
    // A finished script stays finished: a later time does not replay its commands.
    script.Play(5000, out.player);
    EXPECT_EQ(out.messages.size(), 4u);
}

TEST(InputScript, MouseWheelCharActivateAndCapture) {
    InputScript script;
    // A capture's file is the rest of its line, spaces and all.
    script.Parse("down right 5 6\nup middle 7 8\nwheel -2\nchar \\x41\\n\nactivate 0\ncapture shot.png\n"
                 "capture  /my games/a  b.png \t# a comment\n");
    Recorded out;
    script.Play(0, out.player);
    std::vector<MessageKind> kinds;
    for (const Message& m : out.messages)
        kinds.push_back(m.kind);
    // Each button command first sends a move to its own position, so two commands give four
    // messages. The char line holds two escapes and gives two Char messages. The captures appear
    // only through their callback, while activate gives both a message and a callback.
    const std::vector<MessageKind> expected = {MessageKind::MouseMove, MessageKind::ButtonDown, MessageKind::MouseMove,
                                               MessageKind::ButtonUp,  MessageKind::Wheel,      MessageKind::Char,
                                               MessageKind::Char,      MessageKind::ActivateApp};
    ASSERT_EQ(kinds, expected);
    EXPECT_EQ(out.messages[1].button, MouseButton::Right);
    EXPECT_EQ(out.messages[3].button, MouseButton::Middle);
    EXPECT_LT(out.messages[4].wheelDelta, 0);
    // The wheel command names no position; its message carries the one left by the last button
    // command, 7 8.
    EXPECT_EQ(out.messages[4].x, 7);
    EXPECT_EQ(out.messages[5].character, 0x41u);
    EXPECT_EQ(out.messages[6].character, static_cast<uint32_t>('\n'));
    EXPECT_FALSE(out.messages[7].active);
    EXPECT_EQ(out.activations, std::vector<bool>{false});
    // In the second name the blanks before it and the blank and tab before the comment are cut,
    // but the two spaces inside it stay.
    EXPECT_EQ(out.captures, (std::vector<std::string>{"shot.png", "/my games/a  b.png"}));
}

TEST(InputScript, BadCommandStopsTheScriptAtItsLine) {
    // Each bad command stands between two good ones, so the count tells what happened to either
    // side.
    const char* cases[] = {
        "close\njump 3\nclose\n",        // unknown command
        "close\nkey 13 hyper\nclose\n",  // unknown modifier
        "close\ndown left 1\nclose\n",   // missing coordinate
        "close\nchar \\q\nclose\n",      // bad escape
        "close\nwheel 274\nclose\n",     // more notches than a wheel message holds
        "close\nwheel -33333332\nclose\n",
        "close\ncapture\nclose\n",    // no file
    };
    for (const char* text : cases) {
        InputScript script;
        testing::internal::CaptureStderr();
        // The error is caught around Parse alone: a bad command is reported when the text is read,
        // before any Play.
        script.Parse(text);
        std::string error = testing::internal::GetCapturedStderr();
        // One command means the close before the bad line was kept and the one after it was not
        // read; skipping just the bad line would give 2.
        EXPECT_EQ(script.GetCommands().size(), 1u) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}
