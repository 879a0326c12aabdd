// The image asset: cache keys, drawing as a textured quad, copying, and render-target textures.
#include "engine/graphics/texture.h"
#include "engine/core/asset_manager.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/vertex_array.h"
#include <cinttypes>

namespace {

// Hands out shared image assets and draws or copies them, leaving the pixels to the TTextureData
// each one owns. The named getters build a cache key and option bits and go through Load, which
// returns the texture registered under that key or loads a new one. Create makes a blank surface
// instead, keyed by the object's address. Draw works only while the facade is in 2D, CopyTo only
// while it is not drawing. Get and GetSimple turn backslashes into slashes in the key, so both
// spellings of a path share one entry.
TString SlashName(const TString& name) {
    TString out(name);
    out.Replace("\\", "/", kStrAll);
    return out;
}

}  // namespace

// Only the address of this function matters: IsKindOf compares it as the identity of the type, so
// the body stays empty.
void TTexture::ClassId() {}

const char* TTexture::GetClassName() const { return "TTexture"; }

bool TTexture::IsKindOf(TAssetClassId id) const { return id == &TTexture::ClassId || TAsset::IsKindOf(id); }

TTexture::TTexture() {
    TRenderer* renderer = TRenderer::Get();
    mData = renderer ? renderer->CreateTextureData() : std::make_unique<TDxTextureData>();
}

TTexture::~TTexture() {
    // A created surface has no name and is registered under its own address. Its entry goes with
    // it, because a later texture may be allocated at the same address and would build the same
    // key.
    if (mData && mData->mName.IsEmpty())
        if (TAssetManager* manager = TAssetManager::Get())
            manager->Remove(RenderTargetKey());
}

TString TTexture::RenderTargetKey() const {
    // An object at address 0x1f40 gives "1f40:tex:r".
    return TString::Format("%" PRIxPTR ":tex:r", reinterpret_cast<uintptr_t>(this));
}

void TTexture::ReleaseDeviceData() {
    if (mData)
        mData->ReleaseSurface();
}

void TTexture::Restore() {
    if (mData)
        mData->Restore();
}

std::shared_ptr<TTexture> TTexture::Load(const TString& key, const TString& name, const TString& alphaName,
                                         uint8_t setBits, uint8_t clearBits) {
    TAssetManager* manager = TAssetManager::Get();
    // A texture found here is returned as it is; the name and option bits of this call are not
    // applied to it.
    if (manager)
        if (std::shared_ptr<TTexture> found = AssetCast<TTexture>(manager->Find(key)))
            return found;
    std::shared_ptr<TTexture> texture(new TTexture());
    if (manager)
        manager->Register(key, texture);
    // The options must be in place before the load, which reads them to settle alpha, surface
    // shape and the size limit. A bit in both masks ends up cleared.
    texture->mData->mOptions = uint8_t((texture->mData->mOptions | setBits) & ~clearBits);
    if (!texture->mData->Load(name, alphaName))
        return nullptr;
    return texture;
}

std::shared_ptr<TTexture> TTexture::Get(const TString& name, int flags) {
    TString key = SlashName(name);
    // "ui\door" with the alpha and mipmap flags becomes "ui/door:a:m:tex". The load itself still
    // gets the name as it was passed.
    if (flags & kTextureGetAlpha)
        key += ":a";
    if (flags & kTextureGetMipmap)
        key += ":m";
    key += ":tex";
    uint8_t set = 0, clear = 0;
    // The alpha flag wins over the no-alpha flag; with neither, a .png's header decides.
    if (flags & kTextureGetAlpha)
        set |= kTextureAlpha;
    else if (flags & kTextureGetNoAlpha)
        clear |= kTextureAlpha;
    else
        set |= kTextureAlphaFromFile;
    if (flags & kTextureGetMipmap)
        set |= kTextureMipmap;
    return Load(key, name, TString(), set, clear);
}

std::shared_ptr<TTexture> TTexture::GetSimple(const TString& name) {
    // The ":s" keeps these apart from the textures of Get, since Draw refuses a simple one.
    return Load(SlashName(name) + ":s:tex", name, TString(), kTextureSimple | kTextureAlphaFromFile, 0);
}

std::shared_ptr<TTexture> TTexture::GetWithAlphaMask(const TString& name, const TString& alphaName, int flags) {
    TString key = name + ":" + alphaName;
    if (flags & kTextureGetMipmap)
        key += ":m";
    key += ":tex";
    // Alpha is set outright, not left to the file, because the mask supplies the channel.
    uint8_t set = kTextureAlpha;
    if (flags & kTextureGetMipmap)
        set |= kTextureMipmap;
    return Load(key, name, alphaName, set, 0);
}

std::shared_ptr<TTexture> TTexture::Create(int width, int height, bool alpha) {
    // Refused before the casts below, where -1 would turn into a huge unsigned size.
    if (width <= 0 || height <= 0)
        return nullptr;
    std::shared_ptr<TTexture> texture(new TTexture());
    if (TAssetManager* manager = TAssetManager::Get())
        manager->Register(texture->RenderTargetKey(), texture);
    texture->mData->SetOption(kTextureAlpha, alpha);
    if (!texture->mData->CreateSurface(unsigned(width), unsigned(height), true))
        return nullptr;
    return texture;
}

