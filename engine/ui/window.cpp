// The window tree node: child list, placement, hit testing, walks, drawing and event routing.
#include "engine/ui/window.h"

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/alignment.h"
#include "engine/ui/button.h"
#include "engine/ui/message.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_style.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Keeps a tree of windows and routes layout, drawing and input through it. Rectangles are stored
// relative to the parent, so drawing, hit testing and event routing convert coordinates at each
// level. Child lists run from topmost to bottommost: hit tests read them forward, drawing reads
// them backward. An event starts at one window and, until a handler takes it, passes to siblings
// behind or up to the parent, ending at a modal root. Modal windows found through the parent links
// own the animation tasks and record which windows cover them, so those links must still stand
// when a cover is withdrawn.
int gNextWindowId = 0;

// The map is built on first use, so a window created during static initialisation still finds it
// ready.
std::unordered_map<int, TWindow*>& LiveWindows() {
    static std::unordered_map<int, TWindow*> windows;
    return windows;
}

// Raises the two values to the right and bottom edges of every visited window.
class GetLargest : public TWindowSpider {
public:
    // Child rectangles are in the parent's coordinates, so the largest right and bottom edges are
    // directly the width and height the parent needs. Both start at 0, so an empty window measures
    // 0 by 0.
    bool Visit(TWindow* window) override {
        mRight = std::max(mRight, window->GetRect().right);
        mBottom = std::max(mBottom, window->GetRect().bottom);
        return true;
    }
    int mRight = 0;
    int mBottom = 0;
};

// Removes every visited child from its parent and schedules it for deletion.
class ChildrenDelete : public TWindowSpider {
public:
    explicit ChildrenDelete(TWindow* owner) : mOwner(owner) {}
    // The child leaves the parent's list before it is deleted, so no dangling pointer stays there.
    // With a manager the deletion is handed over through DeleteLater; without one it happens at
    // once.
    bool Visit(TWindow* window) override {
        mOwner->RemoveChild(window);
        if (TWindowManager* manager = TWindowManager::Get())
            manager->DeleteLater(window);
        else
            delete window;
        return true;
    }

private:
    TWindow* mOwner;
};

}  // namespace

void RequestRedraw() {
    if (TWindowManager* manager = TWindowManager::Get())
        manager->Invalidate();
}

bool IsPointerEvent(int code) {
    return code == kEventMouseDown || code == kEventMouseButton || code == kEventMouseUp || code == kEventMouseMove ||
           code == kEventMouseHover;
}

// Window and task point at each other, and whichever dies first clears the other's pointer. The
// window's destructor does the same from its side through ClearWindow, after which Animate answers
// false.
TWindowAnim::~TWindowAnim() {
    if (mWindow)
        mWindow->ClearAnimationPointer();
}

bool TWindowAnim::Animate() { return mWindow ? mWindow->OnTick() : false; }

// Ids count up and are not handed back on deletion, so an id kept from a dead window finds null
// instead of a newer window.
TWindow::TWindow() : mId(gNextWindowId++) { LiveWindows()[mId] = this; }

TWindow::~TWindow() {
    if (mAnimation) {
        mAnimation->ClearWindow();
        mAnimation = nullptr;
    }
    RequestRedraw();
    // The cover is withdrawn while mParent is still set, because GetModalParent climbs the parent
    // links.
    if (TModalWindow* modal = GetModalParent())
        modal->SetCovered(this, false);
    // A window owns its children. They are moved to a local list and lose their parent first, so a
    // child's destructor cannot climb into this half-destroyed window or find itself in its list.
    std::list<TWindow*> children;
    children.swap(mChildren);
    for (TWindow* child : children) {
        child->mParent = nullptr;
        delete child;
    }
    if (TWindowManager* manager = TWindowManager::Get())
        manager->ForgetWindow(this);
    LiveWindows().erase(mId);
}

TWindow* TWindow::Create() { return new TWindow(); }

TWindow* TWindow::FindById(int id) {
    auto found = LiveWindows().find(id);
    return found == LiveWindows().end() ? nullptr : found->second;
}

void TWindow::Init(TWindowStyle* style) {
    SetName(style->GetString("name", ""));
    ApplyLayout(style);
}

void TWindow::PostInit(TWindowStyle* style) {
    // Fitting comes first because ApplyLayout keeps a size that is already non-zero. The second
    // layout pass fills in what Init had to leave open, for example while the parent had no size
    // yet.
    if (style->GetBool("fit", false))
        FitToChildren();
    ApplyLayout(style);
}

TString TWindow::GetIdText() const { return TString::Format("%8x", static_cast<unsigned>(mId)); }

