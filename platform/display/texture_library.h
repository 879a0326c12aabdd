// Texture helpers of the render device: create a texture surface fitted to the device's limits
// and load 32-bit pixels into it, with mip levels made by filtering.
#pragma once
#include "platform/display/display_result.h"
#include "platform/display/geometry.h"
#include "platform/display/pixel_format.h"
#include <cstdint>
#include <memory>

namespace tw::platform {

class RenderDevice;
class Surface;

DisplayResult TextureLibraryInitialize();
DisplayResult TextureLibraryShutdown();

// Width and height are raised to powers of two within the device's limits (square when the device
// asks for it); mipLevels 0 means a full chain, 1 none. The format is replaced by the nearest one
// the device supports. All four in/out values report what was made.
DisplayResult CreateTexture(RenderDevice& device, int* width, int* height, int* mipLevels, PixelFormat* format,
                            std::shared_ptr<Surface>* out);

enum class LoadFilter { Point, Linear };

// Loads pixels of dstRect's size (sourceFormat, `pitch` bytes per row; 0 = width x bytes per
// pixel) into mip level `level` of `texture` at dstRect (nullptr: the whole level). level -1 loads
// level 0 and rebuilds every lower level from it: box-filtered with Linear, every other texel with
// Point. Parts of dstRect outside the level are cut off.
DisplayResult LoadTextureFromMemory(Surface& texture, int level, const void* pixels, PixelFormat sourceFormat,
                                    int pitch, const Rect* dstRect, LoadFilter filter);

}  // namespace tw::platform
