// Buttons: state layers, hit mask, sounds, press and radio groups.
#include "engine/ui/button.h"

#include "engine/graphics/texture.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/sound/sound.h"
#include "engine/ui/image.h"
#include "engine/ui/message.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/text.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_style.h"

namespace {

// Turns mouse events into button states, and states into a sound and a visible layer. In the mouse
// handlers, leaving idle takes the capture and OnMouseLeave gives it back, so the capture follows
// mState. State changes go through SetState, which calls OnStateChanged and from there
// ShowLayerForState. A release over a pressed button runs Press, which posts messages and executes
// the action; only then does the toggle or radio state change. Init sets type and options before
// the toggle state, because SetToggleState depends on mType and the group flag.
constexpr int kButtonLayers = 4;

// Turns off the other buttons of a radio group: pass 0 finds the group's start, pass 1 walks it.
class TRadioButtonSpider : public TWindowSpider {
public:
    explicit TRadioButtonSpider(TButton* button) : mButton(button) {}
    bool Visit(TWindow* window) override {
        // Pass 0 keeps the last group start met, up to the button itself. With A (start), B, C
        // (start), D and D as the button, it records A, then C, and stops at D. If no window
        // begins a group, mGroupStart stays null and pass 1 turns nothing off.
        if (mPass == 0) {
            // The button's own flag counts: the first button of a group starts it.
            if (window->GetFlags() & kWindowBeginsGroup)
                mGroupStart = window;
            return window != mButton;
        }
        if (window == mGroupStart) {
            mInGroup = true;
        } else if (mInGroup && (window->GetFlags() & kWindowBeginsGroup)) {
            return false;
        }
        // Any kind of button in the group is turned off, not just radio ones. This cannot start
        // another walk, since SetToggleState walks only when turning on.
        if (mInGroup && window != mButton)
            if (TButton* other = CastToButton(window))
                other->SetToggleState(false);
        return true;
    }
    int mPass = 0;
    bool mInGroup = false;
    TWindow* mGroupStart = nullptr;

private:
    TButton* mButton;
};

}  // namespace

TButton::TButton() : TLayeredWindow(kButtonLayers) {}

// A button destroyed while hovered or pressed still has the mouse capture, so it is removed from
// the manager first.
TButton::~TButton() { OnMouseLeave(); }

TWindow* TButton::Create() { return new TButton(); }

bool TButton::OnActivate() {
    SetState(kButtonIdle);
    return true;
}

void TButton::Init(TWindowStyle* style) {
    TLayeredWindow::Init(style);
    const TString sound = style->GetString("sound", "");
    const TString rollover = style->GetString("rolloversound", "");
    const TString mask = style->GetString("mask", "");
    SetType(style->GetInt("type", 0));
    const float scale = static_cast<float>(style->GetNumber("scale", 1.0));
    int options = 0;
    if (style->GetBool("sendToParent", false))
        options |= 2;
    if (style->GetBool("beginGroup", false))
        options |= 1;
    if (style->GetBool("close", false))
        options |= 4;
    if (style->GetBool("default", false))
        options |= 8;
    // The group flag first: a button that starts a group and is on turns off only its own group.
    SetOptions(options);
    if (style->GetBool("on", false))
        SetToggleState(true);
    if (!sound.IsEmpty())
        LoadSound(1, sound);
    if (!rollover.IsEmpty())
        LoadSound(2, rollover);
    if (!mask.IsEmpty())
        SetMask(TTexture::Get(mask, 0));

    std::unique_ptr<TLuaTable> graphics(style->GetTable("graphics"));
    if (graphics) {
        int mirror = 0;
        if (style->GetBool("hflip", false))
            mirror |= 1;
        if (style->GetBool("vflip", false))
            mirror |= 2;
        const bool rotate = style->GetBool("rotate", false);
        const int count = mType == kButtonPush ? 3 : 4;
        TImage* image = nullptr;
        for (int i = 0; i < count; ++i) {
            const TString name = graphics->GetString(i + 1, "");
            // An empty name leaves image at the previous picture, which is then offered to this
            // layer too; before the first name it is null and the layer gets nothing.
            if (!name.IsEmpty()) {
                image = new TImage();
                image->SetMirror(mirror);
                image->SetRotated(rotate);
                image->SetTexture(TTexture::Get(name, 0), scale);
                image->SetName(TString::Format("image%d", i));
            }
            SetLayer(i);
            if (image)
                AddChild(image, true);
        }
    }
    FitToChildren();
    if (TLuaFunction* command = style->GetFunction("command"))
        SetAction(new LuaAction(command));
    // Children added next, such as a label, join all layers and stay visible when the state
    // changes, until the next SetState picks a single layer.
    SetLayer(-1);
}

