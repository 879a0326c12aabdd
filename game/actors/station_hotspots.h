// The named click areas on a bowl-line station's picture ("circle", "brown", "water" ...): laid
// out from the station's top-left corner, tested in their order, right and bottom edges outside.
#pragma once
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"

// A hotspot relative to the station's top-left corner: [left, right) x [top, bottom).
struct HotspotSpec {
    const char* name;
    int left, right, top, bottom;
};

class StationHotspots {
public:
    static constexpr int kMaxSpots = 4;

    // The corner is truncated to whole pixels; specs past kMaxSpots are ignored.
    void Layout(const TVec2& corner, const HotspotSpec* specs, int count);

    int GetCount() const { return mCount; }
    // The first hotspot containing the point, or -1.
    int IndexAt(const TVec2& point) const;
    // The hotspot of that name, or -1.
    int IndexOf(const TString& name) const;
    const TRect& GetRect(int index) const { return mRects[index]; }
    const TVec2& GetCentre(int index) const { return mCentres[index]; }

    // The name of the hotspot under the point, or "".
    TString NameAt(const TVec2& point) const;
    // For a hotspot's name: its vertical centre at its left edge (0), right edge (2) or centre
    // (any other alignment); false for another name.
    bool AnchorOf(TVec2& point, int alignment, const TString& name) const;

private:
    const char* mNames[kMaxSpots] = {};
    TRect mRects[kMaxSpots];
    TVec2 mCentres[kMaxSpots];
    int mCount = 0;
};
