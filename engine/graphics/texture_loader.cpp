// Loading a texture's pixels from its file (and an optional alpha mask) into its surface.
#include "engine/core/file.h"
#include "engine/core/path_map.h"
#include "engine/graphics/image_file_decode.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture_data.h"
#include "engine/graphics/image_decoder.h"

#include <algorithm>

namespace {

constexpr unsigned kLargestSurface = 1024;

bool Contains(const TString& text, const char* what) { return text.Find(what) >= 0; }

// Owns one decoded buffer.
struct DecodedImage {
    uint8_t* pixels = nullptr;
    unsigned width = 0, height = 0, side = 0;
    bool hasAlpha = false;
    ~DecodedImage() { FreeDecodedImage(pixels); }

    // The size from the header (and a .png's alpha): a picture too large is refused before its
    // pixels are decoded.
    bool ReadSize(const TString& path) {
        if (Contains(path, ".png"))
            return ReadImageSize(path.CStr(), true, &width, &height, &hasAlpha);
        if (Contains(path, ".jpg"))
            return ReadImageSize(path.CStr(), false, &width, &height);
        return false;
    }
    bool Decode(const TString& path) {
        if (Contains(path, ".png"))
            return DecodePng(path.CStr(), &pixels, &width, &height, &side, &hasAlpha);
        if (Contains(path, ".jpg"))
            return DecodeJpeg(path.CStr(), &pixels, &width, &height, &side);
        return false;
    }
};

// Loads are made on one thread; a count, since scopes may nest.
int gDeferredScopes = 0;

}  // namespace

TDeferredTextureDecoding::TDeferredTextureDecoding() { ++gDeferredScopes; }
TDeferredTextureDecoding::~TDeferredTextureDecoding() { --gDeferredScopes; }
bool TDeferredTextureDecoding::IsActive() { return gDeferredScopes > 0; }

bool TTextureData::DecodeDeferred() {
    if (!mDeferred)
        return false;
    mDeferred = false;
    mDecodeNow = true;
    const TString name = mName, alphaName = mAlphaName;
    const bool loaded = Load(name, alphaName);
    mDecodeNow = false;
    return loaded;
}

bool TTextureData::Load(const TString& name, const TString& alphaName) {
    const int question = name.FindChar('?', kStrBackward);
    TString path = name, options;
    if (question >= 0) {
        path = name.Substr(0, question);
        options = name.Substr(question + 1);
        if (Contains(options, "slow"))
            mOptions |= kTextureSimple | kTextureSlow;
        if (Contains(options, "simple"))
            mOptions |= kTextureSimple;
        if (Contains(options, "alpha"))
            mOptions = uint8_t((mOptions | kTextureAlpha) & ~kTextureAlphaFromFile);
        if (Contains(options, "mipmap"))
            mOptions |= kTextureMipmap;
    }
    return LoadOnce(path, question >= 0 ? TString("?") + options : TString(), alphaName);
}

