// Which decoded pictures can be given back while unused, and giving them back at the end of a frame.
#include "engine/graphics/texture_data.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Textures are loaded, drawn and released on one thread.
uint64_t gFrame = 1;
size_t gAllowance = size_t(24) << 20;
unsigned gIdleFrames = 50;
size_t gReloadableBytes = 0;

std::unordered_set<TTextureData*>& Reloadable() {
    static std::unordered_set<TTextureData*> textures;
    return textures;
}

size_t PixelBytes(const TTextureData& data) { return size_t(data.mSurfaceWidth) * data.mSurfaceHeight * 4; }

}  // namespace

TTextureData::~TTextureData() { ForgetReloadable(); }

void TTextureData::NoteUse() { mLastUse = gFrame; }

void TTextureData::NoteWritten() {
    ForgetReloadable();
}

void TTextureData::NoteLoadedFromFile() {
    // A picture only read on the processor's side is not drawn, and its users may keep its rows.
    if (mReloadable || mName.IsEmpty() || HasOption(kTextureSimple) || mDeferred)
        return;
    mReloadable = true;
    mLastUse = gFrame;
    Reloadable().insert(this);
    gReloadableBytes += PixelBytes(*this);
}

void TTextureData::ForgetReloadable() {
    if (!mReloadable)
        return;
    mReloadable = false;
    Reloadable().erase(this);
    gReloadableBytes -= std::min(gReloadableBytes, PixelBytes(*this));
}

void TTextureData::EndFrame() {
    const uint64_t frame = gFrame++;
    if (gReloadableBytes <= gAllowance)
        return;
    std::vector<TTextureData*> idle;
    for (TTextureData* data : Reloadable())
        if (frame - data->mLastUse >= gIdleFrames)
            idle.push_back(data);
    std::sort(idle.begin(), idle.end(), [](const TTextureData* a, const TTextureData* b) {
        return a->mLastUse != b->mLastUse ? a->mLastUse < b->mLastUse : PixelBytes(*a) > PixelBytes(*b);
    });
    for (TTextureData* data : idle) {
        if (gReloadableBytes <= gAllowance)
            break;
        data->ForgetReloadable();
        // The sizes and name stay: the next use decodes the same file into the same surface size.
        data->ReleaseSurface();
        data->mDeferred = true;
    }
}

void TTextureData::SetPixelAllowance(size_t bytes, unsigned idleFrames) {
    gAllowance = bytes;
    gIdleFrames = std::max(idleFrames, 1u);
}

size_t TTextureData::GetReloadableBytes() { return gReloadableBytes; }
