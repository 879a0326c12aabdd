// Input scripts: a text file of timed input commands played against the headless window.
#pragma once
#include "platform/window/window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw::platform {

class InputScript {
public:
    struct Command {
        enum class Kind { Wait, Move, Down, Up, Click, Wheel, Key, Char, Activate, Close, Capture } kind;
        int line = 0;
        int a = 0, b = 0, c = 0;  // wait ms / x, y / button; wheel amount; key number; active
        bool shift = false, control = false, alt = false, extended = false;
        std::string text;  // char bytes, capture file
    };

    // Parses the whole text; an unknown or malformed command is reported on standard error with
    // its line number and the script stops before it.
    void Parse(const std::string& text);
    bool LoadFile(const std::string& path);

    // Plays every command due at `now` (ms); emits messages in order.
    struct Player {
        std::function<void(const Message&)> emit;
        std::function<void(bool active)> activate;  // foreground changes with the activate command
        std::function<void(const std::string&)> capture;
    };
    void Play(uint32_t now, const Player& player);
    bool IsFinished() const { return mNext >= mCommands.size(); }
    const std::vector<Command>& GetCommands() const { return mCommands; }

private:
    void Run(const Command& command, const Player& player);
    void MoveTo(int x, int y, const Player& player);

    std::vector<Command> mCommands;
    size_t mNext = 0;
    bool mStarted = false;
    uint32_t mResumeAt = 0;
    int mMouseX = 0, mMouseY = 0;
};

}  // namespace tw::platform