TWindow* TWindow::SetParent(TWindow* parent) {
    TWindow* previous = mParent;
    mParent = parent;
    return previous;
}

void TWindow::MoveTo(int x, int y) {
    const int width = GetWidth(), height = GetHeight();
    mRect = TRect(x, y, x + width, y + height);
    RequestRedraw();
}

void TWindow::SetSize(int width, int height) {
    mRect.right = mRect.left + width;
    mRect.bottom = mRect.top + height;
    RequestRedraw();
    TWindowManager* manager = TWindowManager::Get();
    TWindow* root = manager ? manager->GetRootWindow() : nullptr;
    UpdateCover(root ? root->GetWidth() : 0, root ? root->GetHeight() : 0, root != nullptr);
}

// Only bits 8 to 15 come from the value; the low byte stays and higher bits are dropped. With
// flags 0x101, a value of 0x800 gives 0x801: the modal root bit survives but the visible bit is
// gone, so callers start from GetFlags.
void TWindow::SetFlags(uint32_t value) {
    mFlags = (mFlags & 0xFFu) | (value & 0xFF00u);
    TModalWindow* modal = GetModalParent();
    UpdateCover(modal ? modal->GetWidth() : 0, modal ? modal->GetHeight() : 0, modal != nullptr);
}

void TWindow::UpdateCover(int referenceWidth, int referenceHeight, bool haveReference) {
    TModalWindow* modal = GetModalParent();
    if (!modal)
        return;
    // Covering needs the flag and an exact match of both sizes. Without a reference the answer is
    // false, which also withdraws an earlier cover.
    const bool covers =
        haveReference && (mFlags & kWindowCovers) && GetWidth() == referenceWidth && GetHeight() == referenceHeight;
    modal->SetCovered(this, covers);
}

TRect TWindow::GetScreenRect() const {
    TRect rect = mRect;
    // Both edges shift by the ancestor's left or top, so the size is unchanged.
    for (const TWindow* w = mParent; w; w = w->mParent) {
        rect.left += w->mRect.left;
        rect.right += w->mRect.left;
        rect.top += w->mRect.top;
        rect.bottom += w->mRect.top;
    }
    return rect;
}

void TWindow::LocalToParent(TPoint* p) const {
    p->x += mRect.left;
    p->y += mRect.top;
}

void TWindow::ParentToLocal(TPoint* p) const {
    p->x -= mRect.left;
    p->y -= mRect.top;
}

void TWindow::ScreenToLocal(TPoint* p) const {
    const TRect screen = GetScreenRect();
    p->x -= screen.left;
    p->y -= screen.top;
}

// Every window up to the nearest modal root must have the visible flag. A chain that ends without
// a modal root counts as hidden, so ChildAtFrom finds no ordinary child in a detached tree.
bool TWindow::IsVisible() const {
    for (const TWindow* w = this; w; w = w->mParent) {
        if (!(w->mFlags & kWindowVisible))
            return false;
        if (w->mFlags & kWindowModalRoot)
            return true;
    }
    return false;
}

// The search starts above this window, and the nearest flagged ancestor decides: if it is not a
// TModalWindow the answer is null, even if one lies further up.
TModalWindow* TWindow::GetModalParent() const {
    for (TWindow* w = mParent; w; w = w->mParent) {
        if (w->mFlags & kWindowModalRoot)
            return w->IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(w) : nullptr;
    }
    return nullptr;
}

TModalWindow* TWindow::GetOwningModal() {
    if (IsKindOf(TModalWindow::ClassId()))
        return static_cast<TModalWindow*>(this);
    return GetModalParent();
}

bool TWindow::IsInside(const TWindow* ancestor) const {
    for (const TWindow* w = this; w; w = w->mParent)
        if (w == ancestor)
            return true;
    return false;
}

// Depth first, starting with this window, so of several equal names the first one met wins. Depth
// 0 tests this window alone; a negative depth never counts down to 0 and searches the whole
// subtree.
TWindow* TWindow::FindChild(const TString& name, int depth) {
    if (mName == name)
        return this;
    if (depth == 0)
        return nullptr;
    for (TWindow* child : mChildren)
        if (TWindow* found = child->FindChild(name, depth - 1))
            return found;
    return nullptr;
}

// The point is in this window's coordinates. Answering this window, not null, means no child was
// hit, and callers compare against that.
TWindow* TWindow::ChildAtFrom(const TPoint* point, std::list<TWindow*>::iterator from) {
    for (auto it = from; it != mChildren.end(); ++it) {
        TWindow* child = *it;
        if (child->IsVisible() && child->mRect.Contains(*point))
            return child;
    }
    return this;
}

