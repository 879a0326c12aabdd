// Window manager: captures, messages, deferred deletion, the modal stack and focus.
#include "engine/ui/button.h"
#include "engine/ui/message.h"
#include "engine/ui/tests/ui_fixture.h"

#include <string>
#include <vector>

namespace {

// Logs every message and mouse leave into a shared list; may take itself off the capture list.
class Recorder : public TWindow {
public:
    explicit Recorder(std::vector<std::string>* log) : mLog(log) {}
    bool OnMessage(TMessage* m) override {
        mLog->push_back(std::string(GetName().CStr()) + ":" + m->GetName().CStr());
        return true;
    }
    bool OnMouseLeave() override {
        mLog->push_back(std::string(GetName().CStr()) + ":leave");
        if (releaseOnLeave)
            TWindowManager::Get()->RemoveCapture(this);
        if (releaseOther)
            TWindowManager::Get()->RemoveCapture(releaseOther);
        return true;
    }
    bool OnMouseDown(const TPoint*) override {
        mLog->push_back(std::string(GetName().CStr()) + ":down");
        return true;
    }
    bool releaseOnLeave = false;
    TWindow* releaseOther = nullptr;

private:
    std::vector<std::string>* mLog;
};

class WindowManagerTest : public UiTest {
protected:
    Recorder* AddRecorder(TWindow* parent, int x, int y, int w, int h, const char* name) {
        Recorder* r = new Recorder(&mLog);
        parent->AddChild(r, false);
        r->MoveTo(x, y);
        r->SetSize(w, h);
        r->SetName(name);
        return r;
    }
    std::vector<std::string> mLog;
};

TEST_F(WindowManagerTest, CaptureReleasedOnLeaveSwallowsTheClick) {
    Recorder* holder = AddRecorder(mScreen, 0, 0, 50, 50, "holder");
    AddRecorder(mScreen, 100, 100, 50, 50, "other");
    holder->releaseOnLeave = true;
    mManager->AddCapture(holder);
    Send(kEventMouseDown, 120, 120);
    EXPECT_EQ(mLog, std::vector<std::string>{"holder:leave"});  // the click reaches no window
    Send(kEventMouseDown, 120, 120);
    EXPECT_EQ(mLog.back(), "other:down");
}

// A board beneath a button, following the pointer as the shop follows it for its hover.
TEST_F(WindowManagerTest, MoveThatEndsAButtonsCaptureReachesTheWindowUnderThePointer) {
    struct Board : TWindow {
        TPoint last{-1, -1};
        bool OnMouseMove(const TPoint* point) override {
            last = *point;
            return true;
        }
    };
    struct Case {
        const char* name;
        bool buttonMovesAway;  // as a screen hides a button it no longer shows after the click
    };
    for (const Case& c : {Case{"pointer leaves the button", false}, Case{"button moved off screen", true}}) {
        SCOPED_TRACE(c.name);
        Board* board = Add<Board>(mScreen, 0, 0, 800, 600, "board");
        TButton* button = Add<TButton>(mScreen, 40, 400, 100, 40, "button");
        Click(60, 420);
        ASSERT_EQ(button->GetState(), kButtonHovered);
        ASSERT_TRUE(mManager->HasCapture(button));
        if (c.buttonMovesAway)
            button->MoveTo(100, 650);
        Send(kEventMouseMove, 300, 200);
        EXPECT_FALSE(mManager->HasCapture(button));
        EXPECT_EQ(button->GetState(), kButtonIdle);
        EXPECT_EQ(board->last.x, 300);  // the first move after the click, not the next one
        EXPECT_EQ(board->last.y, 200);
        for (TWindow* w : {static_cast<TWindow*>(button), static_cast<TWindow*>(board)}) {
            mScreen->RemoveChild(w);
            mManager->DeleteLater(w);
        }
        mManager->RunDeferredDeletes();
    }
}

TEST_F(WindowManagerTest, CaptureWalkSkipsWindowsTakenOffWhileAnotherIsHandled) {
    Recorder* first = AddRecorder(mScreen, 0, 0, 50, 50, "first");
    Recorder* second = AddRecorder(mScreen, 200, 200, 50, 50, "second");
    mManager->AddCapture(second);
    mManager->AddCapture(first);  // front of the list
    first->releaseOther = second;
    Send(kEventMouseDown, 400, 400);
    // first leaves (and releases second) but stays listed, so it still receives the press;
    // second is no longer listed and is skipped.
    EXPECT_EQ(mLog, (std::vector<std::string>{"first:leave", "first:down"}));
}

TEST_F(WindowManagerTest, MessagesPostedDuringDeliveryArriveInTheSameCall) {
    struct Chain : TWindow {
        std::vector<std::string>* log = nullptr;
        bool OnMessage(TMessage* m) override {
            log->push_back(m->GetName().CStr());
            if (m->GetName() == TString("one"))
                TWindowManager::Get()->PostMessage(new TMessage(kButtonPress, "two", this));
            return true;
        }
    };
    Chain* chain = Add<Chain>(mScreen, 0, 0, 10, 10);
    chain->log = &mLog;
    mManager->PostMessage(new TMessage(kButtonPress, "one", chain));
    mManager->ProcessMessages();
    EXPECT_EQ(mLog, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(mManager->GetQueuedMessageCount(), 0u);
}

TEST_F(WindowManagerTest, DeletedTargetTurnsQueuedMessageUntargetedAndWindowGoesAtTheNextEvent) {
    Recorder* focus = AddRecorder(mScreen, 0, 0, 10, 10, "focus");
    TWindow* box = Add(mScreen, 20, 20, 10, 10);
    Recorder* inside = AddRecorder(box, 0, 0, 5, 5, "inside");
    mManager->SetFocus(focus);
    mManager->PostMessage(new TMessage(kButtonPress, "m", inside));
    const int boxId = box->GetId();
    mScreen->RemoveChild(box);
    mManager->DeleteLater(box);
    EXPECT_EQ(TWindow::FindById(boxId), box);  // still alive until the next event
    Send(kEventMouseMove, 700, 500);
    EXPECT_EQ(TWindow::FindById(boxId), nullptr);
    EXPECT_EQ(mLog, std::vector<std::string>{"focus:m"});
}

TEST_F(WindowManagerTest, KeptMessageNeverReachesADeletedWindow) {
    Recorder* focus = AddRecorder(mScreen, 0, 0, 10, 10, "focus");
    mManager->SetFocus(focus);
    Recorder* gone = AddRecorder(mScreen, 20, 20, 10, 10, "gone");
    // The message is made before the window goes and posted afterwards, as a script may do.
    TMessage* kept = new TMessage(kButtonPress, "late", gone);
    mScreen->RemoveChild(gone);
    mManager->DeleteLater(gone);
    mManager->RunDeferredDeletes();
    mManager->PostMessage(kept);
    mManager->ProcessMessages();
    EXPECT_EQ(mLog, std::vector<std::string>{"focus:late"});
}

TEST_F(WindowManagerTest, QuitNowQuitsEvenWithATargetAndNoReceiverDeletesTheMessage) {
    TWindow* target = Add(mScreen, 0, 0, 10, 10);
    mManager->PostMessage(new TMessage(kQuitNow, "", target));
    mManager->ProcessMessages();  // no application: the message is consumed all the same
    EXPECT_EQ(mManager->GetQueuedMessageCount(), 0u);

    TWindowManager empty;                                                 // no modal window, no focus
    empty.DeliverMessage(new TMessage(kButtonPress, "nobody", nullptr));  // deleted, not sent (ASan checks)
}

TEST_F(WindowManagerTest, PushedModalNestsTakesSizeAndPausesTheOneBelow) {
    TModalWindow* dialog = new TModalWindow();
    mManager->PushModal(dialog);
    EXPECT_EQ(dialog->GetParent(), mScreen);
    EXPECT_EQ(dialog->GetWidth(), 800);
    EXPECT_EQ(dialog->GetHeight(), 600);
    EXPECT_TRUE(mScreen->GetClock()->IsPaused());
    EXPECT_EQ(mManager->GetFocus(), dialog);

    mManager->PopModal();
    EXPECT_TRUE(mScreen->GetClock()->IsPaused());  // resumed only by DoPopModal
    mManager->DoPopModal("no such window");
    EXPECT_FALSE(mScreen->GetClock()->IsPaused());
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
}

// The window below remembers its focus window when a dialog opens over it, and gets it back when
// the dialog closes; a modal window that had the focus itself keeps it.
TEST_F(WindowManagerTest, FocusComesBackWhenTheDialogAboveCloses) {
    TWindow* field = Add(mScreen, 0, 0, 10, 10, "field");
    mManager->SetFocus(field);
    TModalWindow* dialog = new TModalWindow();
    mManager->PushModal(dialog);
    EXPECT_EQ(mManager->GetFocus(), dialog);
    TModalWindow* inner = new TModalWindow();
    mManager->PushModal(inner);
    mManager->DoPopModal(inner->GetIdText());
    EXPECT_EQ(mManager->GetFocus(), dialog);
    mManager->DoPopModal(dialog->GetIdText());
    EXPECT_EQ(mManager->GetFocus(), field);
}

TEST_F(WindowManagerTest, DoPopModalByIdTextPopsEverythingAboveIt) {
    TModalWindow* second = new TModalWindow();
    TModalWindow* third = new TModalWindow();
    mManager->PushModal(second);
    mManager->PushModal(third);
    mManager->DoPopModal(second->GetIdText());
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
    EXPECT_EQ(mManager->GetModalStack().size(), 1u);
}

TEST_F(WindowManagerTest, DeletedModalWindowPostsModalClosed) {
    TModalWindow* loose = new TModalWindow();  // never pushed
    const TString id = loose->GetIdText();
    delete loose;
    Recorder* focus = AddRecorder(mScreen, 0, 0, 10, 10, "focus");
    mManager->SetFocus(focus);
    mManager->ProcessMessages();
    EXPECT_EQ(mLog, std::vector<std::string>{std::string("focus:") + id.CStr()});
}

TEST_F(WindowManagerTest, TabAndFocusForgottenWhenTheFocusWindowGoes) {
    TWindow* field = Add(mScreen, 0, 0, 10, 10);
    mScreen->SetFocusWindow(field);
    mManager->SetFocus(field);
    mScreen->RemoveChild(field);
    delete field;
    EXPECT_EQ(mManager->GetFocus(), nullptr);
    EXPECT_EQ(mScreen->GetFocusWindow(), nullptr);
}

}  // namespace
