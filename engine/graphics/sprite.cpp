// Sprite trees: drawing order, bounds, alpha hit tests and the live-sprite count.
#include "engine/graphics/sprite.h"
#include "engine/core/global_settings.h"
#include "engine/graphics/packed_color.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include <algorithm>

namespace {

// Builds up placement down a tree of sprites: a node combines its own DrawParams with those it is
// handed and passes the result to its children. InDrawOrder gives painting and hit testing one
// common order and relies on the child list staying sorted by layer. A hit test rejects by bounds
// first, then redraws the pictures near the point into a small shared alpha target and reads one
// pixel back. Parents own children through shared pointers, while the link back up is a raw
// pointer that has to be cleared when the two part.
int gLiveSprites = 0;
// Shared 4 x 4 target the hit tests draw into; lives while any sprite does.
std::shared_ptr<TTexture> gHitTarget;

void PublishCount() { SetGlobalSetting("current_sprite_count", TString::Format("%d", gLiveSprites)); }

}  // namespace

void TSprite::ClassId() {}

const char* TSprite::ClassName() const { return "TSprite"; }

bool TSprite::IsKindOf(TSpriteClassId id) const { return id == &TSprite::ClassId; }

TSprite::TSprite(int layer) : mLayer(layer) {
    ++gLiveSprites;
    PublishCount();
}

TSprite::~TSprite() {
    // Other owners may keep a child alive after this sprite is gone, so the raw link up is
    // cleared. Children held only here die in the clear below and count themselves down: a root
    // with two of them goes from 3 to 1 before its own step to 0.
    for (const std::shared_ptr<TSprite>& child : mChildren)
        child->mParent = nullptr;
    mChildren.clear();
    --gLiveSprites;
    if (gLiveSprites == 0)
        gHitTarget.reset();
    PublishCount();
}

int TSprite::GetLiveCount() { return gLiveSprites; }

std::shared_ptr<TSprite> TSprite::Create(int layer, const std::shared_ptr<TTexture>& texture) {
    std::shared_ptr<TSprite> sprite(new TSprite(layer));
    if (texture)
        sprite->SetImage(texture);
    return sprite;
}

void TSprite::SetImage(const std::shared_ptr<TTexture>& texture) { mTexture = texture; }

void TSprite::AddChild(const std::shared_ptr<TSprite>& child) {
    if (!child || child->mParent == this)
        return;
    // Keep it alive while it moves between lists.
    const std::shared_ptr<TSprite> keep = child;
    if (child->mParent)
        child->mParent->RemoveChild(child);
    mChildren.push_back(child);
    SortChildren();
    child->mParent = this;
}

// Looks at direct children only and returns false for others. The parent link is cleared before
// the erase, since afterwards the iterator no longer refers to this child.
bool TSprite::RemoveChild(const std::shared_ptr<TSprite>& child) {
    const auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return false;
    (*it)->mParent = nullptr;
    mChildren.erase(it);
    return true;
}

// The sort is stable, so children of equal layer keep the order in which they were added.
void TSprite::SortChildren() {
    std::stable_sort(
        mChildren.begin(), mChildren.end(),
        [](const std::shared_ptr<TSprite>& a, const std::shared_ptr<TSprite>& b) { return a->mLayer < b->mLayer; });
}

template <typename Child, typename Own>
void TSprite::InDrawOrder(int depth, const Child& child, const Own& own) {
    // One index runs through both loops: with layers -2, -1, 0, 3 the first takes two children,
    // own() runs, and the second takes the rest. Callers pass depth - 1 down, so 1 reaches the
    // direct children, while a negative depth stays negative and covers the whole tree.
    size_t next = 0;
    if (depth != 0)
        for (; next < mChildren.size() && mChildren[next]->mLayer < 0; ++next)
            child(*mChildren[next]);
    own();
    if (depth != 0)
        for (; next < mChildren.size(); ++next)
            child(*mChildren[next]);
}

void TSprite::Draw(const DrawParams& parent, int depth) {
    if (!mVisible)
        return;
    const DrawParams p = mParams.Combine(parent);
    InDrawOrder(
        depth, [&](TSprite& child) { child.Draw(p, depth - 1); },
        [&] {
            if (mTexture)
                mTexture->Draw(p);
        });
}

