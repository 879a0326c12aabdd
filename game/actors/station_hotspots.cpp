// Hotspot layout and lookup of the bowl-line stations.
#include "game/actors/station_hotspots.h"

#include <cmath>

// Replaces the previous layout, turning corner-relative specs into the absolute rectangles and
// centres that the lookups below share, so it has to run again when the corner moves. Names are
// kept as pointers, so their strings must outlive this object.
void StationHotspots::Layout(const TVec2& corner, const HotspotSpec* specs, int count) {
    const int ax = int(corner.x), ay = int(corner.y);
    mCount = count < kMaxSpots ? count : kMaxSpots;
    for (int i = 0; i < mCount; ++i) {
        const HotspotSpec& s = specs[i];
        mNames[i] = s.name;
        mRects[i] = TRect(ax + s.left, ay + s.top, ax + s.right, ay + s.bottom);
        mCentres[i] =
            TVec2(float(mRects[i].left + mRects[i].right) * 0.5f, float(mRects[i].top + mRects[i].bottom) * 0.5f);
    }
}

int StationHotspots::IndexAt(const TVec2& point) const {
    // Floor rather than a cast: -0.5 becomes -1 and misses an area starting at 0, while truncation
    // would give 0 and hit it.
    const int x = int(std::floor(point.x)), y = int(std::floor(point.y));
    for (int i = 0; i < mCount; ++i) {
        const TRect& r = mRects[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return i;
    }
    return -1;
}

int StationHotspots::IndexOf(const TString& name) const {
    for (int i = 0; i < mCount; ++i)
        if (name == mNames[i])
            return i;
    return -1;
}

TString StationHotspots::NameAt(const TVec2& point) const {
    const int index = IndexAt(point);
    return index >= 0 ? TString(mNames[index]) : TString();
}

bool StationHotspots::AnchorOf(TVec2& point, int alignment, const TString& name) const {
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    const TRect& r = mRects[index];
    point.y = mCentres[index].y;
    // With left 10 and right 25, alignments 0, 1 and 2 give x 10, 17.5 and 25; the last is already
    // outside the area for IndexAt.
    point.x = alignment == 0 ? float(r.left) : alignment == 2 ? float(r.right) : mCentres[index].x;
    return true;
}
