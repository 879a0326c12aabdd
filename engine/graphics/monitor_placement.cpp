// Placing a window rectangle on a monitor area.
#include "engine/graphics/monitor_placement.h"
#include <algorithm>

TRect PlaceRectOnMonitor(const TRect& rect, const TRect& area, int flags)
{
    const int width = rect.Width(), height = rect.Height();
    int left, top;
    if (flags & kPlaceCentre) {
        left = area.left + (area.Width() - width) / 2;
        top = area.top + (area.Height() - height) / 2;
    } else {
        left = std::max(area.left, std::min(rect.left, area.right - width));
        top = std::max(area.top, std::min(rect.top, area.bottom - height));
    }
    return TRect(left, top, left + width, top + height);
}
