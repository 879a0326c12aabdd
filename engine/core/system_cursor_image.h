// The engine's built-in arrow cursor: a 32 x 32 PNG with alpha, served as the memory file
// "__systemcursor__.png" for when the game sets no cursor picture of its own.
#pragma once

extern const unsigned char kSystemCursorPng[];
extern const int kSystemCursorPngSize;

inline constexpr const char kSystemCursorName[] = "__systemcursor__.png";

// Registers the memory file (once; later calls do nothing).
void RegisterSystemCursorImage();