int TTexture::GetWidth() const { return mData ? int(mData->mImageWidth) : 0; }

int TTexture::GetHeight() const { return mData ? int(mData->mImageHeight) : 0; }

bool TTexture::IsSimple() const { return mData && mData->HasOption(kTextureSimple); }

bool TTexture::HasAlpha() const { return mData && mData->HasOption(kTextureAlpha); }

TString TTexture::GetFileName() const {
    if (!mData)
        return TString();
    return mData->mName + "." + mData->mAlphaName;
}

TPoint TTexture::GetPaddedSize() const {
    if (!mData)
        return TPoint();
    const int w = int(mData->mImageWidth) + 2 * mData->mOffsetX;
    const int h = int(mData->mImageHeight) + 2 * mData->mOffsetY;
    // Rounds odd sizes up to even. A 101 x 180 picture has offsets 77 and 38, giving 255 x 256,
    // which becomes 256 x 256.
    return TPoint((w + 1) & ~1, (h + 1) & ~1);
}

void TTexture::Clear() {
    if (mData)
        mData->Clear();
}

bool TTexture::Lock(uint32_t** pixels, int* pitch) { return mData && mData->Lock(pixels, pitch); }

void TTexture::Unlock() {
    if (mData)
        mData->Unlock();
}

void TTexture::Draw(const DrawParams& p) {
    TRenderFacade* facade = TRenderFacade::Get();
    // Without pixels (a lost device, a failed restore) nothing is drawn rather than a blank quad.
    if (!mData || !mData->HasSurface() || !facade->IsIn2d() || IsSimple())
        return;
    TRect source(0, 0, int(mData->mImageWidth), int(mData->mImageHeight));
    if (p.mFlags & kDrawSourceRect)
        source = p.mSource;
    const float w = float(source.right - source.left), h = float(source.bottom - source.top);
    // Corners are relative to the transform's origin, clockwise from the top left. By default the
    // middle of the source lies there, so 100 x 50 spans -50..50 and -25..25; with kDrawCentre the
    // point mCentre does.
    const TVec2 o = (p.mFlags & kDrawCentre) ? -p.mCentre : TVec2(-w / 2, -h / 2);
    TVec2 corners[4] = {o, TVec2(w, 0) + o, TVec2(w, h) + o, TVec2(0, h) + o};
    // Mirroring swaps corner positions while the texture corners stay, so the picture flips inside
    // the same rectangle, even around an off-middle centre.
    if (p.mFlags & kDrawMirrorY) {
        std::swap(corners[0].y, corners[2].y);
        std::swap(corners[1].y, corners[3].y);
    }
    if (p.mFlags & kDrawMirrorX) {
        std::swap(corners[0].x, corners[1].x);
        std::swap(corners[2].x, corners[3].x);
    }
    // Texture coordinates are fractions of the surface, not of the image: a 100 x 180 picture on a
    // 128 x 256 surface ends at 0.78125 and 0.703125. The 1 avoids dividing by zero.
    const float sw = float(mData->mSurfaceWidth ? mData->mSurfaceWidth : 1);
    const float sh = float(mData->mSurfaceHeight ? mData->mSurfaceHeight : 1);
    const TVec2 textureCorners[2] = {TVec2(source.left / sw, source.top / sh),
                                     TVec2(source.right / sw, source.bottom / sh)};
    TLitVertex vertices[4];
    BuildQuad(TVec2(0, 0), vertices, corners, textureCorners, p.mTransform, p.mAlpha, p.mColor);
    facade->SetTexture(std::static_pointer_cast<TTexture>(shared_from_this()));
    if (p.mBlendMode != kBlendKeep)
        facade->SetBlendMode(p.mBlendMode);
    facade->DrawVertices(kPrimitiveTriangleFan, TVertexArray::CreateLit(vertices, 4));
}

void TTexture::DrawAt(float x, float y, float alpha, float scale, float rotation, uint32_t flags) {
    if (!mData || !TRenderFacade::Get()->IsIn2d())
        return;
    DrawParams p(TVec2(x, y), alpha, scale, flags);
    p.mTransform.Rotate(rotation);
    // Goes through the virtual Draw, so a subclass that overrides it changes this call as well.
    Draw(p);
}

void TTexture::CopyTo(int x, int y, const TRect* source, TTexture* target) {
    if (!mData || TRenderFacade::Get()->IsDrawing())
        return;
    if (!source) {
        mData->Blit(x, y, nullptr, target ? target->mData.get() : nullptr);
        return;
    }
    // Works on a copy, leaving the caller's rectangle alone. For an image 100 wide, a source from
    // 20 to 150 is cut to 20 to 100.
    TRect clipped = *source;
    clipped.left = std::max(clipped.left, 0);
    clipped.top = std::max(clipped.top, 0);
    clipped.right = std::min(clipped.right, int(mData->mImageWidth));
    clipped.bottom = std::min(clipped.bottom, int(mData->mImageHeight));
    mData->Blit(x, y, &clipped, target ? target->mData.get() : nullptr);
}
