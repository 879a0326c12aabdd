// The clickable control: push button, toggle or radio button drawn by child images in four
// layers, with click and rollover sounds, an optional hit mask, and an action run on a press.
#pragma once
#include "engine/ui/layered_window.h"

#include <memory>
#include <vector>

class TLuaFunction;
class TSound;
class TTexture;

constexpr int kButtonPush = 0;
constexpr int kButtonToggle = 1;
constexpr int kButtonRadio = 2;

constexpr int kButtonIdle = 0;
constexpr int kButtonPressed = 1;
constexpr int kButtonHovered = 2;

class TButton : public TLayeredWindow {
public:
    // What a press runs.
    class Action {
    public:
        virtual ~Action() = default;
        virtual void Execute(TButton* button) = 0;
    };
    // A Lua function, run by the window script inside its message loop.
    class LuaAction : public Action {
    public:
        explicit LuaAction(TLuaFunction* function) : mFunction(function) {}
        ~LuaAction() override;
        void Execute(TButton* button) override;

    private:
        TLuaFunction* mFunction;
    };

    TButton();
    ~TButton() override;

    static TWindow* Create();
    static TWindowFactory ClassId() { return &TButton::Create; }
    const char* GetClassName() const override { return "TButton"; }
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TLayeredWindow::IsKindOf(id); }
    bool OnActivate() override;
    void Init(TWindowStyle* style) override;
    void PostInit(TWindowStyle* style) override;
    bool OnMouseDown(const TPoint* point) override;
    bool OnMouseUp(const TPoint* point) override;
    bool OnMouseMove(const TPoint* point) override;
    bool OnMouseLeave() override;
    virtual void OnStateChanged(int newState, int oldState);
    virtual void SetState(int state);

    int GetState() const { return mState; }
    void SetType(int type);
    void SetOptions(int bits);
    bool IsDefault() const { return mDefault; }
    bool IsOn() const { return mOn; }
    void SetToggleState(bool on);
    void SetAction(Action* action);
    void LoadSound(int index, const TString& name);
    void SetMask(const std::shared_ptr<TTexture>& texture);
    void SetLabel(const TString& label);
    TString GetLabel();
    // Plays the press: close message, button message, action. True when the action took the
    // button off the screen.
    bool Press();
    // Turns off the buttons of this button's radio group.

private:
    bool LeaveIfOutside(const TPoint* point);
    void ShowLayerForState();
    void PlaySound(int index);

    int mType = kButtonPush;
    int mState = kButtonIdle;
    bool mSendToParent = false;
    bool mOn = false;
    bool mClose = false;
    bool mDefault = false;
    std::unique_ptr<Action> mAction;
    std::shared_ptr<TSound> mSounds[3];
    std::vector<uint32_t> mMask;
    int mMaskWidth = 0;
    int mMaskHeight = 0;
};
