// The image asset: a picture loaded from a .png or .jpg file (or a blank render-target surface),
// shared through the asset manager by name and load options, drawn under DrawParams, and released
// and restored with the display device.
#pragma once
#include "engine/core/asset.h"
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/graphics/draw_params.h"
#include "engine/graphics/texture_data.h"
#include <cstdint>
#include <memory>

// Flags of TTexture::Get.
constexpr int kTextureGetMipmap = 1;
constexpr int kTextureGetAlpha = 2;
constexpr int kTextureGetNoAlpha = 4;

class TTexture : public TAsset {
public:
    static void ClassId();
    const char* GetClassName() const override;
    bool IsKindOf(TAssetClassId id) const override;
    ~TTexture() override;
    void ReleaseDeviceData() override;
    void Restore() override;  // rebuilds the surface and reloads it from its file

    virtual void Draw(const DrawParams& params);
    virtual void DrawAt(float x, float y, float alpha, float scale, float rotation, uint32_t flags);
    // Copies `source` (null: the whole image) to (x, y) of `target`, or of the screen when null.
    virtual void CopyTo(int x, int y, const TRect* source, TTexture* target);
    virtual int GetWidth() const;  // image pixels
    virtual int GetHeight() const;

    static std::shared_ptr<TTexture> Get(const TString& name, int flags = 0);
    static std::shared_ptr<TTexture> GetSimple(const TString& name);
    static std::shared_ptr<TTexture> GetWithAlphaMask(const TString& name, const TString& alphaName, int flags = 0);
    static std::shared_ptr<TTexture> Create(int width, int height, bool alpha);

    void Clear();
    bool Lock(uint32_t** pixels, int* pitch);
    void Unlock();
    bool IsSimple() const;
    bool HasAlpha() const;
    TString GetFileName() const;
    TPoint GetPaddedSize() const;
    TTextureData* GetData() const { return mData.get(); }

protected:
    TTexture();

private:
    static std::shared_ptr<TTexture> Load(const TString& key, const TString& name, const TString& alphaName,
                                          uint8_t setBits, uint8_t clearBits);
    TString RenderTargetKey() const;

    std::unique_ptr<TTextureData> mData;
};
