// Presenter without a display: writes presented frames as PNG files when TW_CAPTURE_DIR is set
// (frame-000001.png, ...), and the next presented frame to a file on request.
#pragma once
#include "platform/display/presenter.h"
#include <mutex>
#include <string>

namespace tw::platform {

class HeadlessPresenter : public Presenter {
public:
    HeadlessPresenter();            // reads TW_CAPTURE_DIR
    ~HeadlessPresenter() override;  // reports a capture that never found a frame
    void FramePresented(const Surface& front) override;
    void FrontChanged(const Surface&) override {}
    void CaptureNextFrame(const std::string& path) override;
    bool CaptureNow(const Surface& front, const std::string& path) override;
    void FrontClosing(const Surface& front) override;  // takes the last frame for a waiting capture
    void SetCaptureDir(const std::string& dir);

private:
    std::mutex mMutex;
    std::string mCaptureDir;
    std::string mNextFramePath;
    int mFrameNumber = 0;
    bool mFrameSeen = false;  // the front surface has held a presented frame
};

// Writes the whole surface as an 8-bit RGB PNG (RGBA when the format has alpha).
bool WriteSurfacePng(const Surface& surface, const std::string& path);

}  // namespace tw::platform
