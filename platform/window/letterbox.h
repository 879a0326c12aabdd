// Where the game's picture lies in a window of another size (scaled full screen): as large as fits
// with its shape kept, centred between black bars. The presenter draws the picture there and the
// window maps mouse positions through the same placement, so the pointer and the picture agree.
#pragma once

namespace tw::platform {

class Letterbox {
public:
    // A size of 0 either way places the picture 1:1 at the window's corner.
    Letterbox(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

    int Left() const { return mLeft; }
    int Top() const { return mTop; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // A window position as a picture position; over the bars it lies outside the picture.
    void ToPicture(int& x, int& y) const;
    // A picture position as the first window pixel that shows it.
    void ToWindow(int& x, int& y) const;

private:
    int mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
    int mPictureWidth = 0, mPictureHeight = 0;
};

}  // namespace tw::platform
