// DisplaySplash with a picture on the running headless engine: the picture shows until its time
// is up or a close request comes, and the splash modal goes again.
#include "engine/core/event.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/tests/ui_application_fixture.h"
#include "engine/ui/window_script.h"

#include <string>

namespace {

// A 4x4 opaque red PNG.
const char kRedPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x06\x00"
    "\x00\x00\xa9\xf1\x9e\x7e\x00\x00\x00\x12\x49\x44\x41\x54\x78\xda\x63\xf8\xcf\xc0\xf0\x1f\x19\x33\x90\x2e\x00"
    "\x00\x3c\x40\x1f\xe1\x1a\xf3\xa5\x48\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

class SplashTest : public UiApplicationTest {
protected:
    void SetUp() override {
        UiApplicationTest::SetUp();
        WriteAsset("splash.png", std::string(kRedPng, sizeof(kRedPng) - 1));
        Run("return function() DisplaySplash('', 'splash.png', 1000); gDone = 'yes' end");
    }
    // Lets time pass in steps as the frame tasks would, resuming the waiting script each time.
    void Advance(int ms) {
        for (int passed = 0; passed < ms; passed += 10) {
            sNow += 10;
            mManager->GetScript()->Run();
        }
    }
    bool Done() { return mManager->GetScript()->IsSuspended() == false; }
    bool Showing() {
        TModalWindow* top = mManager->GetTopModal();
        return top && top->FindChild("splashimage", -1) != nullptr;
    }
};

TEST_F(SplashTest, ThePictureShowsUntilItsTimeIsUp) {
    Advance(200);
    ASSERT_TRUE(Showing()) << LogText();
    EXPECT_FALSE(Done());
    Advance(900);
    EXPECT_TRUE(Done());
    EXPECT_FALSE(Showing());
}

TEST_F(SplashTest, ACloseRequestEndsItEarly) {
    Advance(200);
    ASSERT_TRUE(Showing());
    Run("PostMessage(CreateCloseMessage())");
    for (int i = 0; i < 2; ++i) {  // the modal goes, then its closing reaches the script
        TEvent idle;
        idle.code = kEventIdle;
        mManager->HandleEvent(&idle);
    }
    Advance(20);
    EXPECT_TRUE(Done());
    EXPECT_FALSE(Showing());
}

}  // namespace