TWindow* TWindow::ChildAt(const TPoint* point) { return ChildAtFrom(point, mChildren.begin()); }

// Descends to the deepest window under the point, converting the point at each level. A positive
// depth that runs out before that window gives null; -1 has no limit and gives a window. This
// window's own rectangle is not tested.
TWindow* TWindow::HitTest(const TPoint* point, int depth) {
    if (depth == 0)
        return nullptr;
    TWindow* child = ChildAt(point);
    if (child == this)
        return this;
    TPoint local = *point;
    child->ParentToLocal(&local);
    return child->HitTest(&local, depth - 1);
}

// Visits direct children only; a spider that wants the whole subtree calls WalkTree again from
// Visit. The copy holds plain pointers, so a visit must not delete a sibling that is still to
// come.
bool TWindow::WalkTree(TWindowSpider* spider, bool reverse) {
    // A copy, so a spider may take the visited child out of the list.
    const std::vector<TWindow*> children(mChildren.begin(), mChildren.end());
    if (reverse) {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!spider->Visit(*it))
                return false;
    } else {
        for (TWindow* child : children)
            if (!spider->Visit(child))
                return false;
    }
    return true;
}

bool TWindow::DrawTree() {
    if (!(mFlags & kWindowVisible))
        return false;
    TRenderFacade* facade = TRenderFacade::Get();
    const TRect screen = GetScreenRect();
    TRect clip;
    // Intersecting with the current clip nests the clips, so a child cannot draw outside its
    // ancestors. An empty result still answers true, since false is kept for a hidden window.
    clip.Intersect(facade->GetClipRect(), screen);
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return true;
    const bool pushViewport = screen.right != 0;
    if (pushViewport)
        facade->PushViewport(screen);
    facade->PushClipRect(clip);
    Draw();
    // Back to front, so the topmost child is painted last. Modal roots among the children are left
    // out of this pass.
    const std::vector<TWindow*> children(mChildren.rbegin(), mChildren.rend());
    for (TWindow* child : children)
        if (!(child->mFlags & kWindowModalRoot))
            child->DrawTree();
    // Runs after the children but inside the same clip and viewport, so it paints over them.
    PostDraw();
    facade->PopClipRect();
    if (pushViewport)
        facade->PopViewport();
    return true;
}

// Turns an unhandled mouse release or key press into a message; a key with code 0x41 gives
// "raw:A". Other events post nothing.
void TWindow::PostPressAnyKey(const TEvent* event) {
    TString text;
    if (event->code == kEventMouseUp)
        text = "mouse:up";
    else if (event->code == kEventKeyDown)
        text = TString("raw:") + static_cast<char>(event->param & 0xFF);
    else
        return;
    if (TWindowManager* manager = TWindowManager::Get())
        manager->PostMessage(new TMessage(kPressAnyKey, text, nullptr));
}

void TWindow::DispatchEvent(const TEvent* event, bool focusDone) {
    const TPoint point(event->x, event->y);
    bool handled = false;
    switch (event->code) {
    case kEventMouseDown: handled = OnMouseDown(&point); break;
    case kEventMouseButton: handled = OnMouseButton(&point, event->param); break;
    case kEventMouseUp: handled = OnMouseUp(&point); break;
    case kEventMouseMove: handled = OnMouseMove(&point); break;
    case kEventMouseHover: handled = OnMouseHover(&point); break;
    case kEventKeyDown: handled = OnKeyDown(static_cast<uint8_t>(event->param & 0xFF), event->modifiers); break;
    case kEventKeyUp: handled = OnKeyUp(static_cast<uint8_t>(event->param & 0xFF)); break;
    case kEventChar: handled = OnChar(static_cast<uint8_t>(event->param & 0xFF)); break;
    default: break;
    }
    // Focus goes to the nearest focus-taking window at or above the first window that gets the
    // press, whether or not the press was handled. The flag is then set even if none was found, so
    // windows reached later do not move the focus again.
    if (event->code == kEventMouseDown && !focusDone) {
        for (TWindow* w = this; w; w = w->mParent) {
            if (w->mFlags & kWindowTakesFocus) {
                if (TWindowManager* manager = TWindowManager::Get())
                    manager->SetFocus(w);
                break;
            }
        }
        focusDone = true;
    }
    if (handled)
        return;
    // A modal root is the end of the route: nothing passes to windows behind or above it.
    if (mFlags & kWindowModalRoot) {
        PostPressAnyKey(event);
        return;
    }
    TEvent travel = *event;
    TPoint p = point;
    const bool pointer = IsPointerEvent(event->code);
    if (pointer)
        LocalToParent(&p);
    TWindow* parent = mParent;
    if (!parent)
        return;
    auto self = std::find(parent->mChildren.begin(), parent->mChildren.end(), this);
    TWindow* below = nullptr;
    if (pointer && self != parent->mChildren.end()) {
        // The search begins after this window in the list, so only siblings behind it are
        // considered, and the event cannot return to one in front.
        TWindow* found = parent->ChildAtFrom(&p, std::next(self));
        if (found != parent)
            below = found;
    }
    travel.x = p.x;
    travel.y = p.y;
    if (below) {
        TPoint inBelow = p;
        below->ParentToLocal(&inBelow);
        TWindow* target = below->HitTest(&inBelow, -1);
        // Subtracts the origin of each window from the target up to the parent. With p at
        // (130,70), a sibling at (100,50) and a target at (10,5) inside it, the target receives
        // (20,15). If it declines, its own dispatch carries the event onward, so this call stops
        // here.
        TPoint local = p;
        for (TWindow* w = target; w && w != parent; w = w->mParent)
            w->ParentToLocal(&local);
        travel.x = local.x;
        travel.y = local.y;
        target->DispatchEvent(&travel, focusDone);
        return;
    }
    parent->DispatchEvent(&travel, focusDone);
}

