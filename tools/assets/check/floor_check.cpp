// The floor check: the pickable things, and the frame-by-frame visibility and picking measure.
#include "tools/assets/check/floor_check.h"
#include "tools/assets/check/floor_shapes.h"
#include "engine/core/point.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "game/actors/customer.h"
#include "game/actors/pet_accessory.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/core/supply_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace {

constexpr int kWidth = 800, kHeight = 600;
// A pixel belongs to a drawing when hiding the drawing moves one of its channels this far.
constexpr int kChannelStep = 24;
// Clicks are tried on every third pixel each way.
constexpr int kPickStride = 3;

// Pictures are hit-tested as the world's picking does, at no offset and full alpha.
const DrawParams kPlain(TVec2(0.0f, 0.0f), 1.0f, 1.0f);
const char* const kColourNames[kPetColourCount] = {"red", "yellow", "green", "blue", "exotic"};
const char* const kSceneryNames[kScenerySlotCount] = {"the back counter",
                                                      "the left parrot counter",
                                                      "the right parrot counter",
                                                      "the parrot counter's middle",
                                                      "the back counter's top",
                                                      "the left parrot counter's top",
                                                      "the right parrot counter's top",
                                                      "the large bird cage's shadow",
                                                      "the doghouse",
                                                      "the sales counter"};

bool Differs(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > kChannelStep || d < -kChannelStep)
            return true;
    }
    return false;
}

// Where two frames differ inside `region` (outside it the mask stays 0).
std::vector<uint8_t> DiffMask(const FloorPixels& a, const FloorPixels& b, const TRect& region) {
    std::vector<uint8_t> mask(a.size());
    for (int y = std::max(region.top, 0); y < std::min(region.bottom, kHeight); ++y)
        for (int x = std::max(region.left, 0); x < std::min(region.right, kWidth); ++x) {
            const size_t i = size_t(y * kWidth + x);
            if (i < b.size())
                mask[i] = Differs(a[i], b[i]) ? 1 : 0;
        }
    return mask;
}

// Marks in `claimed` the pixels of `region` set in both `wanted` and `shows` and not claimed
// before; how many.
int Claim(const std::vector<uint8_t>& wanted, const std::vector<uint8_t>& shows, std::vector<uint8_t>& claimed,
          const TRect& region) {
    int count = 0;
    for (int y = std::max(region.top, 0); y < std::min(region.bottom, kHeight); ++y)
        for (int x = std::max(region.left, 0); x < std::min(region.right, kWidth); ++x) {
            const size_t i = size_t(y * kWidth + x);
            if (wanted[i] && shows[i] && !claimed[i]) {
                claimed[i] = 1;
                ++count;
            }
        }
    return count;
}

TAnimatedSprite* SpriteOf(FRActor* actor) { return actor ? actor->GetSprite().get() : nullptr; }

// The frame with one drawing hidden: its picture, or what the thing's own switch hides.
FloorPixels FrameWithout(const PickableThing& thing, const FloorFrameSource& frame, const TRect& region) {
    if (thing.show) {
        thing.show(false);
        FloorPixels pixels = frame({}, region);
        thing.show(true);
        return pixels;
    }
    TAnimatedSprite* sprite = SpriteOf(thing.drawn);
    const bool was = sprite && sprite->IsVisible();
    if (sprite)
        sprite->SetVisible(false);
    FloorPixels pixels = frame({}, region);
    if (sprite)
        sprite->SetVisible(was);
    return pixels;
}

// A drawing's picture on the screen.
TRect ScreenBounds(ShopWorld& world, FRActor* actor) {
    TAnimatedSprite* sprite = SpriteOf(actor);
    return sprite ? sprite->GetBounds(world.GetViewDrawParams(), -1) : TRect();
}

TRect ThingBounds(ShopWorld& world, const PickableThing& thing) {
    return thing.bounds ? thing.bounds() : ScreenBounds(world, thing.drawn);
}

TRect Grown(const TRect& r, int by) { return TRect(r.left - by, r.top - by, r.right + by, r.bottom + by); }

}  // namespace

std::string CageName(const FRPetCage& cage) {
    return "the " + std::string(ShopWorld::UpgradeName(cage.GetUpgradeId()).CStr());
}

// The cages the world draws, in its own order of kinds.
std::vector<FRPetCage*> PresentCages(ShopWorld& world) {
    std::vector<FRPetCage*> cages;
    for (FRPetCage& cage : world.mCages)
        if (cage.IsEnabled())
            cages.push_back(&cage);
    return cages;
}

