// Integer rectangle; the right and bottom edges are exclusive.
#pragma once
#include "engine/core/point.h"

struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    TRect() = default;
    TRect(int l, int t, int r, int b) { FromEdges(l, t, r, b); }
    TRect(const TPoint& topLeft, const TPoint& bottomRight);

    void FromEdges(int l, int t, int r, int b);
    void CopyFrom(const TRect& other);
    void Validate() {}  // every way of setting the edges passes through here

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(const TPoint& p) const;
    void Union(const TRect& a, const TRect& b);
    // An empty overlap leaves right < left or bottom < top, not normalised.
    void Intersect(const TRect& a, const TRect& b);
};

// The overlap of two rectangles, as TRect::Intersect leaves it.
TRect IntersectRects(const TRect& a, const TRect& b);