// With extent 640 and size 100, position 80000 centres at 270, 159990 gives 630 from the far edge,
// and -10 also gives 630. When an alignment is given, a negative position stays as it is, since
// the alignment shift may have produced it.
int ResolveLayoutValue(int position, int extent, int size, bool alignPresent) {
    if (position >= kLayoutFarFrom)
        return position + extent - kLayoutMax;
    if (position > kLayoutCentredAbove)
        return extent / 2 - size / 2 + (position - kLayoutCenter);
    if (position < 0 && !alignPresent)
        return extent + position;
    return position;
}

void ResolveLayoutAxis(int& p, int& s, int extent, bool hasParent, bool centre, bool far, bool alignPresent) {
    // Positions in the centred band skip the shift, because ResolveLayoutValue already takes off
    // half the size. For far alignment, 160000 with size 100 becomes 159900, which resolves to 540
    // in an extent of 640.
    if (p < kLayoutCentredAbove || p >= kLayoutFarFrom) {
        if (centre) {
            if (s == 0)
                return;
            p -= s / 2;
        } else if (far) {
            if (s == 0)
                return;
            p -= s;
        }
    }
    if (!hasParent)
        return;
    // Handles a stretched size with a centre-based position. In an extent of 640 with size 160000,
    // position 80010 gives start 20 and size 620, while 79990 gives start 0 and size 620.
    auto margin = [&]() {
        const int q = p >= kLayoutFarFrom ? p + extent - kLayoutMax : p - kLayoutCenter;
        if (q >= 0) {
            s = s + extent - 2 * q - kLayoutMax;
            p = 2 * q;
        } else {
            s = s + extent + 2 * q - kLayoutMax;
            p = 0;
        }
    };
    if (s > kLayoutCenter) {
        if (p > kLayoutCentredAbove) {
            margin();
        } else {
            p = ResolveLayoutValue(p, extent, s, alignPresent);
            // The size is measured from the resolved position, so p must be computed first:
            // position 10 and size 160000 in an extent of 640 give size 630.
            s = s + extent - p - kLayoutMax;
        }
    } else if (s >= 0) {
        p = ResolveLayoutValue(p, extent, s, alignPresent);
    } else {
        // A negative size extends back from the position: position 100 with size -50 becomes
        // position 50 with size 50.
        s = -s;
        if (s <= kLayoutCenter)
            p = ResolveLayoutValue(p, extent, s, alignPresent) - s;
        else if (p > kLayoutCentredAbove)
            margin();
    }
}