namespace {

std::string PetName(FRSalePet& pet, const FRPetCage& cage, int slot) {
    std::string name;
    const PetColour colour = pet.GetColour();
    if (pet.GetKind() == ActorKind::AdoptablePet)
        name = "adoptable (slot " + std::to_string(slot + 1) + ") ";
    else if (colour != PetColour::kAny)
        name = std::string(kColourNames[Number(colour)]) + " ";
    return name + ShopWorld::SpeciesName(pet.GetSpecies()).CStr() + " in " + CageName(cage);
}

std::string StationName(BowlPlace place) {
    return place == BowlPlace::kGravelStation ? "the gravel station" : "the water station";
}

// A customer's spot: the counter spot it stands at, or its cell.
std::string CustomerSpotName(ShopWorld& world, FRCustomer& customer) {
    const CellPos cell = customer.GetPositionCell();
    for (int i = 0; i < 4; ++i)
        if (world.mFloor.GetCounterSpot(i) == cell)
            return "counter spot " + std::to_string(i + 1);
    return "cell " + std::to_string(cell.x) + "," + std::to_string(cell.y);
}

struct ViewSpot {
    const char* name;
    float x;
};

struct Measure {
    int own = 0;        // pixels the thing's picture covers on the screen
    int visible = 0;    // of them, those the frame shows
    int clickable = 0;  // of those shown, sampled ones whose click picks the thing, scaled up
    std::map<std::string, int> covers;
    TRect drawn{0, 0, 0, 0};  // the extent of the pixels the picture covers
    DrawnPixels pixels;       // those pixels
};

std::string CoverText(const Measure& m) {
    const int hidden = m.own - m.visible;
    if (hidden <= 0)
        return "-";
    std::vector<std::pair<int, std::string>> byCount;
    for (const auto& [name, count] : m.covers)
        byCount.push_back({count, name});
    std::sort(byCount.rbegin(), byCount.rend());
    std::string text;
    for (size_t i = 0; i < byCount.size() && i < 2; ++i) {
        if (byCount[i].first * 10 < hidden)
            break;
        if (!text.empty())
            text += ", ";
        text += byCount[i].second;
    }
    return text.empty() ? "-" : text;
}

}  // namespace

std::vector<PickableThing> PickableThings(ShopWorld& world) {
    std::vector<PickableThing> things;
    for (FRPetCage* cage : PresentCages(world))
        for (int slot = 0; slot < FRPetCage::kSlots; ++slot)
            if (FRSalePet* pet = cage->GetPet(slot); pet && pet->IsEnabled())
                things.push_back({PetName(*pet, *cage, slot), pet, pet});
    for (int kind = 0; kind < kSupplyCount; ++kind) {
        FRActor* supply = world.GetSupplyByKind(kind);
        if (supply && supply->IsEnabled())
            things.push_back({ShopWorld::SupplyName(kind).CStr(), supply, supply});
    }
    // The pegboard answers a click only while the keeper holds an accessory to hang back.
    const std::pair<const char*, FRActor*> stations[] = {
        {"the bowl dispenser", &world.mBowlDispenser}, {"the gravel station", &world.mGravelDispenser},
        {"the water station", &world.mWaterDispenser}, {"the vet station", &world.mVetStation},
        {"the mop", &world.mMop}};
    for (const auto& [name, fitting] : stations) {
        FRActor* const actor = fitting;  // a plain variable, for the lambdas to capture
        if (!actor->IsEnabled())
            continue;
        PickableThing thing{name, actor, actor};
        if (actor == &world.mBowlDispenser) {
            // The dispenser draws the bowls on its own shelf over its body: all of it is its picture,
            // taken out of the draw list (a blank in its place) and drawn whole on top.
            auto blank = std::make_shared<FRActor>();
            std::vector<FRActor*>* list = &world.mDrawList;
            thing.show = [list, actor, blank](bool shown) {
                const auto at = std::find(list->begin(), list->end(), shown ? blank.get() : actor);
                if (at != list->end())
                    *at = shown ? actor : blank.get();
            };
            thing.drawAlone = [actor] { actor->Draw(); };
        } else if (actor == &world.mGravelDispenser || actor == &world.mWaterDispenser) {
            // What a player aiming at a fill station takes from it is the bowl it holds.
            const auto* station = static_cast<const FRFillStation*>(actor);
            thing.heldItem = [station]() -> const FRActor* { return station->GetItem(); };
        }
        things.push_back(thing);
    }
    // A bowl in use is drawn by the station that holds it.
    for (int i = 0; i < 3; ++i) {
        FRBowl* bowl = &world.mBowls[i];
        if (!bowl->IsEnabled())
            continue;
        FRFillStation* station = bowl->GetPlace() == BowlPlace::kGravelStation
                                     ? static_cast<FRFillStation*>(&world.mGravelDispenser)
                                     : static_cast<FRFillStation*>(&world.mWaterDispenser);
        PickableThing thing{"bowl " + std::to_string(i + 1) + " on " + StationName(bowl->GetPlace()), bowl, bowl};
        thing.show = [station, bowl](bool shown) { station->PlaceItem(shown ? bowl : nullptr); };
        thing.drawAlone = [bowl] { bowl->Draw(); };
        things.push_back(thing);
    }
    if (world.IsAfterWeekNine() && world.mStorePet.IsResting() && !world.mStorePet.IsBusy())
        things.push_back({"the doghouse", &world.mScenery[kSceneryDoghouse], &world.mStorePet});
    // The cleanbot is not clicked, but the player follows it at its work.
    if (world.HasUpgrade(kUpgradeCleanBot) && !world.mCleanBot.IsCarried())
        things.push_back({"the cleanbot", &world.mCleanBot, nullptr});
    for (const std::unique_ptr<FRCustomer>& owned : world.mCustomers) {
        FRCustomer* customer = owned.get();
        if (!customer->IsEnabled() || customer->GetState() == CustomerState::kGone)
            continue;
        const std::string spot = CustomerSpotName(world, *customer);
        things.push_back({"customer at " + spot, customer, customer});
        if (!customer->IsWaiting())
            continue;
        PickableThing bubble{"wish bubble of the customer at " + spot, customer, customer};
        bubble.show = [customer](bool shown) { customer->SetWaiting(shown); };
        bubble.drawAlone = [customer] { customer->DrawBubble(); };
        bubble.bounds = [customer] { return customer->GetBubbleScreenRect(); };
        bubble.tailEnd = [customer] { return customer->BubbleTailEnd(); };
        things.push_back(bubble);
    }
    return things;
}

