// Placing a window rectangle on a monitor area.
#include "engine/graphics/monitor_placement.h"
#include "platform/display/display_device.h"
#include "platform/window/window.h"
#include <algorithm>

TRect PlaceRectOnMonitor(const TRect& rect, const TRect& area, int flags) {
    const int width = rect.Width(), height = rect.Height();
    int left, top;
    if (flags & kPlaceCentre) {
        // An 800 wide rectangle in an area from 0 to 1920 lands at 560; one 2000 wide lands at -40
        // and sticks out equally on both sides.
        left = area.left + (area.Width() - width) / 2;
        top = area.top + (area.Height() - height) / 2;
    } else {
        // The inner min pulls the right edge in, and the outer max has the last word, so an
        // oversized rectangle keeps its left edge visible. In an area from 0 to 1920, an 800 wide
        // rectangle at 1500 moves to 1120.
        left = std::max(area.left, std::min(rect.left, area.right - width));
        top = std::max(area.top, std::min(rect.top, area.bottom - height));
    }
    return TRect(left, top, left + width, top + height);
}

void PlaceWindowOnMonitor(tw::platform::Window& window, int flags) {
    tw::platform::ScreenRect area;
    if (!window.GetMonitorArea((flags & kPlaceWorkArea) != 0, area)) {
        const tw::platform::DesktopInfo desktop = tw::platform::DisplaySystem::Get().GetDesktop();
        area = tw::platform::ScreenRect{0, 0, desktop.width, desktop.height};
    }
    const tw::platform::ScreenRect frame = window.GetFrameRect();
    const TRect placed = PlaceRectOnMonitor(TRect(frame.left, frame.top, frame.right, frame.bottom),
                                            TRect(area.left, area.top, area.right, area.bottom), flags);
    // A frame already in place is not moved.
    if (placed.left != frame.left || placed.top != frame.top)
        window.MoveFrameTo(placed.left, placed.top);
}