void TButton::PostInit(TWindowStyle* style) {
    TLayeredWindow::PostInit(style);
    SetState(kButtonIdle);
}

void TButton::SetState(int state) {
    const int previous = mState;
    mState = state & 7;
    OnStateChanged(mState, previous);
}

void TButton::OnStateChanged(int newState, int oldState) {
    // The pressed state stays silent here because OnMouseUp plays sound 1 on release. Slots are
    // indexed by state, so slot 2 sounds on entering hover.
    if (newState != oldState && newState != kButtonPressed && newState >= 0 && newState < 3 && mSounds[newState] &&
        (GetFlags() & kWindowVisible))
        mSounds[newState]->Play(false);
    ShowLayerForState();
}

void TButton::ShowLayerForState() {
    static const int kPushLayers[3] = {0, 1, 2};
    static const int kOffLayers[3] = {0, 1, 2};
    static const int kOnLayers[3] = {1, 0, 3};
    // The tables have three entries, while SetState lets values up to 7 through; those leave the
    // layer as it is. A toggle or radio button that is on shows layer 1 idle, 0 pressed and 3
    // hovered.
    if (mState > kButtonHovered)
        return;
    if (mType == kButtonPush)
        SetLayer(kPushLayers[mState]);
    else if (mType == kButtonToggle || mType == kButtonRadio)
        SetLayer(mOn ? kOnLayers[mState] : kOffLayers[mState]);
}

void TButton::SetType(int type) {
    // A signed four-bit field.
    int bits = type & 0xF;
    // Bit 3 is the sign: 9 becomes -7 and 15 becomes -1, while 16 has already been cut to 0.
    if (bits & 0x8)
        bits -= 16;
    mType = bits;
    if (TWindowManager* manager = TWindowManager::Get())
        manager->Invalidate();
}

// Bits only switch options on; a clear bit leaves an earlier setting in place.
void TButton::SetOptions(int bits) {
    if (bits & 1)
        AddLowFlags(kWindowBeginsGroup);
    if (bits & 2)
        mSendToParent = true;
    if (bits & 4)
        mClose = true;
    if (bits & 8)
        mDefault = true;
}

void TButton::SetToggleState(bool on) {
    if (mType == kButtonRadio && on && GetParent()) {
        TRadioButtonSpider spider(this);
        GetParent()->WalkTree(&spider, true);
        spider.mPass = 1;
        GetParent()->WalkTree(&spider, true);
    }
    mOn = on;
    // Setting the same state again updates the layer for the new mOn without a sound, as the old
    // and new states are equal.
    SetState(mState);
}

// Takes ownership; the previous action is deleted, and a LuaAction deletes its function with it.
void TButton::SetAction(Action* action) { mAction.reset(action); }

void TButton::LoadSound(int index, const TString& name) {
    if (index < 0 || index > 2)
        return;
    mSounds[index] = TSound::Get(name, true, 0);
}

// Copies the pixels so that hit tests need no texture lock. A null texture or a failed lock keeps
// the earlier mask.
void TButton::SetMask(const std::shared_ptr<TTexture>& texture) {
    if (!texture)
        return;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture->Lock(&pixels, &pitch) || !pixels)
        return;
    mMaskWidth = texture->GetWidth();
    mMaskHeight = texture->GetHeight();
    mMask.assign(static_cast<size_t>(mMaskWidth) * static_cast<size_t>(mMaskHeight), 0);
    // The picture's width per row, stepping by the lock's pitch (in pixels).
    for (int y = 0; y < mMaskHeight; ++y)
        for (int x = 0; x < mMaskWidth; ++x)
            mMask[static_cast<size_t>(y) * static_cast<size_t>(mMaskWidth) + static_cast<size_t>(x)] =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)];
    texture->Unlock();
}

void TButton::SetLabel(const TString& label) {
    TWindow* window = FindChild("label", -1);
    if (window && window->IsKindOf(TText::ClassId()))
        static_cast<TText*>(window)->SetLabel(label);
}

TString TButton::GetLabel() {
    TWindow* window = FindChild("label", -1);
    if (window && window->IsKindOf(TText::ClassId()))
        return static_cast<TText*>(window)->GetLabel();
    return "";
}