std::vector<PickableThing> FloorDrawings(ShopWorld& world) {
    std::vector<PickableThing> drawings = PickableThings(world);
    for (int i = 0; i < kScenerySlotCount; ++i)
        drawings.push_back({kSceneryNames[i], &world.mScenery[i], nullptr});
    for (FRPetCage* cage : PresentCages(world))
        drawings.push_back({CageName(*cage), cage, nullptr});
    drawings.push_back({"the pegboard", &world.mAccessoryStand, nullptr});
    drawings.push_back({"Brisle", &world.mKeeper, nullptr});
    drawings.push_back({"the store pet", &world.mStorePet, nullptr});
    drawings.push_back({"the cleanbot", &world.mCleanBot, nullptr});
    // The doghouse is both a pickable thing and scenery: once is enough. A picture drawn besides
    // its actor's sprite is a drawing of its own.
    std::set<FRActor*> seen;
    std::vector<PickableThing> unique;
    for (const PickableThing& d : drawings)
        if (d.show || seen.insert(d.drawn).second)
            unique.push_back(d);
    return unique;
}

namespace {

bool IsPet(FRActor* actor) {
    return actor->GetKind() == ActorKind::SalePet || actor->GetKind() == ActorKind::AdoptablePet;
}

// Where a thing must stand whole to be judged in a view: inside the screen and below the HUD's
// boards over its columns; empty when nothing is wrong, else what cuts it. With an actor, only
// the pixels its picture draws count, not the empty margins of its frame: those of the frame
// outside that place are picked (every second one each way, as picking is slow).
std::string WhatCuts(ShopWorld& world, const TRect& frame, FRActor* actor = nullptr) {
    if (frame.IsEmpty())
        return "drawn nowhere";
    const auto where = [&](int x, int y) -> const char* {
        if (y >= kHeight)
            return "the screen's bottom edge";
        if (y < 0)
            return "the screen's top edge";
        if (x < 0)
            return "the screen's left edge";
        if (x >= kWidth)
            return "the screen's right edge";
        if (float(y) < world.GetHudBottomOver(float(x), float(x + 1)))
            return "the HUD";
        return nullptr;
    };
    for (int y = frame.top; y < frame.bottom; y += actor ? 2 : 1)
        for (int x = frame.left; x < frame.right; x += actor ? 2 : 1)
            if (const char* cut = where(x, y))
                if (!actor || actor->HitTest(world.FloorPoint(TPoint{x, y}), kPlain, 1))
                    return cut;
    return {};
}

// A bubble's tail ends on its speaker's figure: a pixel the figure draws lies this near its end.
constexpr int kTailReach = 3;
bool TailTouches(ShopWorld& world, const PickableThing& thing) {
    TAnimatedSprite* figure = SpriteOf(thing.drawn);
    const TVec2 end = thing.tailEnd();
    for (int dy = -kTailReach; dy <= kTailReach; ++dy)
        for (int dx = -kTailReach; dx <= kTailReach; ++dx) {
            const TPoint at{int(std::lround(end.x)) + dx, int(std::lround(end.y)) + dy};
            if (figure && figure->HitTest(world.FloorPoint(at), kPlain, 1, -1))
                return true;
        }
    return false;
}

// A pet's stock number, where the story shows one (not for kittens and puppies, whose pens show
// the pets themselves), must stand whole on the screen below the HUD wherever the pet does.
std::string WhatCutsStockNumber(ShopWorld& world, FRActor* actor) {
    auto* pet = static_cast<FRSalePet*>(actor);
    if (IsChallengeModeActive() || pet->GetKind() != ActorKind::SalePet || IsPenSpecies(pet->GetSpecies()))
        return {};
    const TVec2 centre = pet->StockLabelCentre() + world.GetViewOffset();
    const int half = FRSalePet::kStockLabelHalfHeight;
    return WhatCuts(world, TRect(int(centre.x) - 2 * half, int(centre.y) - half, int(centre.x) + 2 * half,
                                 int(centre.y) + half));
}

// The cage-mate, by name, whose stock number a pet's own overlaps: two numbers drawn over each
// other read as neither.
std::string StockNumberRunsInto(const std::vector<PickableThing>& things, FRActor* actor) {
    auto* pet = static_cast<FRSalePet*>(actor);
    if (!pet->GetCage() || !pet->ShowsStockLabel())
        return {};
    const TVec2 mine = pet->StockLabelCentre();
    for (int slot = 0; slot < FRPetCage::kSlots; ++slot) {
        FRSalePet* other = pet->GetCage()->GetPet(slot);
        if (!other || other == pet || !other->ShowsStockLabel())
            continue;
        if (FRSalePet::StockLabelsOverlap(mine, other->StockLabelCentre()))
            for (const PickableThing& t : things)
                if (t.drawn == other)
                    return t.name;
    }
    return {};
}

// Pixels between two boxes on the screen; 0 when they touch or overlap.
int Gap(const TRect& a, const TRect& b) {
    return std::max({0, a.left - b.right, b.left - a.right, a.top - b.bottom, b.top - a.bottom});
}

// Whether a click that finds `found` takes the thing.
bool Answers(const PickableThing& thing, const FRActor* found) {
    return found && (found == thing.picked || (thing.heldItem && found == thing.heldItem()));
}

// What one measure of a thing drew, kept for naming what covers it without drawing it all again.
struct ThingFrames {
    FloorPixels full;
    std::vector<uint8_t> own, seen;
};

// One thing in one view at one moment; its frames are left in `frames`.
Measure MeasureThing(ShopWorld& world, const PickableThing& thing, const FloorFrameSource& frame,
                     const TRect& region, ThingFrames& frames) {
    const DrawParams plain(TVec2(0.0f, 0.0f), 1.0f, 1.0f);
    const TRect pause = world.GetPauseButtonRect();
    TAnimatedSprite* sprite = SpriteOf(thing.drawn);
    FloorPixels full = frame({}, region);
    const FloorPixels without = FrameWithout(thing, frame, region);
    FloorPixels onTop;
    if (thing.show) {
        thing.show(false);
        onTop = frame(thing.drawAlone, region);
        thing.show(true);
    } else {
        sprite->SetVisible(false);
        onTop = frame(
            [&] {
                sprite->SetVisible(true);
                sprite->Draw(world.GetViewDrawParams(), -1);
            },
            region);
        sprite->SetVisible(true);
    }
    frames.own = DiffMask(onTop, without, region);
    frames.seen = DiffMask(full, without, region);
    const std::vector<uint8_t>& own = frames.own;
    const std::vector<uint8_t>& seen = frames.seen;
    Measure m;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const size_t i = size_t(y * kWidth + x);
            if (!own[i])
                continue;
            if (m.own++ == 0)
                m.drawn = TRect(x, y, x + 1, y + 1);
            m.drawn = TRect(std::min(m.drawn.left, x), m.drawn.top, std::max(m.drawn.right, x + 1), y + 1);
            if (!thing.picked || !seen[i] || x % kPickStride != 0 || y % kPickStride != 0) {
                m.visible += seen[i];
                if (!thing.picked)
                    m.clickable += seen[i];
                continue;
            }
            ++m.visible;
            const bool onPause = pause.left <= x && x < pause.right && pause.top <= y && y < pause.bottom;
            if (!onPause && Answers(thing, world.FindActorAt(TPoint{x, y}, plain, 1, -1)))
                m.clickable += kPickStride * kPickStride;
        }
    m.pixels.box = m.drawn;
    m.pixels.mask.assign(size_t((m.drawn.right - m.drawn.left) * (m.drawn.bottom - m.drawn.top)), 0);
    for (int y = m.drawn.top; y < m.drawn.bottom; ++y)
        for (int x = m.drawn.left; x < m.drawn.right; ++x)
            m.pixels.mask[size_t((y - m.drawn.top) * (m.drawn.right - m.drawn.left) + x - m.drawn.left)] =
                own[size_t(y * kWidth + x)];
    frames.full = std::move(full);
    return m;
}

