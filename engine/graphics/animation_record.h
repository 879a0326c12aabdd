// The description of a frame animation as its ".xml" or ".anm" file gives it, and the two
// readers that fill it.
#pragma once
#include "engine/core/string.h"
#include <cstdint>
#include <vector>

// A first transform value of this marks a frame without its own transform.
constexpr float kNoFrameTransform = -10000000.0f;

struct TAnimAnchor {
    TString mName;
    int mX = 0, mY = 0;
};

struct TAnimFrame {
    TString mName;
    int mX = 0, mY = 0, mW = 0, mH = 0;
    int mRegX = 0, mRegY = 0;
    int mAnchorCount = 0;
    std::vector<TAnimAnchor> mAnchors;
    float mXform[6] = {kNoFrameTransform, 0, 0, 0, 0, 0};  // a, b, c, d, tx, ty
    float mAlpha = 1.0f;

    bool HasXform() const { return mXform[0] != kNoFrameTransform; }
};

struct TAnimationRecord {
    TString mSequenceName;
    TString mSource;
    TString mAssetName;
    TString mImageName;
    TString mMaskName;
    TString mFolder;
    TString mScript;
    int mWidestFrame = 0;
    int mTallestFrame = 0;
    int mFrameCount = 0;
    int mCurrentFrame = 0;
    int mImageRegX = 0, mImageRegY = 0;
    int mImageW = 0, mImageH = 0;
    std::vector<TAnimFrame> mFrames;
};

// The frame script an animation gets when its file carries none.
TString BuildDefaultAnimScript(int frameCount);

// Each reads the named file into a fresh record; false when the file is missing or damaged.
bool ReadAnimationXml(const TString& path, TAnimationRecord* out);
bool ReadAnimationBinary(const TString& path, TAnimationRecord* out);
// The binary form from bytes already read.
bool ParseAnimationBinary(const std::vector<uint8_t>& bytes, TAnimationRecord* out);
