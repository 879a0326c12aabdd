// Layered windows: one list of windows per layer over the ordinary child list.
#include "engine/ui/layered_window.h"

#include "engine/ui/window_manager.h"

#include <algorithm>

// Files each added child in the list of the current layer, or in all lists when the layer is -1.
// SetLayer uses these lists to choose which children are visible, and RemoveChild clears a child
// from all of them so that no list keeps a stale pointer.
TLayeredWindow::TLayeredWindow(unsigned layerCount) : mLayers(layerCount) {}

bool TLayeredWindow::AddChild(TWindow* child, bool activate) {
    if (!TWindow::AddChild(child, activate))
        return false;
    if (mLayer == -1) {
        for (auto& layer : mLayers)
            layer.push_front(child);
    } else if (mLayer >= 0 && static_cast<size_t>(mLayer) < mLayers.size()) {
        mLayers[static_cast<size_t>(mLayer)].push_front(child);
    }
    return true;
}

void TLayeredWindow::RemoveChild(TWindow* child) {
    TWindow::RemoveChild(child);
    for (auto& layer : mLayers) {
        auto it = std::find(layer.begin(), layer.end(), child);
        if (it != layer.end())
            layer.erase(it);
    }
}

void TLayeredWindow::SetLayer(int layer) {
    if (layer == mLayer)
        return;
    mLayer = layer;
    // Everything is hidden first, then the chosen list is shown, since one window may sit in
    // several layers. A layer number out of range leaves all hidden.
    TWindowClearFlags hide(~kWindowVisible, false);
    WalkTree(&hide, false);
    const size_t shown = layer == -1 ? 0 : static_cast<size_t>(layer);
    if (layer >= -1 && shown < mLayers.size())
        for (TWindow* window : mLayers[shown])
            window->SetFlags(window->GetFlags() | kWindowVisible);
    if (TWindowManager* manager = TWindowManager::Get())
        manager->Invalidate();
}
