// The options dialog.
#include "game/screens/options_window.h"

#include "engine/core/prefs.h"
#include "engine/script/lua_binding.h"
#include "engine/sound/sound_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/message.h"
#include "engine/ui/slider.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/sound_groups.h"
#include "game/core/usage_metrics.h"
#include "game/screens/game_context.h"

namespace {

// Opening the dialog copies stored settings onto its toggles and sliders, a slider move goes
// straight to the sound manager, and SaveVolumes writes the slider levels back to the preferences.
// Levels are stored as whole thousandths, so a slider at 0.5 is stored as 500. Both ways use the
// same control names and preference keys, which must stay in step.
const char* const kSaveVolumes = "SaveVolumes";

TPrefs* Prefs() {
    GameContext* context = GameContext::Get();
    return context ? context->GetPrefs() : nullptr;
}

// The current player's section; the global one without a player.
int CurrentUser(const TPrefs& prefs) { return prefs.GetInt("curuser", -1, -1); }

}  // namespace

TOptions::TOptions() {
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->SetSection(kUsageMisc);
    TWindowManager* manager = TWindowManager::Get();
    if (manager && manager->GetScript())
        mScript = manager->GetScript()->GetState();
    if (mScript)
        BindLuaMember(mScript, kSaveVolumes, this, &TOptions::SaveVolumes);
}

// The bound Lua function points at this dialog, so it is taken away before the dialog is gone.
// ApplyVolumes runs on every close, after a save as well, when the stored levels are the ones just
// written.
TOptions::~TOptions() {
    if (mScript)
        UnbindLuaMemberOf(mScript, kSaveVolumes, this);
    // Volumes moved and not saved would stay audible: the stored ones come back.
    if (GameContext* context = GameContext::Get())
        context->ApplyVolumes();
}

// Without preferences the mute and scroll toggles are off and both sliders stand at kDefaultLevel.
void TOptions::PostInit(TWindowStyle*) {
    GameContext* context = GameContext::Get();
    TPrefs* prefs = Prefs();
    const int user = prefs ? CurrentUser(*prefs) : -1;
    const auto setToggle = [this](const char* name, bool on) {
        if (TButton* button = CastToButton(FindChild(name, -1)))
            button->SetToggleState(on);
    };
    setToggle("fullscreen", context && context->IsFullScreen());
    setToggle("mutebox", prefs && prefs->GetInt("soundoff", 0, user) == 1);
    setToggle("scrollbox", prefs && prefs->GetInt("smoothscroll", 0, user) == 1);
    const auto setSlider = [this](const char* name, int level) {
        TWindow* window = FindChild(name, -1);
        // The class test comes before the cast, so a child of another kind under this name is left
        // alone. A stored 750 sets the slider to 0.75.
        if (window && window->IsKindOf(TSlider::ClassId()))
            static_cast<TSlider*>(window)->SetValue(float(level) / 1000.0f, false);
    };
    setSlider("sfxlevelslider", prefs ? prefs->GetInt("soundlevel", kDefaultLevel, user) : kDefaultLevel);
    setSlider("musiclevelslider", prefs ? prefs->GetInt("musiclevel", kDefaultLevel, user) : kDefaultLevel);
}

bool TOptions::OnMessage(TMessage* message) {
    if (!message || message->GetType() != kSliderChanged)
        return false;
    // Answers true only for the two volume sliders; a change of another slider is left unhandled.
    const TString& name = message->GetName();
    const bool effects = name == "sfxlevelslider";
    if (!effects && name != "musiclevelslider")
        return false;
    TWindow* window = FindChild(name, -1);
    if (!window || !window->IsKindOf(TSlider::ClassId()))
        return false;
    // The level is read from the slider itself; the message only tells which slider moved.
    const float value = static_cast<TSlider*>(window)->GetValue();
    if (TSoundManager* sound = TSoundManager::Get()) {
        if (effects) {
            sound->SetGroupVolume(kEffectsGroup, value);
            // Group 0 follows the effects slider together with kEffectsGroup.
            sound->SetGroupVolume(0, value);
        } else {
            sound->SetGroupVolume(kMusicGroup, value);
        }
    }
    return true;
}

void TOptions::SaveVolumes() {
    TPrefs* prefs = Prefs();
    if (!prefs)
        return;
    // The player is looked up at the moment of saving, not remembered from when the dialog opened.
    const int user = CurrentUser(*prefs);
    const auto store = [this, prefs, user](const char* name, const char* key) {
        TWindow* window = FindChild(name, -1);
        // The cast to int drops the fraction of a thousandth: 0.7509 is stored as 750.
        if (window && window->IsKindOf(TSlider::ClassId()))
            prefs->SetInt(key, int(static_cast<TSlider*>(window)->GetValue() * 1000.0f), user, true);
    };
    store("sfxlevelslider", "soundlevel");
    store("musiclevelslider", "musiclevel");
}
