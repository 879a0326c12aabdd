// Placing the game's picture in a window of another size, and mapping positions both ways.
#include "platform/window/letterbox.h"

#include <cstdint>

namespace tw::platform {

namespace {

// a * b / c rounded down (also below 0), or up.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// The product is formed in 64 bits before the division. Rounding down keeps positions left of the
// picture negative: Scale(-1, 640, 1440) is -1, where plain division would give 0, a place inside.
int Scale(int value, int times, int parts) { return static_cast<int>(FloorDiv(int64_t(value) * times, parts)); }
int ScaleUp(int value, int times, int parts) { return -Scale(-value, times, parts); }

}  // namespace

Letterbox::Letterbox(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
    : mPictureWidth(pictureWidth), mPictureHeight(pictureHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
        mPictureWidth = mPictureHeight = 0;
        return;
    }
    mWidth = windowWidth;
    // Tries the full width first. A 640x480 picture in a 1920x1080 window would be 1440 high, so
    // the height becomes 1080, the width 1440 and the left bar 240.
    mHeight = Scale(windowWidth, pictureHeight, pictureWidth);
    if (mHeight > windowHeight) {
        mHeight = windowHeight;
        mWidth = Scale(windowHeight, pictureWidth, pictureHeight);
    }
    // Rounding can leave nothing: a 1000x1 picture in a 100x100 window gets height 0, by which
    // ToPicture would divide.
    if (mWidth <= 0 || mHeight <= 0) {
        mWidth = mHeight = mPictureWidth = mPictureHeight = 0;
        return;
    }
    mLeft = (windowWidth - mWidth) / 2;
    mTop = (windowHeight - mHeight) / 2;
}

void Letterbox::ToPicture(int& x, int& y) const {
    if (mPictureWidth == 0)
        return;
    x = Scale(x - mLeft, mPictureWidth, mWidth);
    y = Scale(y - mTop, mPictureHeight, mHeight);
}

void Letterbox::ToWindow(int& x, int& y) const {
    if (mPictureWidth == 0)
        return;
    // Rounding up undoes ToPicture's rounding down: at 640 to 1440, x = 1 gives 2.25, so 3; pixel
    // 3 maps back to 1, pixel 2 to 0.
    x = mLeft + ScaleUp(x, mWidth, mPictureWidth);
    y = mTop + ScaleUp(y, mHeight, mPictureHeight);
}

}  // namespace tw::platform
