// The renderer link with the engine's own cursor plugged in: the shell's cursor calls and the
// cursor thread's refresh reach TMouseCursor over the renderer's display; it also registers the
// animation and mesh loaders of the asset map.
#pragma once
#include "engine/graphics/graphics_link.h"
#include "engine/graphics/mouse_cursor.h"
#include <atomic>
#include <memory>

class TCursorGraphicsLink : public TGraphicsLink {
public:
    TCursorGraphicsLink();
    ~TCursorGraphicsLink() override;

    void GetMousePosition(int& x, int& y) override;
    void MouseMoved(int& x, int& y) override;
    void MouseLeft() override;
    void ResetMouseState() override;
    void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal) override;
    void ShowDrawnCursor(bool shown) override;
    int RefreshCursor() override;   // the cursor thread

    TMouseCursor& GetCursor() { return *mCursor; }

private:
    void InvalidateIfAsked();

    std::unique_ptr<TMouseCursor> mCursor;
    std::atomic<bool> mHasCursor{false};
    std::atomic<int> mMouseX{-1}, mMouseY{-1};
    std::atomic<bool> mInvalidatePending{false};

    friend class TRendererCursorDisplay;
};

// Registers the asset map's loaders for ".xml" and ".anm" animations and ".mesh" meshes.
void RegisterGraphicsAssetLoaders();

// The factory to give the engine's layer table in place of MakeGraphicsLink.
std::unique_ptr<TRendererLink> MakeCursorGraphicsLink();
