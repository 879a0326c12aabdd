// The shapes a cage's pictures draw, read from their pixels: a tank's water and glass, the room
// its bars close round, a pen's floor (where its dirt lies) and the top of its front wall. The
// pets and a pen's food gauge are judged against them.
#include "tools/assets/check/floor_shapes.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/packed_color.h"
#include "engine/graphics/texture.h"
#include "game/actors/pet_cage.h"
#include "game/actors/sale_pet.h"
#include "game/core/shop_world.h"
#include "game/core/upgrade_image.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kWidth = 800, kHeight = 600;
// A picture's pixel is drawn from this alpha on; a wall hides from this one (a pen's glass is
// seen through, its mesh and rails are not).
constexpr int kDrawnAlpha = 128, kWallAlpha = 160;
// A pixel this near a shape counts as in it: edges are smoothed, and a pet's outline is inked.
constexpr int kSlack = 2;
// Half the widest gap between two bars of a bird cage.
constexpr int kBarGap = 5;
// A pixel belongs to a drawing when hiding the drawing moves one of its channels this far.
constexpr int kChannelStep = 24;

bool IsPen(UpgradeId kind) {
    return kind == kUpgradeHamsterPen || kind == kUpgradeHedgehogPen || kind == kUpgradePuppyPen ||
           kind == kUpgradeKittyPen || kind == kUpgradeRabbitPen;
}

// A picture's alpha, read once per file.
struct Alpha {
    int width = 0, height = 0;
    std::vector<uint8_t> values;
    int At(int x, int y) const {
        return x >= 0 && x < width && y >= 0 && y < height ? values[size_t(y * width + x)] : 0;
    }
};

const Alpha& AlphaOf(const std::shared_ptr<TTexture>& texture) {
    static std::map<std::string, Alpha> read;
    static const Alpha none;
    if (!texture)
        return none;
    const std::string name = texture->GetFileName().CStr();
    if (const auto at = read.find(name); at != read.end())
        return at->second;
    Alpha alpha;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (texture->Lock(&pixels, &pitch)) {
        alpha.width = texture->GetWidth();
        alpha.height = texture->GetHeight();
        alpha.values.resize(size_t(alpha.width * alpha.height));
        for (int y = 0; y < alpha.height; ++y)
            for (int x = 0; x < alpha.width; ++x)
                alpha.values[size_t(y * alpha.width + x)] =
                    uint8_t(TPackedColor(pixels[size_t(y * pitch + x)]).GetAlpha());
        texture->Unlock();
    }
    return read.emplace(name, std::move(alpha)).first->second;
}

// A cage's shapes on the screen, over its picture's box.
struct CageShapes {
    TRect box{0, 0, 0, 0};
    std::vector<uint8_t> inside;  // the water and glass, the room within the bars, or a pen's floor
    std::vector<int> wallTop;     // a pen's front wall: its top row in each column, or the box's bottom

    bool Holds(int x, int y) const {
        const int w = box.right - box.left;
        for (int dy = -kSlack; dy <= kSlack; ++dy)
            for (int dx = -kSlack; dx <= kSlack; ++dx) {
                const int px = x + dx - box.left, py = y + dy - box.top;
                if (px >= 0 && px < w && py >= 0 && py < box.bottom - box.top && inside[size_t(py * w + px)])
                    return true;
            }
        return false;
    }
    int WallTopAt(int x) const { return x >= box.left && x < box.right ? wallTop[size_t(x - box.left)] : box.bottom; }
};

CageShapes ShapesOf(ShopWorld& world, FRPetCage& cage) {
    CageShapes shapes;
    TAnimatedSprite* sprite = cage.GetSprite().get();
    if (!sprite)
        return shapes;
    shapes.box = sprite->GetBounds(world.GetViewDrawParams(), -1);
    const int w = shapes.box.right - shapes.box.left, h = shapes.box.bottom - shapes.box.top;
    if (w <= 0 || h <= 0)
        return shapes;
    shapes.inside.assign(size_t(w * h), 0);
    shapes.wallTop.assign(size_t(w), shapes.box.bottom);
    const Alpha& body = AlphaOf(world.GetAssets().GetTexture(UpgradeImageName(cage.GetUpgradeId())));
    const Alpha& front = AlphaOf(cage.GetForegroundImage());
    const Alpha& mess = AlphaOf(cage.GetMessImage());
    // The pictures are drawn unscaled from the box's corner.
    const UpgradeId kind = cage.GetUpgradeId();
    const bool bird = kind == kUpgradeBirdCage || kind == kUpgradeExoticBirdCage;
    std::vector<uint8_t> bars;
    if (bird) {
        bars.resize(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bars[size_t(y * w + x)] = body.At(x, y) >= kDrawnAlpha || front.At(x, y) >= kDrawnAlpha;
    }
    // The room the bars close round: bars on both sides of a point, across and up and down. Up
    // and down, a column between two bars takes theirs: a roof cut off by the picture's top edge
    // leaves the columns between its bars open there.
    std::vector<int> rowFirst(size_t(h), w), rowLast(size_t(h), -1), columnFirst(size_t(w), h),
        columnLast(size_t(w), -1);
    for (int y = 0; y < h && bird; ++y)
        for (int x = 0; x < w; ++x)
            if (bars[size_t(y * w + x)]) {
                rowFirst[size_t(y)] = std::min(rowFirst[size_t(y)], x);
                rowLast[size_t(y)] = std::max(rowLast[size_t(y)], x);
                for (int c = std::max(x - kBarGap, 0); c <= std::min(x + kBarGap, w - 1); ++c) {
                    columnFirst[size_t(c)] = std::min(columnFirst[size_t(c)], y);
                    columnLast[size_t(c)] = std::max(columnLast[size_t(c)], y);
                }
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool in = false;
            if (bird)
                in = rowFirst[size_t(y)] <= x && x <= rowLast[size_t(y)] && columnFirst[size_t(x)] <= y &&
                     y <= columnLast[size_t(x)];
            else if (IsPen(kind))
                in = mess.At(x, y) >= kDrawnAlpha;
            else
                in = body.At(x, y) >= kDrawnAlpha;
            shapes.inside[size_t(y * w + x)] = in ? 1 : 0;
        }
    if (IsPen(kind))
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (front.At(x, y) >= kWallAlpha) {
                    shapes.wallTop[size_t(x)] = shapes.box.top + y;
                    break;
                }
    return shapes;
}

}  // namespace

