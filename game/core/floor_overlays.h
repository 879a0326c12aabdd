// The overlay pictures the world draws over the floor and the shop, held by name.
#pragma once
#include <cstddef>
#include <memory>

class TTexture;

enum class FloorOverlay { kBag, kDirt, kAlertLeft, kAlertRight, kCatalogHilite, kVetPlus };
constexpr int kFloorOverlayCount = 6;

class FloorOverlays {
public:
    std::shared_ptr<TTexture>& operator[](FloorOverlay which) { return mPictures[size_t(which)]; }
    const std::shared_ptr<TTexture>& operator[](FloorOverlay which) const { return mPictures[size_t(which)]; }

private:
    std::shared_ptr<TTexture> mPictures[kFloorOverlayCount];
};
