// Frame animations: finding and reading the description, loading the sheet, drawing a frame.
#include "engine/graphics/animated_texture.h"
#include "engine/core/asset_manager.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include <algorithm>
#include <cstdint>

// The address of this empty function is the class's id: IsKindOf compares against it, so the body
// has nothing to do.
void TAnimatedTexture::ClassId() {}

const char* TAnimatedTexture::GetClassName() const { return "TAnimatedTexture"; }

bool TAnimatedTexture::IsKindOf(TAssetClassId id) const {
    return id == &TAnimatedTexture::ClassId || TTexture::IsKindOf(id);
}

TAnimatedTexture::~TAnimatedTexture() = default;

// The asset key joins all three names, so one description used with two different images gives two
// separate animations; Get("walk") alone uses the key "walk::". A found object is returned as it
// is, so its holders share one current frame, and a SetFrame by one of them shows in the others.
// Without an asset manager a call builds a new object.
std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Get(const TString& name, const TString& imageName,
                                                        const TString& maskName) {
    const TString key = name + ":" + imageName + ":" + maskName;
    TAssetManager* manager = TAssetManager::Get();
    if (manager)
        if (std::shared_ptr<TAnimatedTexture> found = AssetCast<TAnimatedTexture>(manager->Find(key)))
            return found;
    std::shared_ptr<TAnimatedTexture> anim(new TAnimatedTexture());
    anim->mRequestedName = name;
    if (manager)
        manager->Register(key, anim);
    if (!anim->Load(imageName, maskName))
        return nullptr;
    return anim;
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Cast(const std::shared_ptr<TTexture>& texture) {
    return AssetCast<TAnimatedTexture>(texture);
}

// The name is tried as given, then with ".xml", then with ".anm", and the first existing file
// wins. The description is read into a local record that becomes mAnim on the last step, after the
// sheet is loaded and the frames are checked, so the other methods don't see a half-read record.
bool TAnimatedTexture::Load(const TString& imageName, const TString& maskName) {
    TString path = mRequestedName;
    if (!FileExists(path)) {
        path = mRequestedName + ".xml";
        if (!FileExists(path)) {
            path = mRequestedName + ".anm";
            if (!FileExists(path))
                return false;
        }
    }
    auto record = std::make_unique<TAnimationRecord>();
    // The form is chosen by the path alone, ignoring case. A file that exists under the plain name
    // but has neither ending in its path is refused.
    if (path.Find(".xml", kStrNoCase) >= 0) {
        if (!ReadAnimationXml(path, record.get()))
            return false;
    } else if (path.Find(".anm", kStrNoCase) >= 0) {
        if (!ReadAnimationBinary(path, record.get()))
            return false;
    } else {
        return false;
    }
    record->mAssetName = mRequestedName;
    // This keeps the folder with its separator, so an image name can be appended directly:
    // "art/walk.xml" starts at 12 and stops at 4, giving "art/". Without a separator the count
    // reaches 0 and the folder is empty.
    int cut = path.Length();
    while (cut > 0 && path.CharAt(cut - 1) != '/' && path.CharAt(cut - 1) != '\\')
        --cut;
    record->mFolder = path.Substr(0, cut);
    if (!imageName.IsEmpty())
        record->mImageName = imageName;
    if (!maskName.IsEmpty())
        record->mMaskName = maskName;

    // The sheet always carries alpha, whatever its file says.
    TTextureData* data = GetData();
    data->SetOption(kTextureAlpha, true);
    data->SetOption(kTextureAlphaFromFile, false);
    const TString& folder = record->mFolder;
    // The description's own folder comes first and the bare name second. Image and mask are tried
    // as a pair, so they are not mixed from the two places.
    bool loaded;
    if (!record->mMaskName.IsEmpty())
        loaded = data->Load(folder + record->mImageName, folder + record->mMaskName) ||
                 data->Load(record->mImageName, record->mMaskName);
    else
        loaded = data->Load(folder + record->mImageName, TString()) || data->Load(record->mImageName, TString());
    if (!loaded)
        return false;
    // Every frame must lie on the sheet: a rectangle past it would read outside the picture
    // and its right or bottom edge could overflow.
    for (const TAnimFrame& f : record->mFrames) {
        // An edge equal to the sheet size is allowed: on a sheet 128 wide, x 96 with width 32
        // passes and x 97 fails. GetFrameRect and Draw add the same values as plain ints and rely
        // on this check.
        const int64_t right = int64_t(f.mX) + f.mW, bottom = int64_t(f.mY) + f.mH;
        if (f.mX < 0 || f.mY < 0 || f.mW < 0 || f.mH < 0 || right > int64_t(data->mImageWidth) ||
            bottom > int64_t(data->mImageHeight)) {
            LogPrintf("TAnimatedTexture::Load: frame %s (%d,%d %dx%d) of %s lies outside its %ux%u sheet",
                      f.mName.CStr(), f.mX, f.mY, f.mW, f.mH, path.CStr(), data->mImageWidth, data->mImageHeight);
            return false;
        }
    }
    mAnim = std::move(record);
    return true;
}

void TAnimatedTexture::SetFrame(int index) {
    if (!mAnim || index < -1 || index >= mAnim->mFrameCount)
        return;
    mAnim->mCurrentFrame = index;
}

TPoint TAnimatedTexture::GetFrameOrigin(int index) const {
    if (!mAnim || index < 0 || index >= mAnim->mFrameCount)
        return TPoint();
    const TAnimFrame& f = mAnim->mFrames[size_t(index)];
    return TPoint(f.mRegX, f.mRegY);
}

TRect TAnimatedTexture::GetFrameRect(int index) const {
    if (!mAnim || index < 0 || index >= mAnim->mFrameCount)
        return TRect(0, 0, 0, 0);
    const TAnimFrame& f = mAnim->mFrames[size_t(index)];
    return TRect(f.mX, f.mY, f.mX + f.mW, f.mY + f.mH);
}

// Null means there is nothing to show: no record, the hidden frame -1, or a binary file with no
// frames, where the current frame 0 is already past the end. Both readers set mFrameCount to the
// size of mFrames, so the count also bounds the vector.
const TAnimFrame* TAnimatedTexture::CurrentFrame() const {
    if (!mAnim || mAnim->mCurrentFrame < 0 || mAnim->mCurrentFrame >= mAnim->mFrameCount)
        return nullptr;
    return &mAnim->mFrames[size_t(mAnim->mCurrentFrame)];
}

int TAnimatedTexture::GetWidth() const {
    const TAnimFrame* frame = CurrentFrame();
    return frame ? frame->mW : 0;
}

int TAnimatedTexture::GetHeight() const {
    const TAnimFrame* frame = CurrentFrame();
    return frame ? frame->mH : 0;
}

void TAnimatedTexture::Draw(const DrawParams& params) {
    const TAnimFrame* frame = CurrentFrame();
    if (!frame || frame->mW == 0)
        return;
    DrawParams p(params);
    // A centre given by the caller wins over the registration point. Otherwise, for a frame 40
    // wide with its point at 10, mirroring in x moves the centre to 30.
    if (!(params.mFlags & kDrawCentre)) {
        // The registration point mirrors with the picture.
        p.mFlags |= kDrawCentre;
        p.mCentre = TVec2(float(frame->mRegX), float(frame->mRegY));
        if (params.mFlags & kDrawMirrorX)
            p.mCentre.x = float(frame->mW - frame->mRegX);
        if (params.mFlags & kDrawMirrorY)
            p.mCentre.y = float(frame->mH - frame->mRegY);
    }
    if (frame->HasXform()) {
        TMat3 m;
        m.m[0][0] = frame->mXform[0];
        m.m[0][1] = frame->mXform[1];
        m.m[0][2] = 0;
        m.m[1][0] = frame->mXform[2];
        m.m[1][1] = frame->mXform[3];
        m.m[1][2] = 0;
        m.m[2][0] = frame->mXform[4];
        m.m[2][1] = frame->mXform[5];
        m.m[2][2] = 1;
        // The translation sits in the last row, so the frame's own transform stands on the left to
        // apply before the caller's.
        p.mTransform = m * p.mTransform;
    }
    const TRect frameRect(frame->mX, frame->mY, frame->mX + frame->mW, frame->mY + frame->mH);
    if (params.mFlags & kDrawSourceRect) {
        // The caller's rectangle is relative to the frame. It is moved onto the sheet and cut to
        // the frame so that neighbouring frames don't show: for a frame at x 64, 32 wide, a source
        // from 8 to 40 becomes 72 to 104 and is cut to 72 to 96.
        TRect source(params.mSource.left + frame->mX, params.mSource.top + frame->mY, params.mSource.right + frame->mX,
                     params.mSource.bottom + frame->mY);
        source.left = std::max(source.left, frameRect.left);
        source.top = std::max(source.top, frameRect.top);
        source.right = std::min(source.right, frameRect.right);
        source.bottom = std::min(source.bottom, frameRect.bottom);
        p.mSource = source;
    } else {
        p.mFlags |= kDrawSourceRect;
        p.mSource = frameRect;
    }
    // The opacities multiply, so a frame at 0.5 drawn at 0.5 ends at 0.25.
    p.mAlpha = frame->mAlpha * p.mAlpha;
    TTexture::Draw(p);
}
