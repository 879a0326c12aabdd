// The letterbox: placing the picture in the window and mapping positions both ways.
#include "platform/window/letterbox.h"

#include <gtest/gtest.h>

namespace tw::platform {
namespace {

// Checks where a picture is placed and scaled inside a window, and how positions map between the
// two. The box is built from the window's size and then the picture's, and both mappings change
// the x and y passed to them in place. A table fixes exact results into the picture; a second test
// goes out to the window and back.
TEST(Letterbox, PlacesThePictureAndMapsPositionsIntoIt) {
    struct Case {
        const char* what;
        int windowWidth, windowHeight;
        int left, top, width, height;
        int windowX, windowY, pictureX, pictureY;
    };
    // An 800 x 600 picture in each window.
    const Case cases[] = {
        {"same size", 800, 600, 0, 0, 800, 600, 799, 599, 799, 599},
        {"x1.28, no bars: the far corner", 1024, 768, 0, 0, 1024, 768, 1023, 767, 799, 599},
        {"x1.28, no bars: the middle", 1024, 768, 0, 0, 1024, 768, 512, 384, 400, 300},
        {"wide: bars left and right", 1280, 720, 160, 0, 960, 720, 160, 0, 0, 0},
        {"wide: over the left bar", 1280, 720, 160, 0, 960, 720, 159, 10, -1, 8},
        {"wide: the far corner", 1280, 720, 160, 0, 960, 720, 1119, 719, 799, 599},
        {"tall: bars above and below", 800, 800, 0, 100, 800, 600, 400, 99, 400, -1},
        {"no size: left alone", 0, 0, 0, 0, 0, 0, 37, 41, 37, 41},
    };
    for (const Case& c : cases) {
        // A window width of 0 gives the picture no size either, and positions must then pass
        // through unchanged.
        const Letterbox box(c.windowWidth, c.windowHeight, c.windowWidth ? 800 : 0, c.windowWidth ? 600 : 0);
        EXPECT_EQ(box.Left(), c.left) << c.what;
        EXPECT_EQ(box.Top(), c.top) << c.what;
        EXPECT_EQ(box.Width(), c.width) << c.what;
        EXPECT_EQ(box.Height(), c.height) << c.what;
        int x = c.windowX, y = c.windowY;
        // At 1280 x 720 the scale is 720 / 600 = 1.2 and the left bar (1280 - 960) / 2 = 160.
        // Window x 159 gives -1 / 1.2 = -0.83, which must round down to -1; rounding towards zero
        // would put the bar in column 0.
        box.ToPicture(x, y);
        EXPECT_EQ(x, c.pictureX) << c.what;
        EXPECT_EQ(y, c.pictureY) << c.what;
    }
}

// Out and back in lands on the same picture pixel, and out lands inside the pixel's window span.
TEST(Letterbox, PicturePositionsGoOutAndComeBackUnchanged) {
    for (const auto& [windowWidth, windowHeight] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1920, 1200}}) {
        const Letterbox box(windowWidth, windowHeight, 800, 600);
        for (int p = 0; p < 600; ++p) {
            int x = p + 200, y = p;
            // Plain truncation here would break the round trip: at scale 1.28, y 1 would go to 1
            // and come back as 0, while 2 comes back as 1.
            box.ToWindow(x, y);
            EXPECT_GE(x, box.Left()) << windowWidth;
            EXPECT_LT(x, box.Left() + box.Width()) << windowWidth;
            box.ToPicture(x, y);
            ASSERT_EQ(x, p + 200) << windowWidth << " x " << windowHeight;
            ASSERT_EQ(y, p) << windowWidth << " x " << windowHeight;
        }
    }
}

}  // namespace
}  // namespace tw::platform