std::string WherePetStands(ShopWorld& world, FRActor* actor, const DrawnPixels& drawn) {
    auto* pet = static_cast<FRSalePet*>(actor);
    FRPetCage* cage = pet->GetCage();
    if (!cage || !cage->GetSprite() || drawn.mask.empty())
        return {};
    const CageShapes shapes = ShapesOf(world, *cage);
    const TRect& own = drawn.box;
    const std::string name = CageName(*cage);
    if (own.left < shapes.box.left - kSlack || own.right > shapes.box.right + kSlack ||
        own.bottom > shapes.box.bottom + kSlack)
        return "stands outside " + name;
    const PetSpecies species = pet->GetSpecies();
    if (species == PetSpecies::kFish || species == PetSpecies::kBird) {
        int pixels = 0, outside = 0;
        for (int y = own.top; y < own.bottom; ++y)
            for (int x = own.left; x < own.right; ++x)
                if (drawn.At(x, y)) {
                    ++pixels;
                    outside += shapes.Holds(x, y) ? 0 : 1;
                }
        if (outside == 0)
            return {};
        return std::string(species == PetSpecies::kFish ? "swims outside the water and glass of "
                                                        : "perches outside the bars of ") +
               name + " (" + std::to_string(outside) + " of its " + std::to_string(pixels) + " px)";
    }
    // A kitten in a leap between the floor and a shelf is in the air.
    if (pet->GetJumpState() != JumpState::kNone)
        return {};
    // The paws: the middle of the picture's lowest two rows.
    int paws = own.bottom - 1, sum = 0, count = 0;
    for (int y = paws - 1; y <= paws; ++y)
        for (int x = own.left; x < own.right; ++x)
            if (drawn.At(x, y)) {
                sum += x;
                ++count;
            }
    if (count == 0)
        return {};
    const int middle = sum / count;
    if (!shapes.Holds(middle, paws))
        return "stands off the floor of " + name;
    const int height = own.bottom - own.top;
    const int hidden = paws - shapes.WallTopAt(middle);
    if (hidden > kFrontWallMaxHidden * float(height))
        return "stands with " + std::to_string(hidden) + " of its " + std::to_string(height) +
               " px behind the front wall of " + name + ", its body over the rail";
    return {};
}

std::string WhereGaugeStands(ShopWorld& world, FRPetCage& cage, const FloorFrameSource& frame) {
    if (!IsPen(cage.GetUpgradeId()) || cage.IsFeedGaugeHidden() || !cage.GetSprite())
        return {};
    const CageShapes shapes = ShapesOf(world, cage);
    // The gauge may stand beyond the pen's picture: the pixels round it are drawn too.
    constexpr int kAround = 48;
    const TRect region(std::max(shapes.box.left - kAround, 0), std::max(shapes.box.top - kAround, 0),
                       std::min(shapes.box.right + kAround, kWidth), std::min(shapes.box.bottom + kAround, kHeight));
    if (region.right <= region.left || region.bottom <= region.top)
        return {};
    // Drawn without the pets, which may stand in front of it: its own pixels, where the pen's front
    // does not hide them.
    std::vector<std::pair<TAnimatedSprite*, bool>> pets;
    for (int slot = 0; slot < FRPetCage::kSlots; ++slot)
        if (FRSalePet* pet = cage.GetPet(slot); pet && pet->GetSprite()) {
            pets.push_back({pet->GetSprite().get(), pet->GetSprite()->IsVisible()});
            pet->GetSprite()->SetVisible(false);
        }
    const FloorPixels with = frame({}, region);
    cage.HideFeedGauge();
    const FloorPixels without = frame({}, region);
    cage.ShowFeedGauge();
    for (const auto& [sprite, visible] : pets)
        sprite->SetVisible(visible);
    const auto differs = [&](size_t i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((with[i] >> shift) & 0xFF) - int((without[i] >> shift) & 0xFF);
            if (d > kChannelStep || d < -kChannelStep)
                return true;
        }
        return false;
    };
    // Each column of the gauge stands on the floor at its lowest pixel.
    int columns = 0, off = 0;
    for (int x = region.left; x < region.right; ++x)
        for (int y = region.bottom - 1; y >= region.top; --y)
            if (differs(size_t(y * kWidth + x))) {
                ++columns;
                off += shapes.Holds(x, y) ? 0 : 1;
                break;
            }
    if (off == 0)
        return {};
    return "stands off the floor of " + CageName(cage) + " (" + std::to_string(off) + " of its " +
           std::to_string(columns) + " columns)";
}