bool TButton::LeaveIfOutside(const TPoint* point) {
    if (!GetLocalRect().Contains(*point)) {
        OnMouseLeave();
        return true;
    }
    if (mMask.empty() || GetWidth() <= 0 || GetHeight() <= 0)
        return false;
    // Scales the point from window to mask size: x 50 in a 200 wide button with a 100 wide mask
    // reads column 25.
    const int mx = static_cast<int>(static_cast<double>(point->x) * mMaskWidth / GetWidth());
    const int my = static_cast<int>(static_cast<double>(point->y) * mMaskHeight / GetHeight());
    if (mx >= 0 && my >= 0 && mx < mMaskWidth && my < mMaskHeight) {
        const uint32_t pixel =
            mMask[static_cast<size_t>(my) * static_cast<size_t>(mMaskWidth) + static_cast<size_t>(mx)];
        const uint32_t blue = pixel & 0xFF, green = (pixel >> 8) & 0xFF, red = (pixel >> 16) & 0xFF;
        // One channel of 20 or more makes the pixel solid; alpha is ignored, and 0x131313 (19
        // each) counts as outside.
        if (red >= 20 || green >= 20 || blue >= 20)
            return false;
    }
    OnMouseLeave();
    return true;
}

bool TButton::OnMouseMove(const TPoint* point) {
    if (LeaveIfOutside(point))
        return false;
    if (mState == kButtonIdle) {
        SetState(kButtonHovered);
        if (TWindowManager* manager = TWindowManager::Get())
            manager->AddCapture(this);
    }
    return true;
}

bool TButton::OnMouseDown(const TPoint* point) {
    if (mState == kButtonIdle)
        if (TWindowManager* manager = TWindowManager::Get())
            manager->AddCapture(this);
    // The state changes before the test so that a press outside the mask finds a non-idle state,
    // and OnMouseLeave then removes the capture just taken.
    SetState(kButtonPressed);
    LeaveIfOutside(point);
    return true;
}

bool TButton::OnMouseLeave() {
    if (mState != kButtonIdle)
        if (TWindowManager* manager = TWindowManager::Get())
            manager->RemoveCapture(this);
    SetState(kButtonIdle);
    return true;
}

void TButton::PlaySound(int index) {
    if (mSounds[index] && IsVisible())
        mSounds[index]->Play(false);
}

bool TButton::OnMouseUp(const TPoint* point) {
    if (mState == kButtonIdle || LeaveIfOutside(point))
        return true;
    bool underPointer = true;
    if (mState == kButtonPressed) {
        PlaySound(1);
        // The action runs before the toggle changes, so IsOn still gives the value from before the
        // click.
        if (Press()) {
            OnMouseLeave();
            return true;
        }
        TWindowManager* manager = TWindowManager::Get();
        // Checked after Press, because the action may have put another modal window on top; the
        // button then goes idle instead of hovered.
        underPointer = manager && GetModalParent() == manager->GetTopModal();
        if (mType == kButtonRadio)
            SetToggleState(true);
        else if (mType == kButtonToggle)
            mOn = !mOn;
    }
    if (IsVisible() && underPointer)
        SetState(kButtonHovered);
    else
        OnMouseLeave();
    return true;
}

bool TButton::Press() {
    TWindowManager* manager = TWindowManager::Get();
    if (!manager)
        return false;
    if (mClose) {
        TModalWindow* modal = GetModalParent();
        manager->PostMessage(new TMessage(kCloseWindow, modal ? modal->GetIdText() : TString(), nullptr));
        manager->SetScriptGlobalString("gReturnValue", GetName());
    }
    TWindow* target = GetParent();
    if (mSendToParent) {
        TModalWindow* top = manager->GetTopModal();
        target = top ? top->GetParent() : nullptr;
    }
    TMessage* message = new TMessage(kButtonPress, GetName(), target);
    if (mAction) {
        mAction->Execute(this);
        TWindow* root = manager->GetRootWindow();
        const bool onScreen = root && IsInside(root);
        // The button's parent may have gone along with it, so a message aimed there is deleted;
        // one for the top modal's parent is still posted.
        if (!onScreen) {
            if (mSendToParent)
                manager->PostMessage(message);
            else
                delete message;
            return true;
        }
    }
    manager->PostMessage(message);
    return false;
}

TButton::LuaAction::~LuaAction() { delete mFunction; }

void TButton::LuaAction::Execute(TButton* button) {
    if (TWindowManager* manager = TWindowManager::Get())
        manager->SendToScript(new TMessage(kLuaCommand, TString("LuaAction:") + button->GetName(), nullptr), mFunction);
}
