// Presentation into an SDL window surface, letterboxed.
#include "platform/display/sdl/sdl_presenter.h"
#include "platform/display/surface.h"
#include "platform/window/letterbox.h"
#include "platform/window/sdl/sdl_window.h"
#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tw::platform {

SdlPresenter::SdlPresenter(const SdlWindow& window) : mWindow(window), mMainThread(std::this_thread::get_id()) {
    // The picture is finished in software: the window's plain framebuffer is all it needs. SDL's
    // default, a GL texture behind the window surface, stays empty under some X servers (Xvfb).
    // The environment variable still overrides this.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void SdlPresenter::Stage(const Surface& front) {
    std::lock_guard<std::mutex> lock(mMutex);
    mWidth = front.Width();
    mHeight = front.Height();
    mPixels.resize(static_cast<size_t>(mWidth) * mHeight);
    for (int y = 0; y < mHeight; ++y) {
        uint32_t* out = mPixels.data() + static_cast<size_t>(y) * mWidth;
        if (front.Format() == PixelFormat::X8R8G8B8 || front.Format() == PixelFormat::A8R8G8B8) {
            std::memcpy(out, front.Row(y), static_cast<size_t>(mWidth) * 4);
        } else {
            for (int x = 0; x < mWidth; ++x)
                out[x] = front.ReadArgb(x, y);
        }
    }
    mPending = true;
}

void SdlPresenter::FramePresented(const Surface& front) {
    mCapture.FramePresented(front);
    Stage(front);
    if (std::this_thread::get_id() == mMainThread)
        Show();
}

void SdlPresenter::FrontChanged(const Surface& front) {
    Stage(front);
    if (std::this_thread::get_id() == mMainThread)
        Show();
}

void SdlPresenter::Service() {
    if (std::this_thread::get_id() == mMainThread)
        Show();
}

void SdlPresenter::Show() {
    std::lock_guard<std::mutex> lock(mMutex);
    SDL_Window* window = mWindow.GetSdlWindow();
    if (!mPending || !window || mWidth <= 0 || mHeight <= 0)
        return;
    mPending = false;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target)
        return;
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(mPixels.data(), mWidth, mHeight, 32, mWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!picture)
        return;
    // The window maps the mouse through the same placement and size. Only the part of SDL's
    // surface that the window really has is seen: after a full-screen request no window manager
    // carried out, SDL's surface is the monitor's size while the window kept its own.
    int shownWidth = 0, shownHeight = 0;
    mWindow.GetClientSize(shownWidth, shownHeight);
    const Letterbox box(std::min(target->w, shownWidth), std::min(target->h, shownHeight), mWidth, mHeight);
    const int dw = box.Width(), dh = box.Height();
    SDL_Rect dst{box.Left(), box.Top(), dw, dh};
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    if (dw == mWidth && dh == mHeight)
        SDL_BlitSurface(picture, nullptr, target, &dst);
    else
        SDL_BlitScaled(picture, nullptr, target, &dst);
    SDL_FreeSurface(picture);
    SDL_UpdateWindowSurface(window);
}

}  // namespace tw::platform
