// A horizontal or vertical slider: a three-piece rail and a draggable thumb; value 0..1; value
// changes, the end of a drag and presses beside the thumb go to the parent as messages.
#pragma once
#include "engine/ui/window.h"

#include <memory>

// Declares a window class whose setters, drawing and mouse handlers work on one object's shared
// value, textures and layout fields. Create and ClassId give it the factory and the identity by
// which other code makes and recognises it.
class TImage;
class TTexture;

class TSlider : public TWindow {
public:
    TSlider();
    ~TSlider() override;

    static TWindow* Create();
    static TWindowFactory ClassId() { return &TSlider::Create; }
    const char* GetClassName() const override { return "TSlider"; }
    // The address of Create serves as the class's identity, so this compares function pointers.
    // When they differ the base is asked, and a slider therefore also passes for the kinds TWindow
    // accepts.
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void Draw() override;
    bool OnMouseDown(const TPoint* point) override;
    bool OnMouseUp(const TPoint* point) override;
    bool OnMouseMove(const TPoint* point) override;
    bool OnMouseLeave() override;

    float GetValue() const { return mValue; }
    void SetValue(float value, bool quiet);
    void SetRail(const std::shared_ptr<TTexture>& start, const std::shared_ptr<TTexture>& middle,
                 const std::shared_ptr<TTexture>& end);
    void SetThumb(const std::shared_ptr<TTexture>& image, const std::shared_ptr<TTexture>& rollover);
    TImage* GetThumb() const { return mThumb; }

private:
    void UpdateSize();
    void PlaceThumb();
    void ShowThumb(bool rollover);
    void Notify(int type);
    bool InThumb(const TPoint* point) const;
    void DrawRailPiece(const std::shared_ptr<TTexture>& texture, float along, float length);

    int mDragging = 0;
    bool mInitialised = false;
    // Has no default here, unlike the plain fields below it, so the constructor must set it before
    // GetThumb can hand it out.
    TImage* mThumb;
    std::shared_ptr<TTexture> mThumbImage, mThumbRollover;
    std::shared_ptr<TTexture> mRailStart, mRailMiddle, mRailEnd;
    float mValue = 0.0f;
    float mScale = 1.0f;
    int mThumbOffset = 0;
    int mThickness = 0;
    bool mHorizontal = false;
};
