// A station whose picture holds named click areas: the world's hotspot questions (which area is
// under a point, where to stand at one, where a click aims) answered from those areas.
#pragma once
#include "game/actors/actor.h"
#include "game/actors/station_hotspots.h"

class FRHotspotStation : public FRActor {
public:
    using FRActor::FRActor;

    const StationHotspots& GetHotspots() const { return mHotspots; }

    TString GetHotspotAt(const TVec2& point) override;
    // At a hotspot's name, its anchor; at any other, the actor's own.
    void GetAnchorPoint(TVec2& point, int horizontal, const TString& hotspot) override;
    // The centre of the hotspot under (x, y), else the sprite's position; on the screen.
    void GetScreenPosition(TVec2& point, int x, int y) override;

protected:
    StationHotspots mHotspots;
};
