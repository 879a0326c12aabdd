// A window showing a block of marked-up text: localised label, scrolling by a fraction,
// rotation about an origin, and links that press the buttons they name.
#pragma once
#include "engine/ui/window.h"

class TTextBlock;

class TText : public TWindow {
public:
    TText();
    ~TText() override;

    static TWindow* Create();
    static TWindowFactory ClassId() { return &TText::Create; }
    const char* GetClassName() const override { return "TText"; }
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void Draw() override;
    void SetScroll(float fraction, bool ignored) override;
    bool OnMouseDown(const TPoint* point) override;
    bool OnMouseUp(const TPoint* point) override;
    bool OnMouseMove(const TPoint* point) override;
    bool OnMouseLeave() override;
    virtual void SetLabel(const TString& text);
    virtual TString GetLabel();

    TRect GetTextExtent();
    void SetRotation(float degrees, int originX, int originY);
    TTextBlock* GetBlock() const { return mBlock; }
    void SetScale(float scale) { mScale = scale; }
    float GetScale() const { return mScale; }

protected:
    // The block's own text, below any override of SetLabel.
    void SetBlockText(const TString& text);

private:
    TTextBlock* mBlock = nullptr;
    float mScale = 1.0f;
    float mAlpha = 1.0f;
    int mLineSpacing = 0;
    float mScrollOffset = 0.5f;
    TString mPressedLink;
};
