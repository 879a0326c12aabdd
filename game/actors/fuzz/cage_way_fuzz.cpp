// Fuzz target: a cage's ".way" map as its pets meet it: read (with or without hops, as the first
// byte says), its routes asked between every pair of nodes, and three pets walking it.
#include "game/actors/cage_way_map.h"
#include "platform/random/crt_random.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool hops = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CageWayMap map;
    map.LoadText(text, "fuzz.way", hops);
    const int count = map.GetCount();
    if (count > CageWayMap::kMaxNodes)
        std::abort();  // the walkers' tables are sized for at most this many
    for (int from = -1; from <= count; ++from)
        for (int to = -1; to <= count; ++to) {
            const int next = map.RouteNext(from, to);
            if (next != -1 && !map.IsNode(next))
                std::abort();  // a route leading off the map
            map.FindHop(from, to);
        }
    tw::platform::RandGenerator random;
    random.Seed(7);
    CageWalker walkers[3];
    for (int i = 0; i < 3; ++i)
        walkers[i].Init(&map, 20.0f + 10.0f * float(i), i);
    for (int step = 0; step < 200; ++step)
        for (CageWalker& walker : walkers) {
            if (walker.IsDone()) {
                walker.Finish();
                walker.ChooseNext(random);
            }
            walker.Advance(0.02f);
            walker.GetPosition();
            walker.GetFacing();
        }
    for (CageWalker& walker : walkers)
        walker.Release();
    return 0;
}
