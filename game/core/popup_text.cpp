// Rising popup texts and text placement in the frame.
#include "game/core/popup_text.h"
#include "engine/core/application.h"
#include "engine/core/string_table.h"
#include "game/core/game_font.h"
#include "game/core/shop_width.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

int AlignOffset(PlaceAlign alignment, int extent) {
    if (alignment == PlaceAlign::kStart)
        return 0;
    if (alignment == PlaceAlign::kCentre)
        return -extent / 2;
    return -extent;
}

void CentreRect(PopupText& popup) {
    const int left = int(popup.mPosition.x) - popup.mWidth / 2;
    const int top = int(popup.mPosition.y) - popup.mHeight / 2;
    popup.mRect = TRect(left, top, left + popup.mWidth, top + popup.mHeight);
}

}  // namespace

void PlaceTextRect(TTextBlock& block, TRect& rect, int x, int y, const TString& text, PlaceAlign vertical,
                   PlaceAlign horizontal) {
    block.SetText(text);
    block.Measure(&rect, 1.0f);
    const int dx = AlignOffset(horizontal, rect.Width());
    const int dy = AlignOffset(vertical, rect.Height());
    rect = TRect(x + dx, y + dy, kFrameWidth, kFrameHeight);
}

void PopupTextList::Add(const TString& text, int boxWidth, int fontSize, const TVec4& colour, const TVec2& position,
                        const TVec2& velocity, float duration) {
    PopupText popup;
    popup.mBlock.reset(TTextBlock::Create(text, boxWidth, 800, 0, kGameFont, fontSize, colour));
    popup.mPosition = position;
    popup.mVelocity = velocity;
    popup.mTimer = popup.mDuration = duration;
    TRect measured;
    popup.mBlock->Measure(&measured, 1.0f);
    popup.mWidth = measured.Width();
    popup.mHeight = measured.Height();
    // Kept on the 1024-pixel shop.
    const float half = float(popup.mWidth / 2);
    if (popup.mPosition.x - half < 0.0f)
        popup.mPosition.x -= popup.mPosition.x - half;
    if (popup.mPosition.x + half > kShopWidth)
        popup.mPosition.x -= popup.mPosition.x + half - kShopWidth;
    CentreRect(popup);
    mPopups.push_back(std::move(popup));
}

void PopupTextList::Update() {
    for (size_t i = 0; i < mPopups.size();) {
        PopupText& popup = mPopups[i];
        if (popup.mVelocity.x != 0.0f || popup.mVelocity.y != 0.0f) {
            popup.mPosition = popup.mPosition + popup.mVelocity;
            CentreRect(popup);
        }
        popup.mTimer -= 1.0f;
        if (popup.mTimer < 0.0f) {
            mPopups.erase(mPopups.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
}

TRect PopupTextList::ScreenRect(const PopupText& popup, int viewX, int viewY, const CoveredBottom& covered) {
    // A sale at the view's edge or under the HUD would rise off the screen or over the HUD's
    // labels: the text stops at the edge instead.
    const int left = std::clamp(popup.mRect.left + viewX, 0, std::max(0, kFrameWidth - popup.mWidth));
    int top = popup.mRect.top + viewY;
    if (covered)
        top = std::max(top, int(std::ceil(covered(float(left), float(left + popup.mWidth)))));
    top = std::clamp(top, 0, std::max(0, kFrameHeight - popup.mHeight));
    return TRect(left, top, left + popup.mWidth, top + popup.mHeight);
}

void PopupTextList::Draw(int viewX, int viewY, const CoveredBottom& covered) const {
    for (const PopupText& popup : mPopups) {
        const TRect at = ScreenRect(popup, viewX, viewY, covered);
        // The block lays its text out from the corner to the frame's right and bottom edges.
        popup.mBlock->Draw(TRect(at.left, at.top, kFrameWidth, kFrameHeight), 1.0f, 0.0f, 1.0f);
    }
}

TString LabelText(const TString& label, const TString& a1, const TString& a2) {
    TApplication* application = TApplication::Get();
    TStringTable* strings = application ? application->GetStringTable() : nullptr;
    if (!strings)
        return label;
    return strings->GetString(label, a1, a2);
}