// Names in `m` what covers the thing where its measure's frames show it hidden, in the same state.
void NameCovers(ShopWorld& world, const PickableThing& thing, const std::vector<PickableThing>& drawings,
                const FloorFrameSource& frame, const TRect& region, const ThingFrames& frames, Measure& m) {
    if (m.own == 0 || m.visible == m.own)
        return;
    const FloorPixels& full = frames.full;
    const std::vector<uint8_t>& own = frames.own;
    const std::vector<uint8_t>& seen = frames.seen;
    // What covers a hidden thing: the drawings whose own pixels the frame shows there.
    std::vector<uint8_t> explained(own.size()), hidden(own.size());
    for (size_t i = 0; i < own.size(); ++i)
        hidden[i] = own[i] && !seen[i];
    for (const PickableThing& d : drawings) {
        if (d.name == thing.name || !SpriteOf(d.drawn) || IntersectRects(ThingBounds(world, d), region).IsEmpty())
            continue;
        const std::vector<uint8_t> shows = DiffMask(full, FrameWithout(d, frame, region), region);
        const int count = Claim(hidden, shows, explained, region);
        if (count > 0)
            m.covers[d.name] += count;
    }
    // Hidden pixels no picture explains lie under what a drawing draws besides its picture (a
    // cage's front, a station's parts), under the HUD's boards, or under a label.
    FRActor* cage = IsPet(thing.drawn) ? static_cast<FRSalePet*>(thing.drawn)->GetCage() : nullptr;
    std::map<FRActor*, int> underFront;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const size_t i = size_t(y * kWidth + x);
            if (!own[i] || seen[i] || explained[i])
                continue;
            if (float(y) < world.GetHudBottomOver(float(x), float(x + 1))) {
                ++m.covers["the HUD"];
                continue;
            }
            const TVec2 floor = world.FloorPoint(TPoint{x, y});
            FRActor* front = nullptr;
            if (cage && cage->GetSprite() && cage->GetSprite()->HitTest(floor, kPlain, 1, -1)) {
                front = cage;
            } else {
                // Of the drawings whose sprite is their picture (not a bubble, drawn by its
                // customer), the one in front.
                for (const PickableThing& d : drawings)
                    if (d.drawn != thing.drawn && !d.bounds && SpriteOf(d.drawn) &&
                        SpriteOf(d.drawn)->HitTest(floor, kPlain, 1, -1) &&
                        (!front || ScreenBounds(world, d.drawn).bottom > ScreenBounds(world, front).bottom))
                        front = d.drawn;
            }
            if (front)
                ++underFront[front];
            else
                ++m.covers["a label"];
        }
    for (const auto& [actor, count] : underFront)
        for (const PickableThing& d : drawings)
            if (d.drawn == actor)
                m.covers[actor == cage ? d.name + "'s front" : d.name] += count;
}

