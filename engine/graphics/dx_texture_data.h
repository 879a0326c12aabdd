// Texture pixels on a surface of the display device.
#pragma once
#include "engine/graphics/texture_data.h"
#include "platform/display/surface.h"
#include <memory>
#include <vector>

class TDxTextureData : public TTextureData {
public:
    TDxTextureData() = default;
    ~TDxTextureData() override;

    void ReleaseSurface() override;
    bool Restore() override;
    bool Upload(unsigned bufferWidth, unsigned bufferHeight, const uint8_t* pixels) override;
    bool CreateSurface(unsigned width, unsigned height, bool clear) override;
    void Blit(int x, int y, const TRect* source, TTextureData* target) override;
    void Clear() override;
    bool Lock(uint32_t** pixels, int* pitch) override;
    void Unlock() override;
    bool LockBgraRows(uint8_t** rows, size_t* pitch, unsigned* width, unsigned* height) override;
    bool HasSurface() override { return MakePixels(); }

    // Converts the image area of the surface into B, G, R, A rows of bufferWidth pixels.
    bool CopyToBuffer(unsigned bufferWidth, unsigned bufferHeight, uint8_t* pixels);

    // Decodes deferred pixels first.
    const std::shared_ptr<tw::platform::Surface>& GetSurface() {
        MakePixels();
        return mSurface;
    }

    // The display changed: the alpha format chosen for the old one no longer applies.
    static void ForgetAlphaFormat();

private:
    // The surface, decoding deferred pixels first: false when there is none.
    bool MakePixels() {
        NoteUse();
        return (mDeferred && DecodeDeferred()) || mSurface != nullptr;
    }
    bool CreateExplicitSurface(unsigned width, unsigned height);
    bool CreateLibrarySurface(unsigned width, unsigned height);
    bool WriteConverted(unsigned bufferWidth, const uint8_t* pixels);

    std::shared_ptr<tw::platform::Surface> mSurface;
    int mMipLevel = 0;
    bool mLibraryMade = false;
    std::vector<uint32_t> mLockBuffer;
    bool mLockedDirect = false;
};
