// The vertical blank stand-in and presents that wait for it.
#include "engine/graphics/vertical_blank.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "platform/display/display_device.h"

#include <cstdint>

TEST(VerticalBlank, NextBlankIsTheFollowingSixtiethOfASecond) {
    struct Case {
        uint32_t now, blank;
    };
    const Case cases[] = {
        {0, 17},     {16, 17},     {17, 34},         {33, 34},         {34, 50},
        {999, 1000}, {1000, 1017}, {100005, 100017}, {0xFFFFFFFEu, 4},  // the clock wraps: blank 257698038 falls 4 ms past zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextVerticalBlank(c.now), c.blank) << "now " << c.now;
    // Every millisecond of a second waits 1..17 ms, and blanks land 16 or 17 ms apart.
    for (uint32_t now = 0; now < 1000; ++now) {
        const uint32_t wait = NextVerticalBlank(now) - now;
        EXPECT_GE(wait, 1u) << now;
        EXPECT_LE(wait, 17u) << now;
    }
}

using VSyncPresent = GraphicsTest;

namespace {

// Presents one frame and returns how far the host clock moved meanwhile.
uint32_t PresentOneFrame(TRenderFacade& facade, TestDisplayHost& host, TRenderer& renderer) {
    const int frames = renderer.GetDisplayDevice()->PresentedFrameCount();
    const uint32_t start = host.time;
    EXPECT_TRUE(facade.BeginDraw(false));
    facade.EndDraw(true);
    EXPECT_EQ(renderer.GetDisplayDevice()->PresentedFrameCount(), frames + 1);
    return host.time - start;
}

}  // namespace

TEST_F(VSyncPresent, WindowedWithVSyncWaitsForTheNextBlank) {
    ASSERT_TRUE(OpenDisplay(false));
    Renderer().SetVSync(true);
    for (uint32_t start : {100005u, 100016u, 100017u, 0xFFFFFFFEu}) {
        mHost->time = start;
        EXPECT_EQ(PresentOneFrame(Facade(), *mHost, Renderer()), NextVerticalBlank(start) - start) << "start " << start;
        EXPECT_EQ(mHost->time, NextVerticalBlank(start));
    }
    // Two frames in a row never share a blank.
    mHost->time = 200000;
    PresentOneFrame(Facade(), *mHost, Renderer());
    EXPECT_EQ(PresentOneFrame(Facade(), *mHost, Renderer()), 17u);
}

TEST_F(VSyncPresent, NoWaitWithVSyncOffOrInFullScreen) {
    ASSERT_TRUE(OpenDisplay(false));
    mHost->time = 100005;
    EXPECT_EQ(PresentOneFrame(Facade(), *mHost, Renderer()), 0u) << "windowed, vsync off";

    Renderer().SetVSync(true);
    Renderer().SetVSync(false);
    EXPECT_EQ(PresentOneFrame(Facade(), *mHost, Renderer()), 0u) << "vsync switched off again";

    ASSERT_TRUE(OpenDisplay(true));
    ASSERT_FALSE(Renderer().GetContext()->IsWindowed());
    Renderer().SetVSync(true);
    mHost->time = 100005;
    EXPECT_EQ(PresentOneFrame(Facade(), *mHost, Renderer()), 0u) << "full screen, vsync on";
}
