// Image windows.
#include "engine/ui/image.h"

#include "engine/graphics/draw_params.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_style.h"

#include <cmath>

// Loads a texture from the style, sizes the window to it and draws it with the same scale, mirror
// bits and rotation. An image starts out as covering what lies behind it, and Init clears that
// flag when the style asks for alpha. SetTexture and SetRotated recompute the size, while
// SetMirror only asks for a redraw.
TImage::TImage() { SetFlags(GetFlags() | kWindowCovers); }

TWindow* TImage::Create() { return new TImage(); }

void TImage::Init(TWindowStyle* style) {
    const TString image = style->GetString("image", "");
    const TString mask = style->GetString("mask", "");
    const float scale = static_cast<float>(style->GetNumber("scale", 1.0));
    const bool alpha = style->GetBool("alpha", false);
    const bool mipmap = style->GetBool("mipmap", false);
    int mirror = 0;
    if (style->GetBool("hflip", false))
        mirror |= 1;
    if (style->GetBool("vflip", false))
        mirror |= 2;
    mMirror = mirror;
    mRotated = style->GetBool("rotate", false);
    if (alpha)
        SetFlags(GetFlags() & ~kWindowCovers);
    const int flags = (alpha ? kTextureGetAlpha : 0) | (mipmap ? kTextureGetMipmap : 0);
    std::shared_ptr<TTexture> texture;
    // A mask needs an image to go with it; given alone, it is ignored and the texture stays null.
    if (!image.IsEmpty() && !mask.IsEmpty())
        texture = TTexture::GetWithAlphaMask(image, mask, flags);
    else if (!image.IsEmpty())
        texture = TTexture::Get(image, flags);
    SetTexture(texture, scale);
    TWindow::Init(style);
}

void TImage::SizeToTexture() {
    if (!mTexture)
        return;
    // Adding 0.5 before the cut rounds to the nearest pixel: 101 at scale 0.5 gives 50.5, then 51.
    const int width = static_cast<int>(static_cast<float>(mTexture->GetWidth()) * mScale + 0.5f);
    const int height = static_cast<int>(static_cast<float>(mTexture->GetHeight()) * mScale + 0.5f);
    if (mRotated)
        SetSize(height, width);
    else
        SetSize(width, height);
}

void TImage::SetTexture(const std::shared_ptr<TTexture>& texture, float scale) {
    mTexture = texture;
    mScale = scale;
    SizeToTexture();
    RequestRedraw();
}

void TImage::SetMirror(int bits) {
    mMirror = bits;
    RequestRedraw();
}

void TImage::SetRotated(bool rotated) {
    if (rotated == mRotated)
        return;
    mRotated = rotated;
    SizeToTexture();
    RequestRedraw();
}

void TImage::Draw() {
    if (!mTexture)
        return;
    TDraw2dScope scope;
    if (!scope.IsOpen())
        return;
    DrawParams params(TVec2(0, 0), mAlpha, mScale, static_cast<uint32_t>(mMirror) | kDrawCentre);
    params.mCentre = TVec2(0, 0);
    // Turning about the bottom left corner brings the picture into the swapped box that
    // SizeToTexture set: 100 by 40 fills 40 by 100.
    if (mRotated) {
        params.mCentre = TVec2(0, static_cast<float>(mTexture->GetHeight()));
        params.mTransform.Rotate(static_cast<float>(M_PI / 2));
    }
    mTexture->Draw(params);
}
