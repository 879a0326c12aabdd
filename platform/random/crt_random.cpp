// The 15-bit rand()/srand() generator the engine and the game expect.
#include "platform/random/crt_random.h"

#include <atomic>

namespace tw::platform {

namespace {
std::atomic<uint32_t> gState{1};

uint32_t Step(uint32_t state) { return state * 214013u + 2531011u; }

int Output(uint32_t state) { return static_cast<int>((state >> 16) & 0x7fff); }
}  // namespace

void SeedRand(uint32_t seed) { gState.store(seed); }

int Rand() {
    uint32_t state = gState.load();
    uint32_t next;
    do {
        next = Step(state);
    } while (!gState.compare_exchange_weak(state, next));
    return Output(next);
}

int RandGenerator::Next() {
    mState = Step(mState);
    return Output(mState);
}

}  // namespace tw::platform
