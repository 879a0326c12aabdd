// The shared set-up of the modal screens' benchmarks.
#include "bench/screens/modal_bench.h"

#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/ui/asset_loaders.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "platform/display/surface.h"

#include <cstdlib>

// Brings up a headless 800x600 window system in which a benchmark opens a screen, draws it and
// inspects the pixels. The constructor sets the display before it probes the fonts and builds the
// window manager, and registers the window type before Open can run a script that makes it. Open
// leaves its screen in the top modal, which Frame draws and Close pops. PixelsNear then reads the
// renderer's drawing surface, and Check reports a bad result.
ModalBench::ModalBench(const char* typeName, TWindowFactory factory) {
    setenv("TW_PLATFORM", "headless", 1);
    SetAssetFolder(TW_SOURCE_DIR "/assets");
    ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
    SetDisplayHost(std::make_unique<TestDisplayHost>());
    TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
    RegisterEngineAssetLoaders();
    fonts = std::make_unique<TFontLayer>();
    fonts->ProbeDevice();
    manager = std::make_unique<TWindowManager>();
    manager->InstallScript();
    manager->CreateRootWindow(800, 600);
    manager->RegisterWindowType(typeName, factory);
}

ModalBench::~ModalBench() = default;

// Only the modal's first child is considered. Null means no modal, no child or another kind, and a
// modal the script pushed stays open until Close.
TWindow* ModalBench::Open(const char* lua, TWindowFactory factory) {
    manager->GetScript()->DoLuaString(lua);
    TModalWindow* top = manager->GetTopModal();
    TWindow* child = top && !top->GetChildren().empty() ? top->GetChildren().front() : nullptr;
    return child && child->IsKindOf(factory) ? child : nullptr;
}

void ModalBench::Close() {
    manager->PopModal();
    manager->RunDeferredDeletes();
}

void ModalBench::Frame() {
    TRenderFacade* facade = TRenderFacade::Get();
    if (!facade->BeginDraw(false))
        return;
    facade->FillRect(TRect(0, 0, 800, 600), TVec4(0.3f, 0.5f, 0.3f, 1.0f));
    // Outside the window manager's own frame no clip is set: the whole screen is the window.
    facade->PushClipRect(TRect(0, 0, 800, 600));
    // The screen's modal covers the screen: drawn as the window manager draws its top modal.
    if (TModalWindow* top = manager->GetTopModal())
        top->DrawTree();
    facade->PopClipRect();
    facade->EndDraw(false);
}

// The right and bottom edges are exclusive. Each channel must match by itself: 0xf7f9fa with
// tolerance 4 accepts red 243 to 251.
int PixelsNear(int left, int top, int right, int bottom, uint32_t rgb, int tolerance) {
    const tw::platform::Surface& surface = *TRenderFacade::Get()->GetRenderer()->GetDrawingSurface();
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = surface.ReadArgb(x, y);
            // Converted to int before subtracting, since an unsigned difference would wrap below
            // zero.
            const int dr = int((p >> 16) & 255) - int((rgb >> 16) & 255);
            const int dg = int((p >> 8) & 255) - int((rgb >> 8) & 255);
            const int db = int(p & 255) - int(rgb & 255);
            count += std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance;
        }
    return count;
}

// SkipWithError does not leave the caller, so the result is returned for it to stop on.
bool Check(benchmark::State& state, bool ok, const char* what) {
    if (!ok)
        state.SkipWithError(what);
    return ok;
}
