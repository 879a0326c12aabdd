// Hotspot stations: the actor's hotspot questions forwarded to the station's click areas.
#include "game/actors/hotspot_station.h"

#include "game/core/shop_world.h"

// Positions come from mHotspots first, with the base actor or the sprite as the fallback when no
// click area matches.
TString FRHotspotStation::GetHotspotAt(const TVec2& point) { return mHotspots.NameAt(point); }

void FRHotspotStation::GetAnchorPoint(TVec2& point, int horizontal, const TString& hotspot) {
    if (!mHotspots.AnchorOf(point, horizontal, hotspot))
        FRActor::GetAnchorPoint(point, horizontal, hotspot);
}

void FRHotspotStation::GetScreenPosition(TVec2& point, int x, int y) {
    const int index = mHotspots.IndexAt(TVec2(float(x), float(y)));
    // A negative index means that no area matched; 0 is a real area.
    point = index >= 0 ? mHotspots.GetCentre(index) : SpritePosition();
    if (mWorld)
        point += mWorld->GetViewOffset();
}
