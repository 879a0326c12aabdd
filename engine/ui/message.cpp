// A message between windows, the window manager and the window script.
#include "engine/ui/message.h"

#include "engine/ui/window.h"

void TMessage::ClassId() {}

TMessage::TMessage(int type, const TString& name, TWindow* target) : mType(type), mName(name), mTarget(nullptr) {
    SetTarget(target);
}

void TMessage::SetTarget(TWindow* target) {
    mTarget = target;
    mTargetId = target ? target->GetId() : -1;
}

TWindow* TMessage::GetLiveTarget() const {
    return mTarget && TWindow::FindById(mTargetId) == mTarget ? mTarget : nullptr;
}
