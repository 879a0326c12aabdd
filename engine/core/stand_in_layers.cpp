// The stand-ins for unregistered layers above the core, and the registry of layer factories.
#include "engine/core/stand_in_layers.h"

#include "engine/core/log.h"

#include <atomic>

namespace {

// Once per layer and run, so the log shows what was not really there.
void SayOnce(std::atomic<bool>& said, const char* layer) {
    // exchange sets the flag and returns its old value in one step, so of several threads arriving
    // together just one writes the line.
    if (!said.exchange(true))
        LogPrintf("%s: no %s registered; a stand-in takes its place", layer, layer);
}

std::atomic<bool> gRendererSaid{false};
std::atomic<bool> gScriptSaid{false};
std::atomic<bool> gWindowManagerSaid{false};
std::atomic<bool> gFontDrawerSaid{false};
std::atomic<bool> gSoundSaid{false};

TEngineLayers& Layers() {
    // Built on first use, so layers can be registered even while other statics are being set up;
    // until then no caller finds it uninitialised.
    static TEngineLayers layers;
    return layers;
}

}  // namespace

bool TStandInRenderer::SetDisplay(int, int, bool, bool) {
    SayOnce(gRendererSaid, "renderer");
    return true;
}

bool TStandInRenderer::SetFullscreen(bool on) {
    SayOnce(gRendererSaid, "renderer");
    return !on;  // only the window it already is
}

void TStandInRenderer::ToggleStatistics() { SayOnce(gRendererSaid, "renderer"); }

void TStandInRenderer::GetMousePosition(int& x, int& y) {
    x = mMouseX;
    y = mMouseY;
}

// The position is stored unchanged, and x and y go back to the caller as they came.
void TStandInRenderer::MouseMoved(int& x, int& y) {
    mMouseX = x;
    mMouseY = y;
}

bool TStandInScriptHost::RunFile(const char* name) {
    SayOnce(gScriptSaid, "script host");
    LogPrintf("TStandInScriptHost::RunFile: %s not run", name);
    return false;
}

bool TStandInScriptHost::RunText(const char*) {
    SayOnce(gScriptSaid, "script host");
    return false;
}

void TStandInWindowManager::InstallScript() {
    SayOnce(gWindowManagerSaid, "window manager");
    // GetScript answers null until this has run. A second call destroys the earlier host, and
    // pointers to it with it.
    mScript = std::make_unique<TStandInScriptHost>();
}

void TStandInWindowManager::CreateRootWindow(int, int) { SayOnce(gWindowManagerSaid, "window manager"); }

void TStandInFontDrawer::ProbeDevice() { SayOnce(gFontDrawerSaid, "vector-font drawer"); }

bool TStandInSoundManager::Init() {
    SayOnce(gSoundSaid, "sound manager");
    return false;
}

void SetEngineLayers(const TEngineLayers& layers) { Layers() = layers; }

std::unique_ptr<TRendererLink> MakeRendererLink() {
    // The factory is looked up on each call, so registration must come before the link is made.
    return Layers().renderer ? Layers().renderer() : std::make_unique<TStandInRenderer>();
}

std::unique_ptr<TWindowManagerLink> MakeWindowManagerLink() {
    return Layers().windowManager ? Layers().windowManager() : std::make_unique<TStandInWindowManager>();
}

std::unique_ptr<TFontDrawerLink> MakeFontDrawerLink() {
    return Layers().fontDrawer ? Layers().fontDrawer() : std::make_unique<TStandInFontDrawer>();
}

std::unique_ptr<TSoundManagerLink> MakeSoundManagerLink() {
    return Layers().soundManager ? Layers().soundManager() : std::make_unique<TStandInSoundManager>();
}

void StopNetworkLayer() {
    // Without a registered function this does nothing and logs nothing.
    if (Layers().stopNetwork)
        Layers().stopNetwork();
}
