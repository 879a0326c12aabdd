#include "platform/random/crt_random.h"

#include <atomic>

namespace tw::platform {

namespace {
std::atomic<uint32_t> gState{1};
}

void SeedRand(uint32_t seed)
{
    gState.store(seed);
}

int Rand()
{
    uint32_t state = gState.load();
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!gState.compare_exchange_weak(state, next));
    return static_cast<int>((next >> 16) & 0x7fff);
}

} // namespace tw::platform
