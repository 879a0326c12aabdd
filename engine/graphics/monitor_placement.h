// Placing a window rectangle on a monitor area: centred in it, or pushed inside it.
#pragma once
#include "engine/core/rect.h"

constexpr int kPlaceCentre = 1;    // centre the rectangle in the area
constexpr int kPlaceWorkArea = 2;  // the area is the monitor's work area, not the whole monitor

namespace tw::platform {
class Window;
}

// `area` is the monitor the caller picked for the flags. The size never changes; a rectangle larger
// than the area is centred with a negative offset, or pushed to the area's left and top edges.
TRect PlaceRectOnMonitor(const TRect& rect, const TRect& area, int flags);

// Moves a window by PlaceRectOnMonitor on the monitor nearest to it, without resizing it. A back end
// that knows no monitor places it on the display device's desktop.
void PlaceWindowOnMonitor(tw::platform::Window& window, int flags);
