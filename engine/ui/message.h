// A message between windows, the window manager and the window script: a type, a name and an
// optional target window. Always on the heap; whoever consumes it deletes it.
#pragma once
#include "engine/core/string.h"

class TWindow;

enum TMessageType {
    kCloseWindow = 1,
    kDefaultAction = 2,
    kButtonPress = 3,
    kPressAnyKey = 4,
    kQuitNow = 5,
    kModalClosed = 6,
    kTextChanged = 7,
    kLuaCommand = 8,
    kSliderChanged = 9,
    kSliderReleased = 10,
    kSliderBefore = 11,
    kSliderAfter = 12,
};

using TMessageClassId = void (*)();

class TMessage {
public:
    TMessage(int type, const TString& name, TWindow* target);
    virtual ~TMessage() = default;
    TMessage(const TMessage&) = delete;
    TMessage& operator=(const TMessage&) = delete;

    static void ClassId();
    virtual const char* GetClassName() const { return "TMessage"; }
    virtual bool IsKindOf(TMessageClassId id) const { return id == &TMessage::ClassId; }

    int GetType() const { return mType; }
    const TString& GetName() const { return mName; }
    void SetTarget(TWindow* target);
    // The target while it is still alive, else null.
    TWindow* GetLiveTarget() const;

protected:
    int mType;
    TString mName;
    TWindow* mTarget;
    int mTargetId = -1;
};