// A pen's food gauge stands on its floor: judged in each view, its first fault reported.
std::vector<FloorRow> GaugeRows(ShopWorld& world, const FloorFrameSource& frame, const std::string& setting,
                                const ViewSpot (&views)[3]) {
    std::vector<FloorRow> rows;
    for (FRPetCage* cage : PresentCages(world))
        for (const ViewSpot& view : views) {
            world.mViewOffset = TVec2(view.x, 0.0f);
            if (const std::string where = WhereGaugeStands(world, *cage, frame); !where.empty()) {
                rows.push_back({setting, "any", "the food gauge of " + CageName(*cage),
                                where + " (" + view.name + ")", 0.0f, 0.0f});
                break;
            }
        }
    return rows;
}

float Worst(const Measure& m, bool pickable) {
    if (m.own == 0)
        return 0.0f;
    const float visible = float(m.visible) / float(m.own);
    return pickable ? std::min(visible, float(m.clickable) / float(m.own)) : visible;
}

}  // namespace

namespace {

struct NumberMeasure {
    int own = 0;    // pixels the number draws
    int shown = 0;  // of them, those the frame shows
    std::map<std::string, int> covers;
    // A number that draws nothing shows nothing.
    float Share() const { return own > 0 ? float(shown) / float(own) : 0.0f; }
};

// Whether a pixel the number draws on a mid-grey ground is solid: its black digits or its white
// outline, not an edge blended with the ground (which drawn twice would darken or lighten).
bool Solid(uint32_t pixel) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = int((pixel >> shift) & 0xFF);
        if (c > 8 && c < 247)
            return false;
    }
    return true;
}

// How much of a stock number the frame shows. Its own pixels are those it draws solidly on
// a plain grey ground; the frame shows one where drawing the number again on top of the frame
// changes nothing there (a solid pixel drawn twice is the same pixel). What covers the others is
// named by the drawings whose hiding changes them.
// A thing's stock number: how it is drawn, and its text's box on the screen as the font lays it out.
struct StockNumber {
    std::function<void()> draw;
    TRect box;
};

// A pet's number where the story shows one whole on the screen, and an accessory's on the
// pegboard; none for other things.
bool StockNumberOf(ShopWorld& world, FRActor* actor, StockNumber& number) {
    if (IsChallengeModeActive() || !actor->IsEnabled())
        return false;
    if (actor->GetKind() == ActorKind::SalePet || actor->GetKind() == ActorKind::AdoptablePet) {
        auto* pet = static_cast<FRSalePet*>(actor);
        if (!pet->ShowsStockLabel() || !WhatCutsStockNumber(world, actor).empty())
            return false;
        number = {[pet] { pet->DrawStockLabel(); }, pet->StockLabelScreenRect()};
        return true;
    }
    if (actor->GetKind() == ActorKind::Accessory) {
        auto* accessory = static_cast<FRPetAccessory*>(actor);
        if (!accessory->GetLabel())
            accessory->UpdateLook();
        if (!accessory->GetLabel())
            return false;
        // The label is drawn unscaled from its rectangle's corner.
        int dx = 0, dy = 0;
        world.GetViewOffsetInt(dx, dy);
        const TRect& at = accessory->GetLabelRect();
        TRect text;
        accessory->GetLabel()->Measure(&text, 1.0f);
        number = {[accessory] { accessory->DrawStockLabel(); },
                  TRect(at.left + dx + text.left, at.top + dy + text.top, at.left + dx + text.right,
                        at.top + dy + text.bottom)};
        return true;
    }
    return false;
}

NumberMeasure MeasureStockNumber(ShopWorld& world, const StockNumber& number, const std::vector<PickableThing>& drawings,
                                 const FloorFrameSource& frame, bool nameCovers) {
    NumberMeasure m;
    // The outline reaches past the digits' box.
    const TRect region = IntersectRects(Grown(number.box, 4), TRect(0, 0, kWidth, kHeight));
    if (region.IsEmpty())
        return m;
    const FloorPixels alone = frame(
        [&] {
            TRenderFacade::Get()->FillRect(region, TVec4(0.5f, 0.5f, 0.5f, 1.0f));
            number.draw();
        },
        region);
    std::vector<uint8_t> own(alone.size());
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            own[size_t(y * kWidth + x)] = Solid(alone[size_t(y * kWidth + x)]) ? 1 : 0;
    const FloorPixels full = frame({}, region);
    const std::vector<uint8_t> covered = DiffMask(full, frame(number.draw, region), region);
    std::vector<uint8_t> hidden(own.size());
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const size_t i = size_t(y * kWidth + x);
            if (!own[i])
                continue;
            ++m.own;
            if (covered[i])
                hidden[i] = 1;
            else
                ++m.shown;
        }
    if (!nameCovers || m.shown == m.own)
        return m;
    std::vector<uint8_t> explained(own.size());
    for (const PickableThing& d : drawings) {
        // A picture drawn besides a sprite (the bowls on the dispenser's shelf) may reach past it.
        if (!SpriteOf(d.drawn) || (!d.show && IntersectRects(ThingBounds(world, d), region).IsEmpty()))
            continue;
        const std::vector<uint8_t> shows = DiffMask(full, FrameWithout(d, frame, region), region);
        if (const int count = Claim(hidden, shows, explained, region); count > 0)
            m.covers[d.name] += count;
    }
    // What no picture explains lies under what a drawing draws besides its picture (a pen's
    // front, its pets), the front one whose picture is there; else under the HUD or a label.
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const size_t i = size_t(y * kWidth + x);
            if (!hidden[i] || explained[i])
                continue;
            if (float(y) < world.GetHudBottomOver(float(x), float(x + 1))) {
                ++m.covers["the HUD"];
                continue;
            }
            const TVec2 floor = world.FloorPoint(TPoint{x, y});
            const PickableThing* front = nullptr;
            for (const PickableThing& d : drawings)
                if (!d.bounds && SpriteOf(d.drawn) && SpriteOf(d.drawn)->HitTest(floor, kPlain, 1, -1) &&
                    (!front || ScreenBounds(world, d.drawn).bottom > ScreenBounds(world, front->drawn).bottom))
                    front = &d;
            ++m.covers[front ? front->name : "a label"];
        }
    return m;
}

