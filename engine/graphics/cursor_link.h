// The renderer link with the engine's own cursor plugged in: the shell's cursor calls and the
// cursor thread's refresh reach the display context's TMouseCursor.
#pragma once
#include "engine/graphics/graphics_link.h"
#include <atomic>
#include <memory>

class TMouseCursor;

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
    int RefreshCursor() override;  // the cursor thread

private:
    static TMouseCursor* Cursor();  // the renderer's, null without a renderer
    static void InvalidateIfAsked();

    std::atomic<bool> mHasCursor{false};
};

// The factory to give the engine's layer table in place of MakeGraphicsLink.
std::unique_ptr<TRendererLink> MakeCursorGraphicsLink();
