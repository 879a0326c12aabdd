// The title screen: the logo slides in, eight buttons pop in one after another and answer hover
// and clicks (each runs one Lua text), three trails of paw prints cross the screen in turn, and
// the title music plays. The background, the "welcome" text and the "moregames" window are the
// dialog table's children. Time runs on 20 ms ticks of the window animation only.
#pragma once
#include "engine/core/string.h"
#include "engine/core/task.h"
#include "engine/core/vec.h"
#include "engine/graphics/draw_params.h"
#include "engine/ui/window.h"
#include "game/screens/main_menu_parts.h"

#include <memory>
#include <vector>

struct lua_State;
class TMainMenu;
class TSound;
class TSoundInstance;
class TText;
class TTexture;

// Rebuilds the current main menu's button pictures after the display device is restored.
class MMTextureRefresh : public TTask {
public:
    bool IsReady(int) override { return true; }
    bool Run() override;
};

class TMainMenu : public TWindow {
public:
    static constexpr int kButtonCount = 8;
    static constexpr int kMoreGamesButton = 7;
    static constexpr int kHelpButton = 3;
    static constexpr double kIntroStep = 0.05;
    static constexpr float kIntroEnd = 3.25f;
    static constexpr float kPawsFrom = 8.0f;
    static constexpr float kPawStep = 0.02f;

    TMainMenu();
    ~TMainMenu() override;

    static TWindow* Create();
    static TWindowFactory GetFactory() { return &TMainMenu::Create; }
    // The menu shown last, while it lives.
    static TMainMenu* GetCurrent();

    const char* GetClassName() const override { return "TMainMenu"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    void Init(TWindowStyle* style) override;
    void PostInit(TWindowStyle* style) override;
    void Draw() override;
    bool OnTick() override;
    bool OnMouseDown(const TPoint* point) override;
    bool OnMouseUp(const TPoint* point) override;
    bool OnMouseMove(const TPoint* point) override;

    // The Lua functions.
    void SetWelcomeName();
    bool SaveExists();
    bool ValidateName(TString name);

    void BuildButtonTextures();
    // A button picture: the background with the label drawn on it; none when the background is
    // missing.
    static std::shared_ptr<TTexture> MakeButtonTexture(const TString& image, const TString& label, int offsetX,
                                                       int offsetY, int fontSize, const TVec4& colour,
                                                       int outlineSize, const TString& outlineColour);
    // The music stops when a play window opens over the menu, so that the game's music plays alone.
    void StopMusic();
    // The game's own pointer, whatever the screen before showed.
    void ShowPointer();

    float GetIntroTime() const { return mIntroTime; }
    const MenuButton& GetButton(int index) const { return mButtons[size_t(index)]; }
    const PawTrail& GetTrail(int index) const { return mTrails[index]; }
    const DrawParams& GetLogoParams() const { return mLogoParams; }
    const std::shared_ptr<TSoundInstance>& GetMusicInstance() const { return mMusicInstance; }
    const std::shared_ptr<TSound>& GetRolloverSound() const { return mRollover; }
    const std::shared_ptr<TSound>& GetPressSound() const { return mPress; }

private:
    void AnimateButtons();
    void UpdateButtonStates();
    bool IsShown(int button) const;
    void StepPawTrails();
    void FitWelcome(TText* welcome);

    MMTextureRefresh mTextureRefresh;
    PawTrail mTrails[3];
    float mIntroTime = 0.0f;
    int mTicks = 0;
    bool mButtonHeld = false;
    int mMouseX = -1, mMouseY = -1;
    std::shared_ptr<TSound> mMusic;
    std::shared_ptr<TSoundInstance> mMusicInstance;
    std::shared_ptr<TSound> mRollover, mPress;
    std::shared_ptr<TTexture> mLogo;
    DrawParams mLogoParams;
    TVec3 mLogoStart{180, -204, 1}, mLogoEnd{180, 96, 1};
    std::vector<MenuButton> mButtons;
    bool mMoreGames = false;  // the cross-sell description exists
    int mWelcomeSize = 0;     // the welcome line's described font size, once read
    lua_State* mScript = nullptr;
};

// True exactly when the name holds a letter or a digit and nothing but ASCII letters, digits
// and blanks (what the player registry can store and the "badname" text asks for).
bool IsValidPlayerName(const TString& name);