// A thing's stock number over the moments: at each, its best view among those that judge the
// thing; kept is the worst such moment.
struct NumberWatch {
    float best = -1.0f;
    int bestView = -1;
    bool kept = false;
    bool placed = false;  // the game places a number for the thing in some judged view
    int blank = 0;        // views where the pet stands whole and its number draws nothing
    int keptView = 0;
    NumberMeasure worst;

    // The number seen in view `view`, where its thing is judged.
    void See(ShopWorld& world, FRActor* actor, const FloorFrameSource& frame, int view) {
        StockNumber number;
        if (!StockNumberOf(world, actor, number))
            return;
        placed = true;
        const NumberMeasure m = MeasureStockNumber(world, number, {}, frame, false);
        if (m.own == 0) {
            ++blank;
            return;
        }
        const float share = m.Share();
        if (share > best) {
            best = share;
            bestView = view;
        }
    }
    // The moment over, its best view kept when it is the worst yet, measured again there to name
    // what covers the number.
    void EndMoment(ShopWorld& world, FRActor* actor, const std::vector<PickableThing>& drawings,
                   const FloorFrameSource& frame, float viewX, bool nameCovers) {
        if (bestView >= 0 && (!kept || best < worst.Share())) {
            const TVec2 was = world.mViewOffset;
            world.mViewOffset = TVec2(viewX, 0.0f);
            StockNumber number;
            NumberMeasure m;
            if (StockNumberOf(world, actor, number))
                m = MeasureStockNumber(world, number, drawings, frame, nameCovers);
            world.mViewOffset = was;
            if (m.own > 0) {
                worst = m;
                keptView = bestView;
                kept = true;
            }
        }
        best = -1.0f;
        bestView = -1;
    }
};

}  // namespace