bool TTextureData::LoadOnce(const TString& path, const TString& options, const TString& alphaName) {
    if (!FileExists(path)) {
        if (Contains(path, ".png") || Contains(path, ".jpg"))
            return false;
        return LoadOnce(path + ".png", options, alphaName) || LoadOnce(path + ".jpg", options, alphaName);
    }

    // The surface limit of 1024 applies before the decoders' own, larger one.
    DecodedImage image;
    if (!image.ReadSize(path))
        return false;
    const unsigned headerSide = tw_power_of_two_above(std::max(image.width, image.height));
    const bool square = !HasOption(kTextureSimple) && TRenderFacade::Get()->RequiresSquareTextures();
    // As narrow as the picture allows where the device takes any shape: a 100 x 180 figure frame
    // takes 128 x 256, not 256 x 256. The picture stays in the top-left corner, so texture
    // coordinates scale with the surface and every texel drawn is where it was. A picture exactly a
    // power of two wide (a 512 x 600 floor half) fills its surface's width, so filtering past its
    // right edge meets its own edge, as a square power-of-two picture's does, not transparent
    // padding: an opaque floor at the screen's right edge no longer shows a see-through seam.
    const unsigned surfaceWidth = square ? headerSide : tw_power_of_two_above(image.width);
    const unsigned surfaceHeight = square ? headerSide : tw_power_of_two_above(image.height);
    if ((headerSide > kLargestSurface || surfaceHeight > kLargestSurface) && !HasOption(kTextureSlow))
        return false;
    // A mask name still to be completed with its extension is settled by the load below first.
    const TRenderer* renderer = TRenderer::Get();
    if (TDeferredTextureDecoding::IsActive() && !mDecodeNow && (alphaName.IsEmpty() || FileExists(alphaName)) &&
        renderer && renderer->GetDevice() && renderer->GetDisplayDevice()) {
        if (HasOption(kTextureAlphaFromFile) && Contains(path, ".png"))
            SetOption(kTextureAlpha, image.hasAlpha);
        // The sizes the surface will have, which texture coordinates are taken from before it exists.
        mSurfaceWidth = surfaceWidth;
        mSurfaceHeight = surfaceHeight;
        mOffsetX = int(headerSide - image.width) / 2;
        mOffsetY = int(surfaceHeight - image.height) / 2;
        mImageWidth = image.width;
        mImageHeight = image.height;
        if (!alphaName.IsEmpty())
            mAlphaName = alphaName;
        mName = path + options;
        mDeferred = true;
        return true;
    }
    if (alphaName.IsEmpty() && Contains(path, ".png"))
        return LoadPng(path, options, image.width, image.height, image.hasAlpha, surfaceWidth, surfaceHeight);
    if (!image.Decode(path))
        return false;
    if (HasOption(kTextureAlphaFromFile) && Contains(path, ".png"))
        SetOption(kTextureAlpha, image.hasAlpha);

    if (!alphaName.IsEmpty()) {
        if (!FileExists(alphaName)) {
            if (Contains(alphaName, ".png") || Contains(alphaName, ".jpg"))
                return false;
            return LoadOnce(path, options, alphaName + ".jpg") || LoadOnce(path, options, alphaName + ".png");
        }
        if (Contains(alphaName, ".png") || Contains(alphaName, ".jpg")) {
            // A mask of another size is not used: it is not decoded either.
            DecodedImage mask;
            if (!mask.ReadSize(alphaName))
                return false;
            if (tw_power_of_two_above(std::max(mask.width, mask.height)) == image.side && !mask.Decode(alphaName))
                return false;
            if (mask.side == image.side) {
                const size_t count = size_t(image.side) * image.side;
                for (size_t i = 0; i < count; ++i)
                    image.pixels[i * 4 + 3] = mask.pixels[i * 4 + 2];
            }
        }
    }

    const unsigned side = image.side;
    if (!CreateSurface(surfaceWidth, surfaceHeight, false))
        return false;
    mOffsetX = int(side - image.width) / 2;
    mOffsetY = int(surfaceHeight - image.height) / 2;
    mImageWidth = image.width;
    mImageHeight = image.height;
    // Without a device the upload waits for the restore, which loads the file again.
    Upload(side, side, image.pixels);
    if (!alphaName.IsEmpty())
        mAlphaName = alphaName;
    mName = path + options;
    NoteLoadedFromFile();
    return true;
}

bool TTextureData::LoadPng(const TString& path, const TString& options, unsigned width, unsigned height, bool hasAlpha,
                           unsigned surfaceWidth, unsigned surfaceHeight) {
    // A file that turns out damaged leaves the texture as it was, without a surface.
    const uint8_t oldOptions = mOptions;
    const unsigned oldSizes[] = {mImageWidth, mImageHeight, mSurfaceWidth, mSurfaceHeight};
    if (HasOption(kTextureAlphaFromFile))
        SetOption(kTextureAlpha, hasAlpha);
    const unsigned side = tw_power_of_two_above(std::max(width, height));
    // The surface is made first so that the rows can be decoded straight into it: no second copy
    // of the picture, and its padding stays as the new surface has it (transparent black).
    if (!CreateSurface(surfaceWidth, surfaceHeight, false))
        return false;
    uint8_t* rows = nullptr;
    size_t pitch = 0;
    unsigned rowsWidth = 0, rowsHeight = 0, decodedWidth = 0, decodedHeight = 0;
    bool decoded = false;
    if (LockBgraRows(&rows, &pitch, &rowsWidth, &rowsHeight) && (rowsWidth < width || rowsHeight < height)) {
        Unlock();  // a surface cut down by the device's limits takes the converting upload
        rows = nullptr;
    }
    if (rows) {
        decoded = DecodePngInto(path.CStr(), rows, pitch, rowsWidth, rowsHeight, &decodedWidth, &decodedHeight);
        Unlock();
    } else {
        // Without a device the upload waits for the restore, which loads the file again.
        DecodedImage image;
        decoded = image.Decode(path);
        decodedWidth = image.width;
        decodedHeight = image.height;
        if (decoded && decodedWidth == width && decodedHeight == height)
            Upload(image.side, image.side, image.pixels);
    }
    if (!decoded || decodedWidth != width || decodedHeight != height) {
        ReleaseSurface();
        mOptions = oldOptions;
        mImageWidth = oldSizes[0];
        mImageHeight = oldSizes[1];
        mSurfaceWidth = oldSizes[2];
        mSurfaceHeight = oldSizes[3];
        return false;
    }
    mOffsetX = int(side - width) / 2;
    mOffsetY = int(surfaceHeight - height) / 2;
    mImageWidth = width;
    mImageHeight = height;
    mName = path + options;
    NoteLoadedFromFile();
    return true;
}
