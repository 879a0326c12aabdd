// Input scripts: parsing the command file and playing it against the headless window.
#include "platform/window/headless/input_script.h"

#include "platform/window/key_codes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tw::platform {

namespace {

// Turns a text of commands into a list and plays the list back as window messages by the clock.
// Parse splits each line into words and ParseCommand checks them and fills a Command; LoadFile
// feeds Parse from disk. Play walks the list, lets a wait put off the rest, and hands each other
// command to Run, which calls the player's functions. Arguments are checked only while parsing, so
// Run relies on their ranges.
constexpr int kMaxWheelNotches = 32767 / 120;

// The whole token must be a number: "12x" leaves end on the x and fails. The limits keep the value
// within a 32-bit int and also refuse the extreme values strtol returns on overflow.
bool ParseInt(const std::string& token, int& out) {
    if (token.empty())
        return false;
    char* end = nullptr;
    long value = strtol(token.c_str(), &end, 10);
    if (*end != '\0' || value < -1000000000L || value > 1000000000L)
        return false;
    out = static_cast<int>(value);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Fails on a lone backslash at the end, an unknown escape or an empty result; out may then hold
// part of the text.
bool Unescape(const std::string& token, std::string& out) {
    out.clear();
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '\\') {
            out += token[i];
            continue;
        }
        if (++i >= token.size())
            return false;
        switch (token[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            // A missing digit counts as -1, just as a wrong one does, so \x4 at the end fails,
            // while \x41 gives 4 * 16 + 1 = 65, an A.
            int high = i + 1 < token.size() ? HexDigit(token[i + 1]) : -1;
            int low = i + 2 < token.size() ? HexDigit(token[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            // Leaves i on the second digit; the loop's increment steps past it.
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return !out.empty();
}

bool ParseButton(const std::string& token, int& button) {
    if (token == "left")
        button = static_cast<int>(MouseButton::Left);
    else if (token == "right")
        button = static_cast<int>(MouseButton::Right);
    else if (token == "middle")
        button = static_cast<int>(MouseButton::Middle);
    else
        return false;
    return true;
}

// The character a US keyboard types for a key, as the SDL back end delivers it (control characters
// for Enter, Escape, Backspace and Tab, text for printable keys); 0 when the key types nothing.
char TypedCharacter(int key, bool shift) {
    // These key numbers equal their ASCII control codes (13, 27, 8 and 9), so the number itself is
    // the character.
    if (key == kKeyEnter || key == kKeyEscape || key == kKeyBackspace || key == kKeyTab)
        return static_cast<char>(key);
    if (key == kKeySpace)
        return ' ';
    if (key >= kKeyA && key < kKeyA + 26)
        return static_cast<char>((shift ? 'A' : 'a') + (key - kKeyA));
    // The string is indexed by digit: key 50 is digit 2, which gives @ with Shift and 2 without.
    if (key >= kKey0 && key <= kKey0 + 9)
        return shift ? ")!@#$%^&*("[key - kKey0] : static_cast<char>('0' + (key - kKey0));
    if (key >= kKeyNumpad0 && key <= kKeyNumpad0 + 9)
        return static_cast<char>('0' + (key - kKeyNumpad0));
    struct Punctuation {
        int key;
        char plain, shifted;
    };
    static constexpr Punctuation kPunctuation[] = {
        {kKeyMultiply, '*', '*'},    {kKeyAdd, '+', '+'},        {kKeySubtract, '-', '-'},
        {kKeyDecimal, '.', '.'},     {kKeyDivide, '/', '/'},     {kKeySemicolon, ';', ':'},
        {kKeyEquals, '=', '+'},      {kKeyComma, ',', '<'},      {kKeyMinus, '-', '_'},
        {kKeyPeriod, '.', '>'},      {kKeySlash, '/', '?'},      {kKeyBackquote, '`', '~'},
        {kKeyLeftBracket, '[', '{'}, {kKeyBackslash, '\\', '|'}, {kKeyRightBracket, ']', '}'},
        {kKeyQuote, '\'', '"'},
    };
    for (const Punctuation& p : kPunctuation)
        if (p.key == key)
            return shift ? p.shifted : p.plain;
    return 0;
}

// Parses one command's words; false for an unknown command or bad arguments. `rest` is the line
// after the command's name, trimmed.
bool ParseCommand(const std::vector<std::string>& words, const std::string& rest, InputScript::Command& command) {
    using Kind = InputScript::Command::Kind;
    // Needs at least one word; Parse skips blank lines before calling.
    const std::string& name = words[0];
    // Counts the arguments without the name. Each branch tests count before it calls arg, which
    // does no range check of its own.
    size_t count = words.size() - 1;
    auto arg = [&](size_t i) -> const std::string& { return words[i + 1]; };
    if (name == "wait") {
        command.kind = Kind::Wait;
        return count == 1 && ParseInt(arg(0), command.a) && command.a >= 0;
    }
    if (name == "move" || name == "click") {
        command.kind = name == "move" ? Kind::Move : Kind::Click;
        return count == 2 && ParseInt(arg(0), command.a) && ParseInt(arg(1), command.b);
    }
    if (name == "down" || name == "up") {
        command.kind = name == "down" ? Kind::Down : Kind::Up;
        return count == 3 && ParseButton(arg(0), command.c) && ParseInt(arg(1), command.a) &&
               ParseInt(arg(2), command.b);
    }
    if (name == "wheel") {
        command.kind = Kind::Wheel;
        // A wheel message carries 120 a notch in a signed 16-bit field.
        return count == 1 && ParseInt(arg(0), command.a) && command.a != 0 && command.a >= -kMaxWheelNotches &&
               command.a <= kMaxWheelNotches;
    }
    if (name == "key") {
        command.kind = Kind::Key;
        // Key numbers 1 to 255 pass, the same range KeyboardState keeps track of.
        if (count < 1 || !ParseInt(arg(0), command.a) || command.a <= 0 || command.a >= 256)
            return false;
        for (size_t i = 1; i < count; ++i) {
            if (arg(i) == "shift")
                command.shift = true;
            else if (arg(i) == "ctrl")
                command.control = true;
            else if (arg(i) == "alt")
                command.alt = true;
            else if (arg(i) == "ext")
                command.extended = true;
            else
                return false;
        }
        return true;
    }
    if (name == "char") {
        command.kind = Kind::Char;
        // Takes a single word, so a space has to be written as \x20.
        return count == 1 && Unescape(arg(0), command.text);
    }
    if (name == "activate") {
        command.kind = Kind::Activate;
        return count == 1 && ParseInt(arg(0), command.a) && (command.a == 0 || command.a == 1);
    }
    if (name == "close") {
        command.kind = Kind::Close;
        return count == 0;
    }
    if (name == "capture") {
        // The file is the rest of the line: folders are often named with spaces.
        command.kind = Kind::Capture;
        command.text = rest;
        return count >= 1;
    }
    return false;
}

}  // namespace

void InputScript::Parse(const std::string& text) {
    mCommands.clear();
    mNext = 0;
    // Makes the next Play take its own time as the start of the script.
    mStarted = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before comments and blank lines are dropped, so the number reported matches the
        // line in the text.
        ++number;
        // A # starts a comment even inside a word; a char command writes that character as \x23.
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream wordStream(line);
        std::vector<std::string> words;
        for (std::string word; wordStream >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        const char* const space = " \t\v\f";
        // The search starts just behind the name. In "capture my dir/a.png" it starts at 7 and
        // finds 8; the last character is at 19, so the rest is 19 + 1 - 8 = 12 characters long.
        const size_t restBegin = line.find_first_not_of(space, line.find(words[0]) + words[0].size());
        const std::string rest =
            restBegin == std::string::npos ? std::string()
                                           : line.substr(restBegin, line.find_last_not_of(space) + 1 - restBegin);
        Command command{};
        command.line = number;
        if (!ParseCommand(words, rest, command)) {
            fprintf(stderr, "input script line %d: bad command \"%s\"; the script stops here\n", number,
                    words[0].c_str());
            return;
        }
        mCommands.push_back(command);
    }
}

bool InputScript::LoadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fprintf(stderr, "input script %s cannot be read\n", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string content = text.str();
    // The file is read in binary, so CR LF line ends keep their CR. It is not in Parse's set of
    // spaces and would end up at the end of a capture path.
    std::erase(content, '\r');
    // A bad command does not make the load fail: the commands before it are kept and still play.
    Parse(content);
    return true;
}

void InputScript::Play(uint32_t now, const Player& player) {
    if (!mStarted) {
        mStarted = true;
        mResumeAt = now;
    }
    // The signed difference survives the clock's wrap: with mResumeAt at 0xFFFFFFFB and now at 5
    // it is 10, so the command is due. This holds while the two are less than 2^31 ms apart. One
    // call plays all commands up to the next wait that is not over yet.
    while (mNext < mCommands.size() && static_cast<int32_t>(now - mResumeAt) >= 0) {
        // The reference points into mCommands, so a player's function must not parse this script
        // anew while Run is using it.
        const Command& command = mCommands[mNext++];
        // A wait counts from this call's time, not from when it fell due. After "wait 100" at 1000
        // the script resumes at 1100; if the next call comes at 1130, another "wait 100" lasts
        // until 1230.
        if (command.kind == Command::Kind::Wait)
            mResumeAt = now + static_cast<uint32_t>(command.a);
        else
            Run(command, player);
    }
}

void InputScript::MoveTo(int x, int y, const Player& player) {
    // Remembered for the wheel command, which has no position of its own.
    mMouseX = x;
    mMouseY = y;
    Message move;
    move.kind = MessageKind::MouseMove;
    move.x = x;
    move.y = y;
    player.emit(move);
}

void InputScript::Run(const Command& command, const Player& player) {
    using Kind = Command::Kind;
    Message message;
    switch (command.kind) {
    case Kind::Wait: break;
    case Kind::Move: MoveTo(command.a, command.b, player); break;
    case Kind::Down:
    case Kind::Up:
    case Kind::Click: {
        // The pointer moves first, so the button message comes from a place the receiver already
        // knows.
        MoveTo(command.a, command.b, player);
        message.x = command.a;
        message.y = command.b;
        message.button = command.kind == Kind::Click ? MouseButton::Left : static_cast<MouseButton>(command.c);
        // A click passes both this test and the next, giving a press and then a release at one
        // spot.
        if (command.kind != Kind::Up) {
            message.kind = MessageKind::ButtonDown;
            player.emit(message);
        }
        if (command.kind != Kind::Down) {
            message.kind = MessageKind::ButtonUp;
            player.emit(message);
        }
        break;
    }
    case Kind::Wheel:
        message.kind = MessageKind::Wheel;
        message.wheelDelta = command.a * 120;
        message.x = mMouseX;
        message.y = mMouseY;
        player.emit(message);
        break;
    case Kind::Key: {
        bool altHeld = false;
        // Reads altHeld by reference at each call, so the moment it changes decides whether a key
        // goes out as a system key.
        auto send = [&](int key, bool down, bool extended) {
            Message keyMessage;
            if (altHeld)
                keyMessage.kind = down ? MessageKind::SystemKeyDown : MessageKind::SystemKeyUp;
            else
                keyMessage.kind = down ? MessageKind::KeyDown : MessageKind::KeyUp;
            keyMessage.key = key;
            keyMessage.extended = extended;
            keyMessage.altHeld = altHeld;
            player.emit(keyMessage);
        };
        if (command.shift)
            send(kKeyShift, true, false);
        if (command.control)
            send(kKeyControl, true, false);
        if (command.alt) {
            // Set before Alt's own press and cleared only after its release, so both of these and
            // the key between them are system key messages.
            altHeld = true;
            send(kKeyAlt, true, false);
        }
        send(command.a, true, command.extended);
        // With Ctrl or Alt held a key is a shortcut and types nothing.
        char typed = command.control || command.alt ? 0 : TypedCharacter(command.a, command.shift);
        // The character comes between the key's press and its release.
        if (typed != 0) {
            message.kind = MessageKind::Char;
            message.character = static_cast<unsigned char>(typed);
            player.emit(message);
        }
        send(command.a, false, command.extended);
        // Modifiers are released in the reverse of the order they were pressed.
        if (command.alt) {
            send(kKeyAlt, false, false);
            altHeld = false;
        }
        if (command.control)
            send(kKeyControl, false, false);
        if (command.shift)
            send(kKeyShift, false, false);
        break;
    }
    case Kind::Char:
        // Sends one message a byte, so a UTF-8 character of two bytes arrives as two. Read as
        // unsigned, \xE9 gives 233 and not a negative number.
        for (unsigned char c : command.text) {
            message.kind = MessageKind::Char;
            message.character = c;
            player.emit(message);
        }
        break;
    case Kind::Activate:
        // The foreground changes before the message goes out, so whoever handles the message sees
        // the new state. This function may be left empty, as capture may; emit is called without a
        // test and must be set.
        if (player.activate)
            player.activate(command.a == 1);
        message.kind = MessageKind::ActivateApp;
        message.active = command.a == 1;
        player.emit(message);
        break;
    case Kind::Close:
        message.kind = MessageKind::Close;
        player.emit(message);
        break;
    case Kind::Capture:
        if (player.capture)
            player.capture(command.text);
        break;
    }
}

}  // namespace tw::platform
