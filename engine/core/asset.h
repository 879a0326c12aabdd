// Base of every loadable shared resource (textures, animations, sounds, scripts, meshes).
// Assets are always owned through shared pointers; the asset manager only watches them.
#pragma once
#include <memory>

// A class id is the address of the class's own static ClassId function: unique without a
// registry.
using TAssetClassId = void (*)();

class TAsset : public std::enable_shared_from_this<TAsset> {
public:
    static void ClassId();

    virtual const char* GetClassName() const;
    // True for this class's id and, through the base classes, for theirs.
    virtual bool IsKindOf(TAssetClassId id) const;
    virtual ~TAsset();
    // Frees display-device resources before the device goes away.
    virtual void ReleaseDeviceData();
    // Rebuilds them once the device is back.
    virtual void Restore();
};

// The same asset as a T (sharing ownership), or empty when it is null or no T. T needs only
// be complete where this is used, so this layer never includes the classes above it.
template <class T>
std::shared_ptr<T> AssetCast(const std::shared_ptr<TAsset>& asset) {
    if (!asset || !asset->IsKindOf(&T::ClassId))
        return std::shared_ptr<T>();
    return std::static_pointer_cast<T>(asset);
}
