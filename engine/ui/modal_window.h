// One level of the modal stack: its own clock and task list for the window animations inside,
// the remembered focus window, the set of windows covering it, closing on a close message and
// Enter as its default button. TScreen is the modal window at the bottom of the stack.
#pragma once
#include "engine/core/clock.h"
#include "engine/core/task_list.h"
#include "engine/core/vec.h"
#include "engine/ui/window.h"

#include <memory>
#include <set>

class TTask;

class TModalWindow : public TWindow {
public:
    TModalWindow();
    ~TModalWindow() override;

    static TWindow* ClassTag() { return nullptr; }
    static TWindowFactory ClassId() { return &TModalWindow::ClassTag; }
    const char* GetClassName() const override { return "TModalWindow"; }
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

    bool OnActivate() override;
    void PostInit(TWindowStyle* style) override;
    bool OnMessage(TMessage* message) override;
    bool OnChar(uint8_t ch) override;
    void OnFocus(TWindow* previous) override;

    void AddTask(TTask* task) { mTasks->Add(task); }
    void ClearTasks() { mTasks->Clear(); }
    void RunTasks(TaskKind kind) { mTasks->Run(kind); }
    TClock* GetClock() { return &mClock; }
    void SetFocusWindow(TWindow* window);
    TWindow* GetFocusWindow() const { return mFocusWindow; }
    void SetCovered(TWindow* window, bool covers);

private:
    std::unique_ptr<TTaskList> mTasks;
    TWindow* mFocusWindow = nullptr;
    std::set<TWindow*> mCovering;
    TClock mClock;
};

class TScreen : public TModalWindow {
public:
    TScreen();

    static TWindow* ClassTag() { return nullptr; }
    static TWindowFactory ClassId() { return &TScreen::ClassTag; }
    const char* GetClassName() const override { return "TScreen"; }
    bool IsKindOf(TWindowFactory id) const override { return id == ClassId() || TModalWindow::IsKindOf(id); }
    void Draw() override;

private:
    TVec4 mClearColor;
};
