// The options dialog: controls set from the player's profile, volumes applied as the sliders
// move, stored by SaveVolumes and put back when the dialog closes without it; and the dialog
// script's full-screen toggle, which must not show a switch that failed.
#include "game/screens/options_window.h"

#include "engine/core/prefs.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/message.h"
#include "engine/ui/slider.h"
#include "game/screens/tests/screen_fixture.h"

#include <string>

namespace {

// Runs the options dialog from Lua text and watches three places at once: the controls, the sound
// manager's group volumes and the stored preferences. A slider move reaches the volumes at once,
// the preferences change when the script function SaveVolumes runs, and removing the dialog
// applies whatever is stored then. Players and preferences therefore have to be set before the
// dialog opens, because opening fills the controls from them. The last test runs the game's own
// dialog script over a stubbed ToggleFullScreen.
const char* const kDialog =
    "MakeDialog { OptionsWindow { name = 'options', x = 100, y = 100, w = 400, h = 300,"
    "  Button { name = 'fullscreen', type = kToggle, x = 10, y = 10, w = 20, h = 20 },"
    "  Button { name = 'mutebox', type = kToggle, x = 10, y = 40, w = 20, h = 20 },"
    "  Button { name = 'scrollbox', type = kToggle, x = 10, y = 70, w = 20, h = 20 },"
    "  Slider { name = 'sfxlevelslider', x = 10, y = 100, w = 200, h = 20 },"
    "  Slider { name = 'musiclevelslider', x = 10, y = 130, w = 200, h = 20 } } }";

class OptionsTest : public ScreenTest {
protected:
    // The window is looked up by name, so a test with two dialogs open has to rename the first.
    // The cast is unchecked: the script must create an OptionsWindow called 'options', and a
    // failed lookup stays null for the caller to assert.
    TOptions* OpenOptions(const char* dialog = kDialog) {
        Lua(dialog);
        return static_cast<TOptions*>(mScreen->FindChild("options", 1));
    }
    // Unchecked cast: pass only the name of a control that the dialog declares as a Slider. One
    // dialog below gives 'musiclevelslider' to a Button, which must not be fetched this way.
    TSlider* Slider(TWindow* options, const char* name) {
        return static_cast<TSlider*>(options->FindChild(name, -1));
    }
    TButton* Toggle(TWindow* options, const char* name) { return CastToButton(options->FindChild(name, -1)); }
    TPrefs& Prefs() { return *GameContext::Get()->GetPrefs(); }
    int User() { return GameContext::Get()->GetCurrentUserIndex(); }
    // Groups 1000 and 0 both follow the sound slider, group 1001 the music slider.
    float Volume(int group) { return TSoundManager::Get()->GetGroupVolume(group); }
};

TEST_F(OptionsTest, ShowsTheProfileAndStoresTheMovedVolumes) {
    SoundRig rig;
    Players({"Ann"});
    // Levels are stored in thousandths: 500 is shown as 0.5 and 250 as 0.25.
    Prefs().SetInt("soundlevel", 500, User(), true);
    Prefs().SetInt("musiclevel", 250, User(), true);
    Prefs().SetInt("smoothscroll", 1, User(), true);
    TOptions* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_FLOAT_EQ(Slider(options, "sfxlevelslider")->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(Slider(options, "musiclevelslider")->GetValue(), 0.25f);
    EXPECT_FALSE(Toggle(options, "mutebox")->IsOn());
    EXPECT_TRUE(Toggle(options, "scrollbox")->IsOn());
    // Opening applied the stored volumes through the sliders' change messages.
    EXPECT_FLOAT_EQ(Volume(1000), 0.5f);
    EXPECT_FLOAT_EQ(Volume(0), 0.5f);
    EXPECT_FLOAT_EQ(Volume(1001), 0.25f);

    // 0.3333 is applied as it stands but stored as 333, so after closing the volume is 0.333 and
    // no longer 0.3333.
    Slider(options, "sfxlevelslider")->SetValue(0.3333f, false);  // as a drag does
    EXPECT_FLOAT_EQ(Volume(1000), 0.3333f);
    EXPECT_FLOAT_EQ(Volume(0), 0.3333f);
    EXPECT_EQ(Prefs().GetInt("soundlevel", 0, User()), 500) << "not stored before OK";
    Lua("SaveVolumes()");
    EXPECT_EQ(Prefs().GetInt("soundlevel", 0, User()), 333);
    EXPECT_EQ(Prefs().GetInt("musiclevel", 0, User()), 250);
    Remove(options);
    EXPECT_EQ(Global("SaveVolumes"), "nil");
    EXPECT_FLOAT_EQ(Volume(1000), 0.333f) << "closing applies what is stored";
}

TEST_F(OptionsTest, ClosingWithoutOkPutsTheStoredVolumesBack) {
    SoundRig rig;
    Players({"Ann"});
    TOptions* options = OpenOptions();
    Slider(options, "musiclevelslider")->SetValue(0.1f, false);
    Slider(options, "sfxlevelslider")->SetValue(0.9f, false);
    EXPECT_FLOAT_EQ(Volume(1001), 0.1f);
    Remove(options);  // Cancel
    // This test stores no level, so 0.75 is the default that the dialog opened with.
    EXPECT_FLOAT_EQ(Volume(1001), 0.75f);
    EXPECT_FLOAT_EQ(Volume(1000), 0.75f);
    // The fallback passed here is 0, so 750 shows that a value really is in the preferences by
    // now.
    EXPECT_EQ(Prefs().GetInt("musiclevel", 0, User()), 750);
}

TEST_F(OptionsTest, OnlySliderChangesOfItsTwoSlidersAreTaken) {
    SoundRig rig;
    Players({});
    // The button carries the music slider's name, so matching a message by name alone would
    // wrongly take it.
    Lua("MakeDialog { OptionsWindow { name = 'options', x = 0, y = 0, w = 300, h = 200,"
        "  Slider { name = 'sfxlevelslider', x = 10, y = 10, w = 200, h = 20 },"
        "  Slider { name = 'volume', x = 10, y = 40, w = 200, h = 20 },"
        "  Button { name = 'musiclevelslider', x = 10, y = 70, w = 20, h = 20 } } }");
    TOptions* options = static_cast<TOptions*>(mScreen->FindChild("options", 1));
    ASSERT_NE(options, nullptr);
    EXPECT_FLOAT_EQ(Slider(options, "sfxlevelslider")->GetValue(), 0.75f) << "no player: the global section";
    struct Case {
        int type;
        const char* name;
        bool taken;
    };
    const Case cases[] = {
        {kSliderChanged, "sfxlevelslider", true},
        {kSliderChanged, "volume", false},            // another slider: on to the script
        {kSliderChanged, "musiclevelslider", false},  // not a slider
        {kSliderReleased, "sfxlevelslider", false},
        {kButtonPress, "sfxlevelslider", false},
    };
    for (const Case& c : cases) {
        TMessage message(c.type, c.name, nullptr);
        EXPECT_EQ(options->OnMessage(&message), c.taken) << c.type << " " << c.name;
    }
    Lua("SaveVolumes()");  // a missing control is skipped
    EXPECT_EQ(Prefs().GetInt("soundlevel", 0, -1), 750);
    // Getting the fallback -5 back proves that nothing was stored for the control that is no
    // slider.
    EXPECT_EQ(Prefs().GetInt("musiclevel", -5, -1), -5);
}

TEST_F(OptionsTest, ALateDeathLeavesTheNextDialogItsSaveVolumes) {
    Players({"Ann"});
    TOptions* first = OpenOptions();
    // Without the new name the next lookup of 'options' could find this dialog again.
    first->SetName("first");
    TOptions* second = OpenOptions();
    ASSERT_NE(first, second);
    Remove(first);
    EXPECT_EQ(Global("SaveVolumes"), "function");
    // Checks that the surviving function serves the second dialog: its 0.4 must arrive as 400.
    Slider(second, "musiclevelslider")->SetValue(0.4f, false);
    Lua("SaveVolumes()");
    EXPECT_EQ(Prefs().GetInt("musiclevel", 0, User()), 400);
}

// The committed dialog: a full-screen switch that fails puts the toggle back.
TEST_F(OptionsTest, FailedFullScreenSwitchLeavesTheToggleAsItWas) {
    CopyAsset("scripts/options.lua", "scripts/options.lua");
    Players({"Ann"});
    // The stub returns gSwitch as the outcome of the switch and counts its calls, so the test can
    // fail or pass a switch at will.
    Lua("gSwitch = false\n"
        "function ToggleFullScreen() gCalls = (gCalls or 0) + 1; return gSwitch end\n"
        "ReadFile('scripts/options.lua')");
    // Despite its name, this variable holds the toggle button and not the dialog.
    TWindow* options = mScreen->FindChild("fullscreen", -1);
    ASSERT_NE(options, nullptr) << "the dialog has its full-screen toggle";
    TButton* toggle = CastToButton(options);
    const bool before = toggle->IsOn();
    // The script function expects the toggle to have changed already, so the test flips it by hand
    // before each call.
    toggle->SetToggleState(!before);  // the click switched it
    Lua("OptionsFullScreenClicked()");
    EXPECT_EQ(toggle->IsOn(), before);
    Lua("gSwitch = true");
    toggle->SetToggleState(!before);
    Lua("OptionsFullScreenClicked()");
    EXPECT_EQ(toggle->IsOn(), !before) << "a switch that worked keeps the toggle";
    // One call for the failed switch and one for the successful one: putting the toggle back must
    // not ask for another switch.
    EXPECT_EQ(Global("gCalls"), "2");
}

}  // namespace