TRect TSprite::GetBounds(const DrawParams& parent, int depth) {
    const DrawParams p = mParams.Combine(parent);
    // Starts inside out, so a sprite with no texture and no children to visit returns left greater
    // than right.
    TRect bounds(10000000, 10000000, -10000000, -10000000);
    if (mTexture) {
        float w = float(mTexture->GetWidth()), h = float(mTexture->GetHeight());
        // Drawing uses the source rectangle's size; so do the bounds.
        if (p.mFlags & kDrawSourceRect) {
            w = float(p.mSource.right - p.mSource.left);
            h = float(p.mSource.bottom - p.mSource.top);
        }
        // Without kDrawCentre the picture is centred on its origin: a 5 x 3 texture spans -2.5 to
        // 2.5 and -1.5 to 1.5, which an identity transform cuts to the rectangle (-2, -1, 2, 1).
        const TVec2 o = (p.mFlags & kDrawCentre) ? TVec2(-p.mCentre.x, -p.mCentre.y) : TVec2(-w / 2, -h / 2);
        const TVec2 corners[4] = {o, TVec2(w + o.x, o.y), TVec2(w + o.x, h + o.y), TVec2(o.x, h + o.y)};
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (int i = 0; i < 4; ++i) {
            const TVec2 s = TMat3::TransformPoint(corners[i], p.mTransform);
            if (i == 0 || s.x < minX)
                minX = s.x;
            if (i == 0 || s.y < minY)
                minY = s.y;
            if (i == 0 || s.x > maxX)
                maxX = s.x;
            if (i == 0 || s.y > maxY)
                maxY = s.y;
        }
        bounds = TRect(int(minX), int(minY), int(maxX), int(maxY));
    }
    if (depth != 0)
        for (const std::shared_ptr<TSprite>& child : mChildren)
            bounds.Union(TRect(bounds), child->GetBounds(p, depth - 1));
    return bounds;
}

void TSprite::DrawNearHitPixel(const DrawParams& parent, int depth) {
    if (!mVisible)
        return;
    // p goes to the children only. GetBounds and Draw combine mParams with what they are given, so
    // handing them p would apply this sprite's placement twice.
    const DrawParams p = mParams.Combine(parent);
    InDrawOrder(
        depth, [&](TSprite& child) { child.DrawNearHitPixel(p, depth - 1); },
        [&] {
            if (!mTexture)
                return;
            // Bounds are whole pixels cut toward zero; a pixel's margin keeps every picture whose
            // edge or filtering could touch the tested pixel.
            const TRect b = GetBounds(parent, 0);
            if (b.left - 2 <= 1 && 1 < b.right + 2 && b.top - 2 <= 1 && 1 < b.bottom + 2)
                Draw(parent, 0);
        });
}

bool TSprite::HitTest(const TVec2& point, const DrawParams& parent, int threshold, int depth) {
    if (!mTexture || !mVisible)
        return false;
    const TRect b = GetBounds(parent, depth);
    if (threshold < 0)
        return b.left <= point.x && point.x < b.right && b.top <= point.y && point.y < b.bottom;
    // The bounds cut a picture's edges to whole pixels; a pixel it half covers past them is
    // still drawn, so the drawing below decides there.
    if (!(b.left - 1 <= point.x && point.x < b.right + 1 && b.top - 1 <= point.y && point.y < b.bottom + 1))
        return false;

    if (!gHitTarget)
        gHitTarget = TTexture::Create(4, 4, true);
    if (!gHitTarget)
        return false;
    TRenderFacade* facade = TRenderFacade::Get();
    // A texel's alpha alone reaches the mask, added up where pictures overlap; sprite alpha and
    // tint do not count.
    if (!facade->BeginRenderTarget(gHitTarget, TRenderTargetMode::kAlphaMask))
        return false;
    facade->FillRect(TRect(1, 1, 2, 2), TVec4(0, 0, 0, 0));
    if (facade->Begin2d()) {
        // Screen point (x, y) lands on target pixel (1, 1).
        DrawParams shifted(parent);
        // For the point (50, 30) the translation drops by 49 and 29. Changing the parent's
        // placement carries the whole tree along.
        shifted.mTransform.m[2][0] -= point.x - 1;
        shifted.mTransform.m[2][1] -= point.y - 1;
        DrawNearHitPixel(shifted, depth);
        facade->End2d();
    }
    facade->EndRenderTarget();

    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!gHitTarget->Lock(&pixels, &pitch))
        return false;
    // The pitch counts pixels, not bytes: with a pitch of 4 this is element 5, row 1, column 1.
    const int alpha = TPackedColor(pixels[size_t(pitch) + 1]).GetAlpha();
    gHitTarget->Unlock();
    return alpha >= threshold;
}
