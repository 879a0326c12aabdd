// Headless presentation: presented frames become PNG files, on request or under TW_CAPTURE_DIR.
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/surface.h"
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <vector>

namespace tw::platform {

HeadlessPresenter::HeadlessPresenter() {
    if (const char* dir = std::getenv("TW_CAPTURE_DIR"); dir && *dir)
        mCaptureDir = dir;
}

HeadlessPresenter::~HeadlessPresenter() {
    if (!mNextFramePath.empty())
        std::fprintf(stderr, "HeadlessPresenter: capture %s not taken: no frame was presented\n",
                     mNextFramePath.c_str());
}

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
    if (surface.FormatInfo().isDepth || surface.Width() <= 0 || surface.Height() <= 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    const bool alpha = surface.FormatInfo().hasAlpha;
    const int channels = alpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<size_t>(surface.Width()) * channels);
    // libpng reports errors by longjmp; nothing here needs unwinding past this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, surface.Width(), surface.Height(), 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Frames are written while the program runs (every presented frame under TW_CAPTURE_DIR), so
    // speed counts more than size: the default filter search and compression took 15-25 ms a frame.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // 32-bit pixels are B, G, R, A/X bytes in memory: read straight from the row.
    const PixelFormatInfo& format = surface.FormatInfo();
    const bool bgra = format.bytesPerPixel == 4 && format.redMask == 0x00FF0000u && format.greenMask == 0x0000FF00u &&
                      format.blueMask == 0x000000FFu && (!alpha || format.alphaMask == 0xFF000000u);
    for (int y = 0; y < surface.Height(); ++y) {
        const uint8_t* pixels = surface.Row(y);
        for (int x = 0; x < surface.Width(); ++x) {
            png_byte* p = &row[static_cast<size_t>(x) * channels];
            if (bgra) {
                const uint8_t* q = pixels + static_cast<size_t>(x) * 4;
                p[0] = q[2];
                p[1] = q[1];
                p[2] = q[0];
                if (alpha)
                    p[3] = q[3];
                continue;
            }
            const uint32_t argb = surface.ReadArgb(x, y);
            p[0] = static_cast<png_byte>(argb >> 16);
            p[1] = static_cast<png_byte>(argb >> 8);
            p[2] = static_cast<png_byte>(argb);
            if (alpha)
                p[3] = static_cast<png_byte>(argb >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace tw::platform
