// Size classes of 16 bytes up to kLargest; larger blocks go to the C library. Sanitised builds
// mark free blocks as poisoned, so a use after free is still reported.
#include "engine/script/lpool.h"
#include <cstdlib>
#include <cstring>
#include <new>

namespace lpool {

constexpr size_t kChunkBytes = 64 * 1024;

struct Chunk {
    Chunk* next;
    alignas(16) unsigned char bytes[kChunkBytes];
};

}  // namespace lpool

using lpool::Chunk;
using lpool::kChunkBytes;
using lpool::kGrain;
using lpool::kLargest;

namespace {
size_t ClassOf(size_t size) { return (size - 1) / kGrain; }  // size 1..kLargest
}  // namespace

SmallPool* luaM_newpool() { return new (std::nothrow) SmallPool; }

void luaM_freepool(SmallPool* pool) {
    if (!pool)
        return;
    for (Chunk* c = pool->chunks; c;) {
        Chunk* next = c->next;
        POOL_UNPOISON(c->bytes, kChunkBytes);
        std::free(c);
        c = next;
    }
    delete pool;
}

void* luaM_poolcut(SmallPool* pool, size_t size) {
    const size_t bytes = (ClassOf(size) + 1) * kGrain;
    if (static_cast<size_t>(pool->end - pool->cut) < bytes) {
        auto* c = static_cast<Chunk*>(std::malloc(sizeof(Chunk)));
        if (!c)
            return nullptr;
        c->next = pool->chunks;
        pool->chunks = c;
        pool->cut = c->bytes;
        pool->end = c->bytes + kChunkBytes;
        POOL_POISON(c->bytes, kChunkBytes);
    }
    void* b = pool->cut;
    pool->cut += bytes;
    POOL_UNPOISON(b, bytes);
    return b;
}

static void* PoolTake(SmallPool* pool, size_t size) { return luaM_pooltake(pool, size); }

static void PoolGive(SmallPool* pool, void* block, size_t size) { luaM_poolgive(pool, block, size); }

void* luaM_poolrealloc(SmallPool* pool, void* block, size_t oldsize, size_t newsize) {
    const bool oldSmall = block && oldsize > 0 && oldsize <= kLargest;
    const bool newSmall = newsize > 0 && newsize <= kLargest;
    if (newsize == 0) {
        if (oldSmall)
            PoolGive(pool, block, oldsize);
        else
            std::free(block);
        return nullptr;
    }
    if (!block || oldsize == 0) {
        if (block)
            std::free(block);  // a block of size 0 is none (never made here)
        return newSmall ? PoolTake(pool, newsize) : std::malloc(newsize);
    }
    if (oldSmall && newSmall && ClassOf(oldsize) == ClassOf(newsize))
        return block;
    if (!oldSmall && !newSmall)
        return std::realloc(block, newsize);
    void* moved = newSmall ? PoolTake(pool, newsize) : std::malloc(newsize);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, oldsize < newsize ? oldsize : newsize);
    if (oldSmall)
        PoolGive(pool, block, oldsize);
    else
        std::free(block);
    return moved;
}
