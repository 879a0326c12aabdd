// Shows the front surface in the SDL window, scaled to the window with its aspect ratio kept
// (black bars fill the rest). Frames presented on the main thread show at once; pictures other
// threads leave (the cursor) show at the next Service call from the message loop.
#pragma once
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/presenter.h"
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw::platform {

class SdlWindow;

class SdlPresenter : public Presenter {
public:
    explicit SdlPresenter(const SdlWindow& window);  // constructed on the main thread
    void FramePresented(const Surface& front) override;
    void FrontChanged(const Surface& front) override;
    void CaptureNextFrame(const std::string& path) override { mCapture.CaptureNextFrame(path); }
    bool CaptureNow(const Surface& front, const std::string& path) override {
        return mCapture.CaptureNow(front, path);
    }
    void FrontClosing(const Surface& front) override { mCapture.FrontClosing(front); }
    void Service() override;

private:
    void Stage(const Surface& front);
    void Show();

    const SdlWindow& mWindow;
    std::thread::id mMainThread;
    std::mutex mMutex;
    std::vector<uint32_t> mPixels;  // the staged picture, 0xAARRGGBB
    int mWidth = 0, mHeight = 0;
    bool mPending = false;
    HeadlessPresenter mCapture;  // PNG capture works the same with a window
};

}  // namespace tw::platform
