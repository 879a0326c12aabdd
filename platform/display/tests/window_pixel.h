// A pixel of what an SDL window shows, for the tests that look at a presented picture.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace tw::platform::testing {

// 0xRRGGBB of the window's surface at (x, y); 0xFFFFFFFF where it has no such pixel.
inline uint32_t WindowPixel(SDL_Window* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h)
        return 0xFFFFFFFF;
    uint32_t raw = 0;
    std::memcpy(&raw, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    uint8_t r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

}  // namespace tw::platform::testing
