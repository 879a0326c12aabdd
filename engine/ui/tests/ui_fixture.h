// A window manager with an 800x600 root screen for the window tests, on the script host tests'
// temporary asset tree, log and fixed clock; helpers to send events and build windows.
#pragma once
#include "engine/core/event.h"
#include "engine/script/tests/script_host_fixture.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"

#include <memory>

class UiTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        mManager = std::make_unique<TWindowManager>();
        mManager->SetTimeSource(&Now);
        mScreen = new TScreen();
        mManager->SetRootWindow(mScreen);
        mScreen->SetSize(800, 600);
    }

    void TearDown() override {
        mManager.reset();
        ScriptHostTest::TearDown();
    }

    void Send(int code, int x = 0, int y = 0, int param = 0, int modifiers = 0) {
        TEvent event;
        event.code = code;
        event.x = x;
        event.y = y;
        event.param = param;
        event.modifiers = modifiers;
        mManager->HandleEvent(&event);
    }
    void Click(int x, int y) {
        Send(kEventMouseMove, x, y);
        Send(kEventMouseDown, x, y);
        Send(kEventMouseUp, x, y);
    }

    // A plain window at the given place inside parent.
    template <class T = TWindow>
    T* Add(TWindow* parent, int left, int top, int width, int height, const char* name = "") {
        T* window = new T();
        parent->AddChild(window, false);
        window->MoveTo(left, top);
        window->SetSize(width, height);
        window->SetName(name);
        return window;
    }

    std::unique_ptr<TWindowManager> mManager;
    TScreen* mScreen = nullptr;
};
