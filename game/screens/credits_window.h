// The credits: a text file of one- and two-column entries ("left|right", "[" ... "]" in the
// header colour) laid out as three text blocks, each holding its text twice, scrolled upward in
// an endless loop after an opening pause.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/ui/window.h"

#include <cstdint>
#include <string>

class TTextBlock;

// One entry as the blocks show it: blanks trimmed at both ends, brackets turned into the header
// colour's markup, a line break appended.
std::string FormatCreditsLine(const std::string& entry, const std::string& headerColor);

class TCredits : public TWindow {
public:
    TCredits();
    ~TCredits() override;

    static TWindow* Create() { return new TCredits(); }
    static TWindowFactory GetFactory() { return &TCredits::Create; }

    const char* GetClassName() const override { return "TCredits"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void PostInit(TWindowStyle* style) override;
    void Draw() override;
    bool OnTick() override;

    // The scroll in pixels at a time after the first draw; 0 when the text stands still.
    float ScrollOffset(uint32_t elapsedMs) const;
    const TTextBlock* GetBlock(int i) const { return mBlocks[i]; }
    int GetHalfHeight() const { return mHalfHeight; }

    static constexpr int kMaxLineBytes = 1023;

private:
    TTextBlock* mBlocks[3] = {nullptr, nullptr, nullptr};
    uint32_t mStartTime = 0;
    int mHalfHeight = 0;
    int mColumnGap = 0;
    int mTimeMs = 0;
    int mIntroPauseMs = 0;
    int mColumnWidth = 0;
    TString mFont;
    int mFontSize = 16;
    TVec4 mFontColor;
    std::string mHeaderColor;
    TString mFile;
};
