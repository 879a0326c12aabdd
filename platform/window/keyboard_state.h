// Which keys are held, as of the last key message taken from a queue.
#pragma once
#include "platform/window/window.h"

#include <bitset>

namespace tw::platform {

class KeyboardState {
public:
    void Apply(const Message& message) {
        if (message.key <= 0 || message.key >= 256)
            return;
        if (message.kind == MessageKind::KeyDown || message.kind == MessageKind::SystemKeyDown)
            mHeld.set(static_cast<size_t>(message.key));
        else if (message.kind == MessageKind::KeyUp || message.kind == MessageKind::SystemKeyUp)
            mHeld.reset(static_cast<size_t>(message.key));
    }
    bool IsHeld(int key) const { return key > 0 && key < 256 && mHeld.test(static_cast<size_t>(key)); }

private:
    std::bitset<256> mHeld;
};

}  // namespace tw::platform
