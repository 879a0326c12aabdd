// The window system's own mouse cursor over the game window: a 32 x 32 colour picture with a hot
// spot, drawn by the window system at the mouse's own rate. Without a video system (headless)
// every call does nothing and setting a picture fails.
#pragma once
#include <cstdint>

namespace tw::platform {

class SystemCursor {
public:
    static constexpr int kSide = 32;

    SystemCursor() = default;
    ~SystemCursor();
    SystemCursor(const SystemCursor&) = delete;
    SystemCursor& operator=(const SystemCursor&) = delete;

    // argb: kSide x kSide pixels, rows top-down; null puts back the default arrow.
    bool SetPicture(const uint32_t* argb, int hotX, int hotY);
    void Show(bool shown);

private:
    void* mCursor = nullptr;  // the window system's cursor, owned
};

}  // namespace tw::platform
