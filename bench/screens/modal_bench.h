// What the modal screens' benchmarks share: a window manager with fonts on the software device at
// 800x600, a screen opened from its script as the game opens it, its frame, and pixel checks.
#pragma once

#include "engine/ui/window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

class TFontLayer;
class TWindowManager;

struct ModalBench {
    std::unique_ptr<TFontLayer> fonts;
    std::unique_ptr<TWindowManager> manager;

    // Reads the committed assets and registers the one window type the screen's script makes.
    ModalBench(const char* typeName, TWindowFactory factory);
    ~ModalBench();

    // Runs the script's opening Lua; the window it made in the top modal, if of `factory`'s kind.
    TWindow* Open(const char* lua, TWindowFactory factory);
    void Close();
    // One frame of the top modal over a plain background, as the window manager draws it.
    void Frame();
};

// Pixels of the drawn frame within `tolerance` of an RGB colour inside a rectangle.
int PixelsNear(int left, int top, int right, int bottom, uint32_t rgb, int tolerance);

// A failed check skips the benchmark with `what`, so a figure is never taken of a wrong frame.
bool Check(benchmark::State& state, bool ok, const char* what);
