// Headless presentation: presented frames become PNG files, on request or under TW_CAPTURE_DIR.
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/png_writer.h"
#include "platform/display/surface.h"
#include "platform/os/os.h"
#include <cstdio>
#include <cstdlib>

namespace tw::platform {

// Turns presented frames into PNG files, either at one requested path or as a numbered series in a
// capture directory. A request waits in mNextFramePath until FramePresented or FrontClosing swaps
// it out, so it is used once. The methods that run between construction and destruction share
// state under mMutex, but release it before the slow PNG writing, which uses paths held locally.
HeadlessPresenter::HeadlessPresenter() {
    if (const char* dir = std::getenv("TW_CAPTURE_DIR"); dir && *dir)
        mCaptureDir = FromStartFolder(dir);
}

HeadlessPresenter::~HeadlessPresenter() {
    if (!mNextFramePath.empty())
        std::fprintf(stderr, "HeadlessPresenter: capture %s not taken: no frame was presented\n",
                     mNextFramePath.c_str());
}

// A request still waiting here was made after the last present, since FramePresented takes the
// earlier ones. If no frame was shown, the request stays for a later front.
void HeadlessPresenter::FrontClosing(const Surface& front) {
    std::string requested;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mFrameSeen)
            return;
        requested.swap(mNextFramePath);
        mFrameSeen = false;  // a later front starts empty
    }
    if (!requested.empty() && !WriteSurfacePng(front, requested))
        std::fprintf(stderr, "HeadlessPresenter::FrontClosing: cannot write %s\n", requested.c_str());
}

void HeadlessPresenter::SetCaptureDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mMutex);
    mCaptureDir = dir;
}

// A second call before the next frame replaces the waiting path, and an empty path cancels it.
void HeadlessPresenter::CaptureNextFrame(const std::string& path) {
    std::lock_guard<std::mutex> lock(mMutex);
    mNextFramePath = path;
}

bool HeadlessPresenter::CaptureNow(const Surface& front, const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mFrameSeen)
            return false;
    }
    if (!WriteSurfacePng(front, path))
        std::fprintf(stderr, "HeadlessPresenter::CaptureNow: cannot write %s\n", path.c_str());
    // True means a frame had been shown, even if writing the file failed; false means there was
    // nothing to capture yet.
    return true;
}

void HeadlessPresenter::FramePresented(const Surface& front) {
    std::string requested, numbered;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        requested.swap(mNextFramePath);
        mFrameSeen = true;
        if (!mCaptureDir.empty()) {
            char name[32];
            // The pre-increment makes the first file frame-000001.png, and the count runs on when
            // SetCaptureDir changes the directory.
            std::snprintf(name, sizeof name, "/frame-%06d.png", ++mFrameNumber);
            numbered = mCaptureDir + name;
        }
    }
    if (!requested.empty() && !WriteSurfacePng(front, requested))
        std::fprintf(stderr, "HeadlessPresenter::FramePresented: cannot write %s\n", requested.c_str());
    if (!numbered.empty() && !WriteSurfacePng(front, numbered))
        std::fprintf(stderr, "HeadlessPresenter::FramePresented: cannot write %s\n", numbered.c_str());
}

bool WriteSurfacePng(const Surface& surface, const std::string& path) {
    const PixelFormatInfo& format = surface.FormatInfo();
    if (format.isDepth)
        return false;
    const bool alpha = format.hasAlpha;
    const int channels = alpha ? 4 : 3;
    // 32-bit pixels are B, G, R, A/X bytes in memory: read straight from the row.
    const bool bgra = format.bytesPerPixel == 4 && format.redMask == 0x00FF0000u && format.greenMask == 0x0000FF00u &&
                      format.blueMask == 0x000000FFu && (!alpha || format.alphaMask == 0xFF000000u);
    const PngLayout layout{surface.Width(), surface.Height(), alpha, PngPacking::kFast};
    return WritePngFile(path, layout, [&](int y, uint8_t* row) {
        const uint8_t* pixels = surface.Row(y);
        for (int x = 0; x < surface.Width(); ++x) {
            uint8_t* p = &row[static_cast<size_t>(x) * channels];
            if (bgra) {
                // A pixel 0x80FF4020 lies in little-endian memory as 20 40 FF 80; exchanging the
                // first and third bytes gives the PNG order R, G, B, A: FF 40 20 80.
                const uint8_t* q = pixels + static_cast<size_t>(x) * 4;
                p[0] = q[2];
                p[1] = q[1];
                p[2] = q[0];
                if (alpha)
                    p[3] = q[3];
                continue;
            }
            // Other layouts go through ReadArgb, which packs alpha in the top byte and blue in the
            // lowest.
            const uint32_t argb = surface.ReadArgb(x, y);
            p[0] = static_cast<uint8_t>(argb >> 16);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb);
            if (alpha)
                p[3] = static_cast<uint8_t>(argb >> 24);
        }
    });
}

}  // namespace tw::platform
