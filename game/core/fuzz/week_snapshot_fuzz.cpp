// Fuzz target: a week snapshot as Continue loads it: read whole, put into a story world, and the
// world's own snapshot written after it must read back with what was read (a week the game saves
// always loads, and loads as the week it was).
#include "game/actors/store_pet.h"
#include "game/core/fuzz/fuzz_world.h"
#include "game/core/week_snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A tint or size as it reads back from its six decimals.
float AsWritten(float value) { return std::strtof(TString::Format("%f", double(value)).CStr(), nullptr); }

// The first value of the saved snapshot that is not the one read, named; "" when none.
std::string FirstDifference(const WeekSnapshot& read, const WeekSnapshot& saved) {
    auto ints = [](const char* what, const int* a, const int* b, size_t count) -> std::string {
        for (size_t i = 0; i < count; ++i)
            if (a[i] != b[i])
                return std::string(what) + " " + std::to_string(i) + ": " + std::to_string(a[i]) + " became " +
                       std::to_string(b[i]);
        return "";
    };
    for (size_t i = 0; i < std::size(read.tutorialDone); ++i)
        if (read.tutorialDone[i] != saved.tutorialDone[i])
            return "tutorial flag " + std::to_string(i);
    std::string found;
    const int progress[] = {read.cash, read.donations, read.week};
    const int progressSaved[] = {saved.cash, saved.donations, saved.week};
    if (!(found = ints("cash, donations, week", progress, progressSaved, 3)).empty() ||
        !(found = ints("upgrade", read.upgrades, saved.upgrades, std::size(read.upgrades))).empty() ||
        !(found = ints("supply", read.supplies, saved.supplies, std::size(read.supplies))).empty() ||
        !(found = ints("stock", read.stock, saved.stock, std::size(read.stock))).empty())
        return found;
    for (size_t i = 0; i < std::size(read.catalog); ++i) {
        const CatalogEntry &a = read.catalog[i], &b = saved.catalog[i];
        if (a.mCount != b.mCount || a.mUnlimited != b.mUnlimited || a.mSeen != b.mSeen || a.mOffered != b.mOffered ||
            a.mUnlockWeek != b.mUnlockWeek)
            return "catalogue entry " + std::to_string(i);
    }
    for (size_t i = 0; i < std::size(read.adoptables); ++i) {
        const SnapshotAdoptable &a = read.adoptables[i], &b = saved.adoptables[i];
        if (a.colour != b.colour || a.species != b.species || a.state != b.state ||
            AsWritten(a.tintGreen) != b.tintGreen || AsWritten(a.tintBlue) != b.tintBlue ||
            AsWritten(a.scale) != b.scale)
            return "adoptable pet " + std::to_string(i);
        if (a.name != b.name)
            return "adoptable pet " + std::to_string(i) + "'s name \"" + a.name.CStr() + "\" became \"" +
                   b.name.CStr() + "\"";
    }
    // No choice made leaves the world's own.
    if (read.storePet != StorePetKind::kNone && read.storePet != saved.storePet)
        return "store pet";
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    WeekSnapshot snapshot;
    std::string why;
    if (!ParseWeekSnapshot(bytes, &snapshot, &why))
        return 0;
    ShopWorld& world = fuzz::SharedWorldAtWeek(2);
    ApplyWeekSnapshot(world, snapshot);
    const std::string saved = WeekSnapshotText(world);
    WeekSnapshot again;
    if (!ParseWeekSnapshot(std::vector<uint8_t>(saved.begin(), saved.end()), &again, &why)) {
        std::fprintf(stderr, "the snapshot saved after a loaded one does not load: %s\n", why.c_str());
        std::abort();
    }
    const std::string differs = FirstDifference(snapshot, again);
    if (!differs.empty()) {
        std::fprintf(stderr, "the snapshot saved after a loaded one holds another week: %s\n", differs.c_str());
        std::abort();
    }
    return 0;
}
