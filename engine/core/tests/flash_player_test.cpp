// The Flash player stand-in: nothing plays, and the cursor is left as it was.
#include "engine/core/flash_player.h"
#include "recording_layers.h"

using FlashPlayer = EngineFixture;

// Play has to fail for either cursor state, so the loop runs with the drawn cursor shown and
// hidden; code that forced one state would pass only half of it.
TEST_F(FlashPlayer, NoPlayerHereSoPlayFailsWithTheCursorAsItWas) {
    for (bool cursorShown : {true, false}) {
        mApplication->ShowDrawnCursor(cursorShown);
        TFlashPlayer player("movies/intro.swf");
        EXPECT_FALSE(player.Play(false, true, true));
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(Shell()->IsDrawnCursorShown(), cursorShown);
        // With no movie started, neither Stop may touch the cursor.
        player.Stop();
        player.Stop();
        EXPECT_EQ(Shell()->IsDrawnCursorShown(), cursorShown);
    }
}

TEST(FlashPlayerWithoutApplication, IsHarmless) {
    TFlashPlayer player(nullptr);
    EXPECT_FALSE(player.Play(false, false, false));
    player.Stop();
}