std::vector<FloorRow> MeasureFloor(ShopWorld& world, const FloorFrameSource& frame, const std::string& setting,
                                   int moments, int ticksBetween,
                                   const std::function<bool(const std::string&)>& nameCovers) {
    const ViewSpot views[3] = {{"left end", world.mScrollMin.x},
                               {"middle", (world.mScrollMin.x + world.mScrollMax.x) * 0.5f},
                               {"right end", world.mScrollMax.x}};
    const std::vector<PickableThing> things = PickableThings(world);
    // Per thing and view its worst moment among those that show it whole there.
    std::vector<std::vector<Measure>> worst(3, std::vector<Measure>(things.size()));
    std::vector<std::vector<bool>> judged(3, std::vector<bool>(things.size()));
    // Per thing the first fault that no view mends: cut at every view, or standing out of its cage.
    std::vector<std::string> fault(things.size());
    // Per pet its stock number's widest gap from the pet, and where.
    std::vector<int> numberGap(things.size());
    std::vector<std::string> numberGapWhere(things.size());
    // Whether a thing drew a pixel in a view that shows it whole: one that never does is no less
    // missing to the player than one hidden.
    std::vector<bool> drew(things.size());
    std::vector<NumberWatch> numbers(things.size());
    const TRect screen(0, 0, kWidth, kHeight);

    for (int moment = 0; moment < std::max(moments, 1); ++moment) {
        if (moment > 0)
            for (int i = 0; i < ticksBetween; ++i)
                world.Tick();
        CareForCages(world);
        const std::vector<PickableThing> drawings = FloorDrawings(world);
        std::vector<std::string> cut(things.size()), numberCut(things.size());
        std::vector<bool> wholeSomewhere(things.size()), numberWhole(things.size());
        for (int v = 0; v < 3; ++v) {
            world.mViewOffset = TVec2(views[v].x, 0.0f);
            world.mScenery[kSceneryDoghouse].ShowAura(false);
            for (size_t t = 0; t < things.size(); ++t) {
                const PickableThing& thing = things[t];
                // Pets and the cleanbot move: only they are measured again at the later moments.
                const bool pet = IsPet(thing.drawn);
                const bool moves = pet || thing.drawn == &world.mCleanBot;
                if (moment > 0 && !moves)
                    continue;
                if (!SpriteOf(thing.drawn)) {
                    if (fault[t].empty())
                        fault[t] = "has no picture";
                    continue;
                }
                const TRect bounds = ThingBounds(world, thing);
                if (const std::string cuts = WhatCuts(world, bounds, thing.bounds ? nullptr : thing.drawn);
                    !cuts.empty()) {
                    cut[t] = cuts;
                    continue;
                }
                wholeSomewhere[t] = true;
                if (pet) {
                    const std::string cuts = WhatCutsStockNumber(world, thing.drawn);
                    if (cuts.empty())
                        numberWhole[t] = true;
                    else
                        numberCut[t] = cuts;
                    if (const std::string mate = StockNumberRunsInto(things, thing.drawn);
                        !mate.empty() && fault[t].empty())
                        fault[t] = "its stock number runs into that of " + mate + " (moment " +
                                   std::to_string(moment + 1) + ")";
                }
                const TRect region = IntersectRects(Grown(bounds, 2), screen);
                ThingFrames frames;
                Measure m = MeasureThing(world, thing, frame, region, frames);
                const std::string when = std::string(views[v].name) + ", moment " + std::to_string(moment + 1);
                if (pet && fault[t].empty())
                    if (const std::string where = WherePetStands(world, thing.drawn, m.pixels); !where.empty())
                        fault[t] = where + " (" + when + ")";
                if (pet && m.own > 0 && static_cast<FRSalePet*>(thing.drawn)->ShowsStockLabel() &&
                    WhatCutsStockNumber(world, thing.drawn).empty()) {
                    // The number's place, a digit or two wide, against the pixels its pet draws.
                    const TVec2 at = static_cast<FRSalePet*>(thing.drawn)->StockLabelCentre() + world.GetViewOffset();
                    const int half = FRSalePet::kStockLabelHalfHeight;
                    const int gap = Gap(TRect(int(at.x) - half, int(at.y) - half, int(at.x) + half, int(at.y) + half),
                                        m.drawn);
                    if (gap > numberGap[t]) {
                        numberGap[t] = gap;
                        numberGapWhere[t] = when;
                    }
                }
                if (thing.tailEnd && fault[t].empty() && !TailTouches(world, thing))
                    fault[t] = "its tail ends off its customer (" + std::string(views[v].name) + ")";
                if (m.own > 0)
                    drew[t] = true;
                if (m.own > 0 && !thing.show)
                    numbers[t].See(world, thing.drawn, frame, v);
                Measure& kept = worst[size_t(v)][t];
                if (m.own == 0 || (judged[size_t(v)][t] && Worst(m, thing.picked) >= Worst(kept, thing.picked)))
                    continue;
                // A new worst moment: measured again to name what covers it.
                if (m.visible < m.own && (!nameCovers || nameCovers(thing.name)))
                    NameCovers(world, thing, drawings, frame, region, frames, m);
                kept = m;
                judged[size_t(v)][t] = true;
            }
            world.mScenery[kSceneryDoghouse].ShowAura(false);
        }
        for (size_t t = 0; t < things.size(); ++t)
            if (numbers[t].bestView >= 0)
                numbers[t].EndMoment(world, things[t].drawn, drawings, frame, views[numbers[t].bestView].x,
                                     !nameCovers || nameCovers(things[t].name));
        for (size_t t = 0; t < things.size(); ++t)
            if (wholeSomewhere[t] && !numberWhole[t] && !numberCut[t].empty() && fault[t].empty())
                fault[t] = "its stock number cut by " + numberCut[t] + " in every view (moment " +
                           std::to_string(moment + 1) + ")";
        for (size_t t = 0; t < things.size(); ++t)
            if (!cut[t].empty() && !wholeSomewhere[t] && fault[t].empty())
                fault[t] = "cut by " + cut[t] + " in every view" +
                           (moment > 0 ? " (moment " + std::to_string(moment + 1) + ")" : "");
    }

    for (size_t t = 0; t < things.size(); ++t)
        if (!drew[t] && fault[t].empty())
            fault[t] = "draws nothing where it stands whole";
    const std::vector<FloorRow> gauges = GaugeRows(world, frame, setting, views);
    std::vector<FloorRow> rows;
    for (size_t t = 0; t < things.size(); ++t) {
        if (!fault[t].empty())
            rows.push_back({setting, "any", things[t].name, fault[t], 0.0f, 0.0f});
        if (numberGap[t] > kStockNumberMaxGap)
            rows.push_back({setting, "any", "the stock number of the " + things[t].name,
                            "stands " + std::to_string(numberGap[t]) + " px from its pet (" + numberGapWhere[t] + ")",
                            0.0f, 0.0f});
        if (numbers[t].placed && !numbers[t].kept)
            rows.push_back({setting, "any", "the stock number of the " + things[t].name,
                            "draws nothing at any moment where its pet stands whole", 0.0f, 0.0f});
        else if (numbers[t].blank > 0)
            rows.push_back({setting, "any", "the stock number of the " + things[t].name,
                            "draws nothing in " + std::to_string(numbers[t].blank) +
                                " views where its pet stands whole",
                            0.0f, 0.0f});
        if (numbers[t].kept) {
            const NumberMeasure& n = numbers[t].worst;
            Measure shown;
            shown.own = n.own;
            shown.visible = n.shown;
            shown.covers = n.covers;
            FloorRow row{setting, views[numbers[t].keptView].name, "the stock number of the " + things[t].name,
                         CoverText(shown), n.Share(), n.Share()};
            row.minVisible = kStockNumberMinShown;
            rows.push_back(row);
        }
        for (int v = 0; v < 3; ++v) {
            if (!judged[size_t(v)][t])
                continue;
            const Measure& m = worst[size_t(v)][t];
            FloorRow row;
            row.setting = setting;
            row.view = views[v].name;
            row.object = things[t].name;
            row.visible = float(m.visible) / float(m.own);
            row.clickable = std::min(1.0f, float(m.clickable) / float(m.own));
            row.cover = CoverText(m);
            rows.push_back(row);
        }
    }
    rows.insert(rows.end(), gauges.begin(), gauges.end());
    return rows;
}

