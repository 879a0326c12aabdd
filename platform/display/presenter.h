// Shows the display device's front surface: in a window (SDL) or as PNG files (headless).
#pragma once
#include <string>

namespace tw::platform {

class Surface;

class Presenter {
public:
    virtual ~Presenter() = default;
    // A finished frame reached the front surface (a flip, or a blit marked kBlitPresent).
    virtual void FramePresented(const Surface& front) = 0;
    // Something else (the cursor) changed the front surface between frames.
    virtual void FrontChanged(const Surface& front) = 0;
    // Writes the next presented frame to `path` as PNG.
    virtual void CaptureNextFrame(const std::string& path) = 0;
    // Writes `front` to `path` as PNG at once when it holds a presented frame (true); false
    // leaves the capture to the caller.
    virtual bool CaptureNow(const Surface& front, const std::string& path) {
        (void)front;
        (void)path;
        return false;
    }
    // The front surface is going away (the display closes): a capture still waiting takes it.
    virtual void FrontClosing(const Surface& front) { (void)front; }
    // Main thread, from the message loop: shows what other threads left on the front surface.
    virtual void Service() {}
};

}  // namespace tw::platform
