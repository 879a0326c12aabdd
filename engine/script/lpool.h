// Small blocks of a state kept in size classes: freed blocks are taken again by the next request
// of their class, and new ones are cut from large chunks, so objects made together lie together.
#pragma once
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TW_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_POOL_ASAN 1
#endif
#endif
#ifdef TW_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace lpool {
constexpr size_t kGrain = 16;
constexpr size_t kLargest = 256;
constexpr size_t kClasses = kLargest / kGrain;
struct FreeBlock {
    FreeBlock* next;
};
struct Chunk;
// A freed mapping under 2 MiB, kept with its pages to serve a later large block.
struct Spare {
    void* block;
    size_t length;
};
constexpr size_t kSpares = 8;
}  // namespace lpool

struct SmallPool {
    lpool::FreeBlock* free[lpool::kClasses] = {};
    lpool::Chunk* chunks = nullptr;
    unsigned char* cut = nullptr;  // the rest of the newest chunk
    unsigned char* end = nullptr;
    size_t held = 0;  // bytes of every chunk
    lpool::Spare spares[lpool::kSpares] = {};
    size_t nspares = 0;
    size_t spareBytes = 0;
};

SmallPool* luaM_newpool();
// Frees every chunk; the blocks cut from them must no longer be used.
void luaM_freepool(SmallPool* pool);
// realloc's contract with the sizes known: NULL when newsize is 0, or when memory runs out
// (the old block then stays as it was).
void* luaM_poolrealloc(SmallPool* pool, void* block, size_t oldsize, size_t newsize);
// A block cut from a new chunk when its class has none free (NULL when memory runs out).
void* luaM_poolcut(SmallPool* pool, size_t size);

// The two common requests without realloc's sorting: a new small block (size 1..kLargest) and
// the freeing of one.
inline void* luaM_pooltake(SmallPool* pool, size_t size) {
    const size_t k = (size - 1) / lpool::kGrain;
    if (lpool::FreeBlock* b = pool->free[k]) {
        POOL_UNPOISON(b, (k + 1) * lpool::kGrain);
        pool->free[k] = b->next;
        return b;
    }
    return luaM_poolcut(pool, size);
}

inline void luaM_poolgive(SmallPool* pool, void* block, size_t size) {
    const size_t k = (size - 1) / lpool::kGrain;
    auto* b = static_cast<lpool::FreeBlock*>(block);
    b->next = pool->free[k];
    pool->free[k] = b;
    POOL_POISON(b, (k + 1) * lpool::kGrain);
}