std::vector<PointerRow> MeasurePointers(ShopWorld& world, const FloorFrameSource& frame, const std::string& setting) {
    // What the tutorials point at, with the part of a station each step names.
    return MeasurePointers(world, frame, setting,
                           {{"fish tank", ""},
                            {"fish food", ""},
                            {"vacuum pump", ""},
                            {"mop", ""},
                            {"bowl station", "circle"},
                            {"water station", "water"},
                            {"bowl water station", "water"},
                            {"gravel station", "brown"},
                            {"vet station", ""}});
}

std::vector<PointerRow> MeasurePointers(ShopWorld& world, const FloorFrameSource& frame, const std::string& setting,
                                        const std::vector<std::pair<std::string, std::string>>& steps) {
    const ViewSpot views[3] = {{"left end", world.mScrollMin.x},
                               {"middle", (world.mScrollMin.x + world.mScrollMax.x) * 0.5f},
                               {"right end", world.mScrollMax.x}};
    const std::vector<PickableThing> things = PickableThings(world);
    const TRect screen(0, 0, kWidth, kHeight);
    std::vector<PointerRow> rows;
    for (const auto& [reference, modifier] : steps) {
        FRActor* target = world.FindScriptObject(TString(reference.c_str()));
        if (!target || !target->IsEnabled() || !SpriteOf(target))
            continue;
        PointerRow row;
        row.setting = setting;
        row.target = reference;
        for (const ViewSpot& view : views) {
            world.mViewOffset = TVec2(view.x, 0.0f);
            const TRect bounds = ScreenBounds(world, target);
            if (!WhatCuts(world, bounds, target).empty())
                continue;
            row.view = view.name;
            world.mPointerTarget = target;
            world.mTargetModifier = TString(modifier.c_str());
            world.mPointerShown = true;
            world.PlaceTutorialPointer();
            world.mBobPhase = 0;  // the pointer at rest; its bob swings it away from the target
            const FloorPixels with = frame({}, screen);
            world.mPointerShown = false;
            const FloorPixels without = frame({}, screen);
            world.mPointerTarget = nullptr;
            world.mTargetModifier = TString();
            const std::vector<uint8_t> pointer = DiffMask(with, without, screen);
            TRect drawn(kWidth, kHeight, 0, 0);
            int pixels = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (pointer[size_t(y * kWidth + x)]) {
                        ++pixels;
                        drawn = TRect(std::min(drawn.left, x), std::min(drawn.top, y), std::max(drawn.right, x + 1),
                                      std::max(drawn.bottom, y + 1));
                    }
            row.shown = pixels > 0;
            if (!row.shown)
                break;
            row.gap = std::max({0, bounds.left - drawn.right, drawn.left - bounds.right, bounds.top - drawn.bottom,
                                drawn.top - bounds.bottom});
            // The pointer's pixels over what another thing shows of itself.
            std::vector<uint8_t> covered(pointer.size());
            int onOthers = 0;
            for (const PickableThing& thing : things) {
                FRSalePet* pet = IsPet(thing.drawn) ? static_cast<FRSalePet*>(thing.drawn) : nullptr;
                if (thing.drawn == target || (pet && pet->GetCage() == target) || !SpriteOf(thing.drawn) ||
                    IntersectRects(ThingBounds(world, thing), drawn).IsEmpty())
                    continue;
                const std::vector<uint8_t> shows = DiffMask(without, FrameWithout(thing, frame, drawn), drawn);
                const int count = Claim(pointer, shows, covered, drawn);
                if (count > 0) {
                    onOthers += count;
                    row.standsOn += (row.standsOn.empty() ? "" : ", ") + thing.name;
                }
            }
            row.onOthers = float(onOthers) / float(pixels);
            break;
        }
        if (!row.view.empty())
            rows.push_back(row);
    }
    return rows;
}

std::string FloorTable(const std::vector<FloorRow>& rows) {
    size_t widths[4] = {13, 4, 6, 14};  // the headings
    for (const FloorRow& r : rows) {
        widths[0] = std::max(widths[0], r.setting.size());
        widths[1] = std::max(widths[1], r.view.size());
        widths[2] = std::max(widths[2], r.object.size());
        widths[3] = std::max(widths[3], r.cover.size());
    }
    const auto cell = [](const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); };
    std::string table = cell("configuration", widths[0]) + " | " + cell("view", widths[1]) + " | " +
                        cell("object", widths[2]) + " | " + cell("what covers it", widths[3]) +
                        " | visible | clickable\n";
    for (const FloorRow& r : rows) {
        char shares[32];
        std::snprintf(shares, sizeof shares, " | %6.0f%% | %8.0f%%", 100.0 * r.visible, 100.0 * r.clickable);
        table += cell(r.setting, widths[0]) + " | " + cell(r.view, widths[1]) + " | " + cell(r.object, widths[2]) +
                 " | " + cell(r.cover, widths[3]) + shares + "\n";
    }
    return table;
}
