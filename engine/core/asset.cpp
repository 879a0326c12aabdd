// The shared resource base: class identity and the device-data hooks a lost display calls.
#include "engine/core/asset.h"

// Only its address matters: distinct functions have distinct addresses.
void TAsset::ClassId() {}

const char* TAsset::GetClassName() const { return "TAsset"; }

bool TAsset::IsKindOf(TAssetClassId id) const { return id == &TAsset::ClassId; }

TAsset::~TAsset() = default;

void TAsset::ReleaseDeviceData() {}

void TAsset::Restore() {}
