// A window whose children sit in numbered layers, of which one is shown at a time.
#pragma once
#include "engine/ui/window.h"

#include <list>
#include <vector>

class TLayeredWindow : public TWindow {
public:
    explicit TLayeredWindow(unsigned layerCount);

    static TWindow* ClassTag() { return nullptr; }
    static TWindowFactory ClassId() { return &TLayeredWindow::ClassTag; }
    const char* GetClassName() const override { return "TLayeredWindow"; }
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
    bool AddChild(TWindow* child, bool activate) override;
    void RemoveChild(TWindow* child) override;

    // -1 shows layer 0 and puts windows added later into every layer.
    void SetLayer(int layer);

private:
    int mLayer = 0;
    std::vector<std::list<TWindow*>> mLayers;
};
