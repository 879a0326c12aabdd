// The floor check's footprints: the movable fittings' cells as the layout tool lists them, the
// cells every present fitting stands on, and the cells two of them share.
#include "tools/assets/check/floor_check.h"
#include "game/core/shop_world.h"

#include <fstream>
#include <sstream>

// Reads one fitting per line: its name, a tab, then "x,y" pairs parted by spaces. The name is kept
// exactly as written, because PresentFootprints finds the fitting's actor by comparing it. A file
// that won't open fails the first getline, so the list comes back empty.
std::vector<Footprint> ReadMovableFootprints(const std::string& path) {
    std::vector<Footprint> footprints;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first tab splits the line: "mop", a tab and "3,4 3,5" give the name "mop" and
        // the cells (3,4) and (3,5). A line without a tab is skipped.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        Footprint f;
        f.name = line.substr(0, tab);
        std::istringstream cells(line.substr(tab + 1));
        std::string cell;
        while (cells >> cell) {
            CellPos c{};
            // Both numbers must parse for a cell to count, so "3" alone is dropped and the rest of
            // the line is still read.
            if (std::sscanf(cell.c_str(), "%d,%d", &c.x, &c.y) == 2)
                f.cells.push_back(c);
        }
        footprints.push_back(f);
    }
    return footprints;
}

std::vector<Footprint> PresentFootprints(ShopWorld& world, const std::vector<Footprint>& movable) {
    std::vector<Footprint> present;
    // The movable fittings by their layout names, present when the world draws them.
    const std::pair<const char*, FRActor*> byName[] = {
        {"mop", &world.mMop},
        {"doghouse", &world.mScenery[kSceneryDoghouse]},
        {"fish tank", &world.mCages[kCageSlotFishTank]},
        {"exotic fish tank", &world.mCages[kCageSlotExoticFishTank]},
        {"ultra fish tank", &world.mCages[kCageSlotUltraFishTank]},
        {"rabbit pen", &world.mCages[kCageSlotRabbitPen]},
        {"fish food", world.GetSupplyByKind(kSupplyFishFood)},
        {"vacuum pump", world.GetSupplyByKind(kSupplyVacuumPump)},
        {"bird seed", world.GetSupplyByKind(kSupplyBirdSeed)},
        {"newspaper", world.GetSupplyByKind(kSupplyNewspaper)},
        {"small food", world.GetSupplyByKind(kSupplySmallFood)},
        {"dog food", world.GetSupplyByKind(kSupplyDogFood)},
        {"cat food", world.GetSupplyByKind(kSupplyCatFood)},
        {"shavings", world.GetSupplyByKind(kSupplyShavings)},
        {"kitty litter", world.GetSupplyByKind(kSupplyKittyLitter)},
    };
    // The result follows the order of `movable`, and a name missing from byName is dropped without
    // a word. The doghouse counts without being asked whether it is enabled; the others must be
    // enabled, and a supply with no actor is passed over.
    for (const Footprint& f : movable)
        for (const auto& [name, actor] : byName)
            if (f.name == name && actor && (actor == &world.mScenery[kSceneryDoghouse] || actor->IsEnabled()))
                present.push_back(f);

    // The fixed fittings stamped as the world stamps them, one at a time on an empty floor.
    std::vector<std::pair<std::string, FRActor*>> fixed = {
        {"the sales counter", &world.mScenery[kSceneryCounter]},
        {"the parrot counter's middle", &world.mScenery[kSceneryMidParrotCounter]}};
    // The three fish tanks and the rabbit pen are left out because byName covers them: stamped
    // here as well, each would be listed twice and share cells with itself.
    for (FRPetCage* cage : PresentCages(world))
        if (cage->GetUpgradeId() != kUpgradeFishTank && cage->GetUpgradeId() != kUpgradeExoticFishTank &&
            cage->GetUpgradeId() != kUpgradeUltraFishTank && cage->GetUpgradeId() != kUpgradeRabbitPen)
            fixed.push_back({CageName(*cage), cage});
    const std::pair<const char*, FRActor*> stations[] = {{"the pegboard", &world.mAccessoryStand},
                                                         {"the bowl dispenser", &world.mBowlDispenser},
                                                         {"the water station", &world.mWaterDispenser},
                                                         {"the gravel station", &world.mGravelDispenser},
                                                         {"the vet station", &world.mVetStation}};
    // Runs parallel to `stations`, index by index, so a new station needs an entry in both and a
    // higher loop bound. The bowl dispenser goes by the water station's upgrade.
    const UpgradeId owner[] = {kUpgradePegboard, kUpgradeWaterStation, kUpgradeWaterStation, kUpgradeGravelStation,
                               kUpgradeVetStation};
    for (int i = 0; i < 5; ++i)
        if (world.HasUpgrade(owner[i]))
            fixed.push_back({stations[i].first, stations[i].second});
    for (const auto& [name, actor] : fixed) {
        // A new grid for each fitting, so the obstacles read back are its own: on one grid kept
        // through the loop, a later footprint would take in the cells of those before it.
        FloorGrid grid;
        grid.ClearMarks();
        actor->StampFootprint(grid, 0);
        Footprint f{name, {}, true};
        for (int x = 0; x < kFloorWidth; ++x)
            for (int y = 0; y < kFloorHeight; ++y)
                if (grid.CellAt(x, y).mObstacle)
                    f.cells.push_back({x, y});
        present.push_back(f);
    }
    return present;
}

// Takes each pair once, so `first` is the one listed earlier. With cells (3,4) and (3,5) against
// (3,5) and (4,5), the pair is reported with (3,5) alone.
std::vector<SharedCells> FindSharedCells(const std::vector<Footprint>& footprints) {
    // A bird cage and the dog food stand on the parrot counter's middle: they share its cells,
    // and the large cage's, by design.
    const auto onCounter = [](const std::string& a) {
        // These are compared with the names CageName and the layout file give; if one is reworded
        // there, its intended overlap is reported as shared cells.
        return a == "the bird cage" || a == "the exotic bird cage" || a == "dog food";
    };
    const auto standsOn = [&](const std::string& a, const std::string& b) {
        return onCounter(a) && (b == "the parrot counter's middle" || onCounter(b));
    };
    std::vector<SharedCells> shared;
    for (size_t i = 0; i < footprints.size(); ++i)
        for (size_t j = i + 1; j < footprints.size(); ++j) {
            const Footprint &a = footprints[i], &b = footprints[j];
            // Asked both ways round because standsOn wants the thing on the counter first: the
            // counter's middle is listed before the bird cage, so only the swapped call matches.
            if (standsOn(a.name, b.name) || standsOn(b.name, a.name))
                continue;
            SharedCells s{a.name, b.name, {}, a.fixed && b.fixed};
            for (const CellPos& ca : a.cells)
                for (const CellPos& cb : b.cells)
                    if (ca.x == cb.x && ca.y == cb.y)
                        s.cells.push_back(ca);
            // Pairs without a common cell are left out, so an empty result means no overlap beyond
            // the exempt ones.
            if (!s.cells.empty())
                shared.push_back(s);
        }
    return shared;
}
