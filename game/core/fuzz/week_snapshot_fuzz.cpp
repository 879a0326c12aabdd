// Fuzz target: a week snapshot as Continue loads it: read whole, put into a story world, and the
// world's own snapshot written after it must read back (a week the game saves always loads).
#include "game/core/fuzz/fuzz_world.h"
#include "game/core/week_snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    return 0;
}
