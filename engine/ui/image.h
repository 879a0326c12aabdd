// A window showing one texture: scaled, mirrored, optionally turned a quarter turn clockwise,
// sized from the picture.
#pragma once
#include "engine/ui/window.h"

#include <memory>

// Shares its texture through a shared_ptr, so several windows can show the same one. Scale and
// rotation decide both the window size and the drawing; the mirror bits affect only the drawing.
class TTexture;

class TImage : public TWindow {
public:
    TImage();

    static TWindow* Create();
    static TWindowFactory ClassId() { return &TImage::Create; }
    const char* GetClassName() const override { return "TImage"; }
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void Draw() override;

    void SetTexture(const std::shared_ptr<TTexture>& texture, float scale);
    const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
    void SetMirror(int bits);
    void SetRotated(bool rotated);

private:
    void SizeToTexture();

    std::shared_ptr<TTexture> mTexture;
    float mScale = 1.0f;
    float mAlpha = 1.0f;
    // Bit 1 is set by the style's hflip and bit 2 by vflip; 3 means both.
    int mMirror = 0;
    bool mRotated = false;
};