void TWindow::ApplyLayout(TWindowStyle* style) {
    int x = style->GetInt("x", 0);
    int y = style->GetInt("y", 0);
    int w = style->GetInt("w", GetWidth());
    int h = style->GetInt("h", GetHeight());
    const int parentWidth = mParent ? mParent->GetWidth() : 0;
    const int parentHeight = mParent ? mParent->GetHeight() : 0;
    if (mParent) {
        // Values counted from the parent's centre or far edge mean nothing while the parent's
        // extent is 0. The whole layout is then left for a later call, not just that axis.
        if ((w < 0 || x < 0 || w > kLayoutCenter || x > kLayoutCentredAbove) && parentWidth == 0)
            return;
        if ((h < 0 || y < 0 || h > kLayoutCenter || y > kLayoutCentredAbove) && parentHeight == 0)
            return;
    }
    if (((x > kLayoutCentredAbove || x < 0) && w == 0) || ((y > kLayoutCentredAbove || y < 0) && h == 0))
        return;
    const int align = style->GetInt("align", -1);
    const bool alignPresent = align != -1;
    const int bits = alignPresent ? align : 0;
    const bool hasParent = mParent != nullptr;
    ResolveLayoutAxis(x, w, parentWidth, hasParent, bits & kAlignHCenter, bits & kAlignRight, alignPresent);
    ResolveLayoutAxis(y, h, parentHeight, hasParent, bits & kAlignVCenter, bits & kAlignBottom, alignPresent);
    // Non-zero coordinates and sizes already set win over the description, so a repeated call
    // fills only the zeros.
    MoveTo(mRect.left != 0 ? mRect.left : x, mRect.top != 0 ? mRect.top : y);
    SetSize(GetWidth() != 0 ? GetWidth() : w, GetHeight() != 0 ? GetHeight() : h);
}

void TWindow::FitToChildren() {
    GetLargest largest;
    WalkTree(&largest, false);
    SetSize(std::max(GetWidth(), largest.mRight), std::max(GetHeight(), largest.mBottom));
}

void TWindow::DeleteChildren() {
    ChildrenDelete spider(this);
    WalkTree(&spider, false);
}

// A new child becomes topmost; one already listed keeps its place. The parent is set before
// OnActivate so the child can reach its ancestors. On refusal the child is unlinked but not
// deleted, so it stays with the caller.
bool TWindow::AddChild(TWindow* child, bool activate) {
    if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end()) {
        mChildren.push_front(child);
        child->SetParent(this);
    }
    if (!activate)
        return true;
    if (child->OnActivate())
        return true;
    child->SetParent(nullptr);
    mChildren.remove(child);
    child->SetSize(child->GetWidth(), child->GetHeight());
    return false;
}

void TWindow::RemoveChild(TWindow* child) {
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end()) {
        RequestRedraw();
        mChildren.erase(it);
    }
    // Must come before the parent link is cleared, or the modal window could not be found and
    // would keep the cover. The child itself is not deleted.
    if (TModalWindow* modal = child->GetModalParent())
        modal->SetCovered(child, false);
    child->SetParent(nullptr);
}

// Creates the task on first use and hands it to the owning modal window, whose clock it follows.
// Outside a modal window the answer is null.
TWindowAnim* TWindow::GetAnimation() {
    if (mAnimation)
        return mAnimation;
    TModalWindow* modal = GetOwningModal();
    if (!modal)
        return nullptr;
    mAnimation = new TWindowAnim(this);
    modal->AddTask(mAnimation);
    mAnimation->SetClock(modal->GetClock());
    return mAnimation;
}

void TWindow::StartAnimation(int delayMs, bool repeat, bool fromNow, bool catchUp) {
    TWindowAnim* animation = GetAnimation();
    if (!animation) {
        // One flag serves all windows, so only the first such failure in the run is logged.
        static bool logged = false;
        if (!logged) {
            logged = true;
            LogPrintf("TWindow::StartAnimation: %s lies outside any modal window", GetClassName());
        }
        return;
    }
    animation->Schedule(delayMs, repeat, fromNow, catchUp);
}

// Cuts both links without deleting the task; the next GetAnimation creates a new one.
void TWindow::DetachAnimation() {
    if (mAnimation)
        mAnimation->ClearWindow();
    mAnimation = nullptr;
}

TButton* CastToButton(TWindow* window) {
    return window && window->IsKindOf(TButton::ClassId()) ? static_cast<TButton*>(window) : nullptr;
}

void SetWindowShown(TWindow& window, bool on) {
    const uint32_t flags = window.GetFlags();
    window.SetFlags(on ? (flags | kWindowVisible) : (flags & ~kWindowVisible));
    if (!on)
        if (TButton* button = CastToButton(&window))
            button->OnMouseLeave();
}

// Children are told before their parent, so the notice travels from the leaves upward.
bool TModalPoppedSpider::Visit(TWindow* window) {
    window->WalkTree(this, false);
    window->OnModalPopped();
    return true;
}

bool TWindowClearFlags::Visit(TWindow* window) {
    // The mask names the bits to keep. SetFlags preserves the low byte, so the mask can clear only
    // bits from 0x100 up.
    window->SetFlags(window->GetFlags() & mMask);
    if (mRecursive)
        window->WalkTree(this, false);
    return true;
}
