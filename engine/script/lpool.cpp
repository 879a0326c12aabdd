// Size classes of 16 bytes up to kLargest; larger blocks go to the C library, or to mappings of
// their own when very large. Sanitised builds mark free blocks as poisoned, so a use after free is
// still reported.
#include "engine/script/lpool.h"
#include <sys/mman.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace lpool {

struct Chunk {
    Chunk* next;
    size_t bytes;  // after the header
};
constexpr size_t kHeader = (sizeof(Chunk) + kGrain - 1) / kGrain * kGrain;
constexpr size_t kChunkBytes = 64 * 1024;

}  // namespace lpool

using lpool::Chunk;
using lpool::kChunkBytes;
using lpool::kGrain;
using lpool::kHeader;
using lpool::kLargest;

namespace {
size_t ClassOf(size_t size) { return (size - 1) / kGrain; }  // size 1..kLargest
}  // namespace

// A large block (a big table's array or nodes, a long string) is written all through right after
// it is made, one 4 KiB page fault at a time, and a fault costs tens of microseconds on a virtual
// machine. Such blocks get a mapping of their own that starts on a 2 MiB boundary and asks for huge
// pages: the 2 MiB pieces inside it fault once each. The mapping ends at the block's last 4 KiB page,
// so a block costs no more memory than from the C library. Sanitised builds keep every block in the
// C library, where their checks see it.
namespace {
#if defined(MADV_HUGEPAGE) && !defined(TW_POOL_ASAN)
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kMappedFrom = size_t{1} << 20;
size_t PageRound(size_t size) { return (size + 4095) & ~size_t{4095}; }
bool Mapped(size_t size) { return size >= kMappedFrom; }
bool MappedChunk(size_t size) { return size == kHugePage; }

void* MapLarge(size_t size) {
    const size_t length = PageRound(size);
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t tail = aligned + length;
    if (start + length + kHugePage > tail)
        munmap(reinterpret_cast<void*>(tail), start + length + kHugePage - tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, length, MADV_HUGEPAGE);  // a hint: refused, it costs only speed
    return block;
}

void UnmapLarge(void* block, size_t size) { munmap(block, PageRound(size)); }

// Resizes a mapped block in place when the pages after it are free, else moves it.
void* RemapLarge(void* block, size_t oldsize, size_t newsize) {
    const size_t oldlength = PageRound(oldsize), newlength = PageRound(newsize);
    if (newlength == oldlength)
        return block;
    if (newlength < oldlength) {
        munmap(static_cast<unsigned char*>(block) + newlength, oldlength - newlength);
        return block;
    }
    if (mremap(block, oldlength, newlength, 0) != MAP_FAILED)
        return block;  // grown in place: the same mapping, still asking for huge pages
    void* moved = MapLarge(newsize);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, oldsize);
    UnmapLarge(block, oldsize);
    return moved;
}
#else
constexpr size_t kHugePage = 0;
bool Mapped(size_t) { return false; }
bool MappedChunk(size_t) { return false; }
void* MapLarge(size_t) { return nullptr; }
void UnmapLarge(void*, size_t) {}
void* RemapLarge(void*, size_t, size_t) { return nullptr; }
#endif

// A block too large for the classes: from a mapping of its own or from the C library.
void* LargeNew(size_t size) { return Mapped(size) ? MapLarge(size) : std::malloc(size); }
void LargeFree(void* block, size_t size) {
    if (Mapped(size))
        UnmapLarge(block, size);
    else
        std::free(block);
}
void* LargeResize(void* block, size_t oldsize, size_t newsize) {
    if (Mapped(oldsize) && Mapped(newsize))
        return RemapLarge(block, oldsize, newsize);
    if (!Mapped(oldsize) && !Mapped(newsize))
        return std::realloc(block, newsize);
    void* moved = LargeNew(newsize);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, oldsize < newsize ? oldsize : newsize);
    LargeFree(block, oldsize);
    return moved;
}
constexpr size_t kHugeChunk = kHugePage;
constexpr size_t kHugeChunksFrom = size_t{4} << 20;
}  // namespace

SmallPool* luaM_newpool() { return new (std::nothrow) SmallPool; }

void luaM_freepool(SmallPool* pool) {
    if (!pool)
        return;
    for (Chunk* c = pool->chunks; c;) {
        Chunk* next = c->next;
        const size_t total = kHeader + c->bytes;
        POOL_UNPOISON(c, total);
        if (MappedChunk(total))
            UnmapLarge(c, total);
        else
            std::free(c);
        c = next;
    }
    delete pool;
}

// Chunks of 64 KiB while the pool is small; once it holds a few MiB (an allocation-heavy script),
// each new chunk is one huge page, made in one page fault instead of 512.
void* luaM_poolcut(SmallPool* pool, size_t size) {
    const size_t bytes = (ClassOf(size) + 1) * kGrain;
    if (static_cast<size_t>(pool->end - pool->cut) < bytes) {
        const size_t total =
            pool->held >= kHugeChunksFrom && MappedChunk(kHugeChunk) ? kHugeChunk : kHeader + kChunkBytes;
        Chunk* c = static_cast<Chunk*>(MappedChunk(total) ? MapLarge(total) : std::malloc(total));
        if (!c)
            return nullptr;
        c->next = pool->chunks;
        c->bytes = total - kHeader;
        pool->chunks = c;
        pool->held += total;
        pool->cut = reinterpret_cast<unsigned char*>(c) + kHeader;
        pool->end = pool->cut + c->bytes;
        POOL_POISON(pool->cut, c->bytes);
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
        else if (block)
            LargeFree(block, oldsize);
        return nullptr;
    }
    if (!block || oldsize == 0) {
        if (block)
            std::free(block);  // a block of size 0 is none (never made here)
        return newSmall ? PoolTake(pool, newsize) : LargeNew(newsize);
    }
    if (oldSmall && newSmall && ClassOf(oldsize) == ClassOf(newsize))
        return block;
    if (!oldSmall && !newSmall)
        return LargeResize(block, oldsize, newsize);
    void* moved = newSmall ? PoolTake(pool, newsize) : LargeNew(newsize);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, oldsize < newsize ? oldsize : newsize);
    if (oldSmall)
        PoolGive(pool, block, oldsize);
    else
        LargeFree(block, oldsize);
    return moved;
}
