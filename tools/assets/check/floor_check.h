// The shop floor held to what a player must see and click: a built world furnished as a story
// week or a challenge level has it, each pickable thing's share of its drawn pixels that the
// frame shows and that a click there picks (at both ends of the view's pan and in the middle),
// and the cells that two fittings' footprints share.
#pragma once
#include "engine/core/rect.h"
#include "engine/core/uninitialised_allocator.h"
#include "engine/core/vec.h"
#include "game/actors/cell_pos.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class FRActor;
class FRPetCage;
class ShopWorld;

// Below these shares a thing counts as hidden: what it draws must show and answer a click nearly
// everywhere a player aims at it.
constexpr float kFloorMinVisible = 0.6f;
constexpr float kFloorMinClickable = 0.6f;

// Furnishes a built story world as week `week` can have it: every fitting, supply and accessory
// unlocked by then, each cage's slots stocked. With `older` the fish tanks and the plain bird
// cage stand instead of the fittings that replace them.
void FurnishStoryWeek(ShopWorld& world, int week, bool older);
// What decides the look of a furnished story week: its fittings, season and store pet.
std::string StoryFloorKey(ShopWorld& world);
// Stops what would walk in front of the fittings while the floor is measured: customers, visitors,
// escapes and the tutorial.
void QuietFloor(ShopWorld& world);
// Feeds and cleans every cage: fed and clean, a cage shows its pets in colour, without dirt over
// them or a need's icon.
void CareForCages(ShopWorld& world);

// Puts a bowl on each fill station the world has, as the keeper leaves them there to fill.
void PutBowlsInUse(ShopWorld& world);
// Fills the spots customers wait at as in a busy shop: one customer waiting with its wish at
// each counter spot, each of another kind; or, given a spot, only that spot's.
void FillCustomerSpots(ShopWorld& world, int onlySpot = -1);

struct PickableThing {
    PickableThing(std::string thingName, FRActor* drawnBy, FRActor* pickedAs)
        : name(std::move(thingName)), drawn(drawnBy), picked(pickedAs) {}
    std::string name;
    FRActor* drawn = nullptr;   // whose picture is measured
    FRActor* picked = nullptr;  // what a click on it must find; none for a thing only watched
    // A picture drawn besides `drawn`'s sprite (a bowl its station holds, a customer's wish
    // bubble, the bowls on the dispenser's shelf): how the frame leaves it out or shows it, how it
    // is drawn alone on top, and the rectangle it is drawn in on the screen.
    std::function<void(bool)> show;
    std::function<void()> drawAlone;
    std::function<TRect()> bounds;
    // What else a click may find and still take it: the bowl a fill station holds.
    std::function<const FRActor*()> heldItem;
    // Where a bubble's tail ends, which must touch `drawn`'s figure; none for other things.
    std::function<TVec2()> tailEnd;
};
// Every thing on the floor a player clicks: the pets in each cage's slots, the supply stacks,
// accessories, stations, bowls in use, the mop, the doghouse with its resting pet, and the
// customers with the wish bubbles of those who wait; and the cleanbot, watched but not clicked.
std::vector<PickableThing> PickableThings(ShopWorld& world);
// The fittings and figures whose pictures may stand in front of a pickable thing, by name.
std::vector<PickableThing> FloorDrawings(ShopWorld& world);

// A frame's 800 x 600 ARGB pixels; those outside the region it was drawn in hold anything. Not
// zeroed when made: the check takes tens of thousands of 2 MB frames and reads only the region each
// was drawn in, and zeroing them was a tenth of its time.
using FloorPixels = std::vector<uint32_t, UninitialisedAllocator<uint32_t>>;

// Draws the world's frame, then `after` on top, and returns its pixels; only those in `region`
// need be drawn.
using FloorFrameSource = std::function<FloorPixels(const std::function<void()>& after, const TRect& region)>;

// A pet's stock number stands within this many pixels of the pixels its pet draws: a number away
// from its pet reads as another's.
constexpr int kStockNumberMaxGap = 12;
// And nearly all the pixels it draws show, in some view where its pet is judged, at its worst
// moment: a digit partly behind a fitting or a customer reads as another or not at all.
constexpr float kStockNumberMinShown = 0.95f;

struct FloorRow {
    std::string setting, view, object, cover;
    float visible = 0, clickable = 0;
    float minVisible = kFloorMinVisible;  // a stock number's row asks for more
    bool Passes() const { return visible >= minVisible && clickable >= kFloorMinClickable; }
};
// One row per pickable thing and view where the thing stands wholly on the screen below the HUD,
// and one per shown stock number: its share shown in its best view at its worst moment;
// a thing that no view shows whole gets a failing row that names what cuts it, a pet outside the
// shape its own cage draws one that says so, a pen's food gauge off the pen's floor one too, and a
// wish bubble whose tail ends off its customer one too. A pet is
// measured at `moments` moments, each reached by ticking the world `ticksBetween` times, and its
// row is its worst moment. What covers a hidden thing is named when `nameCovers` (by default
// always) asks for it by the thing's name.
std::vector<FloorRow> MeasureFloor(ShopWorld& world, const FloorFrameSource& frame, const std::string& setting,
                                   int moments = 1, int ticksBetween = 0,
                                   const std::function<bool(const std::string&)>& nameCovers = {});

// The tutorial's pointer at each thing a tutorial step points at: drawn within this many pixels
// of its target, and with at most this share of its pixels on another thing the player picks.
constexpr int kPointerMaxGap = 8;
constexpr float kPointerMaxOnOthers = 0.02f;
struct PointerRow {
    std::string setting, target, view, standsOn;
    int gap = 0;            // pixels between the pointer and its target's picture
    float onOthers = 0;     // share of the pointer's pixels over other pickable things
    bool shown = false;
    bool Passes() const { return shown && gap <= kPointerMaxGap && onOthers <= kPointerMaxOnOthers; }
};
// The pointer at each tutorial target the world has, in the first view that shows the target whole.
std::vector<PointerRow> MeasurePointers(ShopWorld& world, const FloorFrameSource& frame, const std::string& setting);
// The pointer at each of the world's things named as a tutorial names them ("customer 0",
// "escapee 0", "mess 0"), with the part named.
std::vector<PointerRow> MeasurePointers(ShopWorld& world, const FloorFrameSource& frame, const std::string& setting,
                                        const std::vector<std::pair<std::string, std::string>>& steps);

// A cage by name ("the fish tank"), and the cages the world draws, in its own order of kinds.
std::string CageName(const FRPetCage& cage);
std::vector<FRPetCage*> PresentCages(ShopWorld& world);

struct Footprint {
    std::string name;
    std::vector<CellPos> cells;
    bool fixed = false;  // placed by the world's table of fixed fittings, not by the layout files
};
// The movable fittings' cells as "tools/layouts/footprints.txt" lists them; empty when unreadable.
std::vector<Footprint> ReadMovableFootprints(const std::string& path);
// The footprints of the fittings the world has: the fixed ones as the world stamps them, the
// movable ones given.
std::vector<Footprint> PresentFootprints(ShopWorld& world, const std::vector<Footprint>& movable);
struct SharedCells {
    std::string first, second;
    std::vector<CellPos> cells;
    bool fixed = false;  // both are fixed fittings
};
std::vector<SharedCells> FindSharedCells(const std::vector<Footprint>& footprints);

// The rows as a table, widest names first column.
std::string FloorTable(const std::vector<FloorRow>& rows);
