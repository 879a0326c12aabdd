// The window system's own mouse cursor over the SDL window.
#include "platform/display/sdl/system_cursor.h"
#include <SDL.h>

namespace tw::platform {

namespace {

bool VideoReady() { return (SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) != 0; }

}  // namespace

SystemCursor::~SystemCursor() {
    // After the video system has shut down the cursor is already gone with it.
    if (mCursor && VideoReady()) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(static_cast<SDL_Cursor*>(mCursor));
    }
}

bool SystemCursor::SetPicture(const uint32_t* argb, int hotX, int hotY) {
    if (!VideoReady())
        return false;
    SDL_Cursor* cursor = nullptr;
    if (argb) {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
        if (picture) {
            for (int y = 0; y < kSide; ++y)
                SDL_memcpy(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch, argb + y * kSide,
                           kSide * sizeof(uint32_t));
            cursor = SDL_CreateColorCursor(picture, hotX, hotY);
            SDL_FreeSurface(picture);
        }
    }
    // The old cursor is freed only once it is no longer the current one.
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
    if (mCursor)
        SDL_FreeCursor(static_cast<SDL_Cursor*>(mCursor));
    mCursor = cursor;
    return cursor != nullptr;
}

void SystemCursor::Show(bool shown) {
    if (VideoReady())
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace tw::platform
