// Integer rectangle.
#include "engine/core/rect.h"

#include <algorithm>

// Stores edges exactly as given, even inverted ones, and builds unions and overlaps from plain
// minima and maxima of them.
TRect::TRect(const TPoint& topLeft, const TPoint& bottomRight) {
    FromEdges(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void TRect::FromEdges(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
    Validate();
}

void TRect::CopyFrom(const TRect& other) { FromEdges(other.left, other.top, other.right, other.bottom); }

bool TRect::Contains(const TPoint& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }

// An empty operand still counts: (0,0,0,0) with (10,10,20,20) gives (0,0,20,20).
void TRect::Union(const TRect& a, const TRect& b) {
    FromEdges(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom));
}

// The edges travel by value, so a or b may be this very rectangle.
void TRect::Intersect(const TRect& a, const TRect& b) {
    FromEdges(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom));
}

TRect IntersectRects(const TRect& a, const TRect& b) {
    TRect r;
    r.Intersect(a, b);
    return r;
}
