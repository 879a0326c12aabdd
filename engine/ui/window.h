// The node of the window tree: parent, ordered children (front = topmost), rectangle, name, flags,
// unique id and an optional animation task; virtual drawing, input and message handlers,
// placement from a description, hit testing, tree walks and the routing of one event upward.
#pragma once
#include "engine/core/anim_task.h"
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/core/string.h"

#include <cstdint>
#include <list>

class TModalWindow;
class TButton;
class TMessage;
class TWindow;
class TWindowStyle;
struct TEvent;

// A class's identity: the factory that creates it from a description, or for a class that
// cannot be created so, a tag function that creates nothing.
using TWindowFactory = TWindow* (*)();

constexpr uint32_t kWindowModalRoot = 0x1;
constexpr uint32_t kWindowTakesFocus = 0x2;
constexpr uint32_t kWindowBeginsGroup = 0x8;
constexpr uint32_t kWindowVisible = 0x100;
constexpr uint32_t kWindowCovers = 0x800;

// Layout values of descriptions: exact centring and the far edge. A position above
// kLayoutCentredAbove is counted from the centre, one from kLayoutFarFrom on from the far edge; a
// size above kLayoutCenter reaches to the far edge.
constexpr int kLayoutCenter = 80000;
constexpr int kLayoutMax = 160000;
constexpr int kLayoutCentredAbove = 40000;
constexpr int kLayoutFarFrom = 106667;

// Visits windows; Visit answers false to stop the walk.
class TWindowSpider {
public:
    virtual ~TWindowSpider() = default;
    virtual bool Visit(TWindow* window) = 0;
};

// Calls the window back on a schedule of its modal window's clock.
class TWindowAnim : public TAnimTask {
public:
    explicit TWindowAnim(TWindow* window) : mWindow(window) {}
    ~TWindowAnim() override;
    bool Animate() override;
    void ClearWindow() { mWindow = nullptr; }

private:
    TWindow* mWindow;
};

class TWindow {
public:
    TWindow();
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    static TWindow* Create();
    static TWindowFactory ClassId() { return &TWindow::Create; }
    // The live window with that id, or null.
    static TWindow* FindById(int id);

    virtual const char* GetClassName() const { return "TWindow"; }
    virtual bool IsKindOf(TWindowFactory id) const { return id == ClassId(); }
    virtual bool OnActivate() { return true; }
    virtual void Init(TWindowStyle* style);
    virtual void PostInit(TWindowStyle* style);
    virtual void Draw() {}
    virtual void PostDraw() {}
    virtual bool AddChild(TWindow* child, bool activate);
    virtual void RemoveChild(TWindow* child);
    virtual void OnModalPopped() {}
    virtual void SetScroll(float, bool) {}
    virtual bool OnMessage(TMessage*) { return false; }
    virtual bool OnTick() { return false; }
    virtual bool OnMouseDown(const TPoint*) { return false; }
    virtual bool OnMouseButton(const TPoint*, int) { return false; }
    virtual bool OnMouseUp(const TPoint*) { return false; }
    virtual bool OnMouseMove(const TPoint*) { return false; }
    virtual bool OnMouseLeave() { return false; }
    virtual bool OnChar(uint8_t) { return false; }
    virtual bool OnKeyDown(uint8_t, int) { return false; }
    virtual bool OnKeyUp(uint8_t) { return false; }
    virtual bool OnMouseHover(const TPoint*) { return false; }
    virtual void OnFocus(TWindow*) {}

    TString GetName() const { return mName; }
    void SetName(const TString& name) { mName = name; }
    TString GetIdText() const;
    int GetId() const { return mId; }
    TWindow* GetParent() const { return mParent; }
    TWindow* SetParent(TWindow* parent);
    const std::list<TWindow*>& GetChildren() const { return mChildren; }
    uint32_t GetFlags() const { return mFlags; }
    const TRect& GetRect() const { return mRect; }
    int GetWidth() const { return mRect.Width(); }
    int GetHeight() const { return mRect.Height(); }

    void MoveTo(int x, int y);
    void SetSize(int width, int height);
    void SetFlags(uint32_t value);
    TRect GetLocalRect() const { return TRect(0, 0, GetWidth(), GetHeight()); }
    TRect GetScreenRect() const;
    void LocalToParent(TPoint* p) const;
    void ParentToLocal(TPoint* p) const;
    void ScreenToLocal(TPoint* p) const;
    bool IsVisible() const;
    TModalWindow* GetModalParent() const;
    // This window when it is a modal window, else its modal parent.
    TModalWindow* GetOwningModal();
    TWindow* FindChild(const TString& name, int depth);
    TWindow* ChildAt(const TPoint* point);
    TWindow* HitTest(const TPoint* point, int depth);
    bool WalkTree(TWindowSpider* spider, bool reverse);
    bool DrawTree();
    void DispatchEvent(const TEvent* event, bool focusDone);
    void ApplyLayout(TWindowStyle* style);
    void FitToChildren();
    void DeleteChildren();
    TWindowAnim* GetAnimation();
    void StartAnimation(int delayMs, bool repeat, bool fromNow, bool catchUp);
    void DetachAnimation();
    void ClearAnimationPointer() { mAnimation = nullptr; }
    bool IsInside(const TWindow* ancestor) const;  // ancestor is this window or above it

protected:
    // Sets bits below 0x100, which SetFlags keeps (modal root, focus taker, group start).
    void AddLowFlags(uint32_t bits) { mFlags |= bits & 0xFFu; }

private:
    TWindow* ChildAtFrom(const TPoint* point, std::list<TWindow*>::iterator from);
    // Tells the owning modal window whether this window covers it against the given size.
    void UpdateCover(int referenceWidth, int referenceHeight, bool haveReference);
    void PostPressAnyKey(const TEvent* event);

    TWindow* mParent = nullptr;
    std::list<TWindow*> mChildren;
    TRect mRect;
    TString mName;
    uint32_t mFlags = kWindowVisible;
    int mId;
    TWindowAnim* mAnimation = nullptr;
};

// The value of a layout position against an extent (centred, from the far edge, plain).
int ResolveLayoutValue(int position, int extent, int size, bool alignPresent);
// The axis rule: shifts the position by a centred or far alignment, then resolves position and
// size against the parent's extent. An alignment of size 0 stops it, and so does no parent.
void ResolveLayoutAxis(int& position, int& size, int extent, bool hasParent, bool centre, bool far, bool alignPresent);

// Asks the window manager, when there is one, to draw the tree again.
void RequestRedraw();
// The event codes that carry a pointer position.
bool IsPointerEvent(int code);

// The window as a button, or null.
TButton* CastToButton(TWindow* window);
// Shows or hides the window; a button hidden under the mouse lets go of its hover, or it would
// come back lit.
void SetWindowShown(TWindow& window, bool on);

// Spiders used by the window classes.
class TModalPoppedSpider : public TWindowSpider {
public:
    bool Visit(TWindow* window) override;
};

class TWindowClearFlags : public TWindowSpider {
public:
    TWindowClearFlags(uint32_t mask, bool recursive) : mMask(mask), mRecursive(recursive) {}
    bool Visit(TWindow* window) override;

private:
    uint32_t mMask;
    bool mRecursive;
};
