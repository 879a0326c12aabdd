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
// it is made, and a first touch costs a 4 KiB page fault of tens of microseconds on a virtual
// machine. Such blocks get a mapping of their own whose pages the kernel fills in one call, at
// about half the cost of faulting them one by one. From 2 MiB the mapping starts on a 2 MiB
// boundary and asks for huge pages: the 2 MiB pieces inside it are made whole. A mapping ends at
// the block's last 4 KiB page, so a block costs no more memory than from the C library. Sanitised
// builds keep every block in the C library, where their checks see it.
namespace {
#if defined(MADV_HUGEPAGE) && !defined(TW_POOL_ASAN)
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kMappedFrom = size_t{128} << 10;
size_t PageRound(size_t size) { return (size + 4095) & ~size_t{4095}; }
bool Mapped(size_t size) { return size >= kMappedFrom; }
bool MappedChunk(size_t size) { return size == kHugePage; }

// Fills in the pages of [block, block + length) now; refused (an old kernel), they fault later.
void Prefault(void* block, size_t length) {
#ifdef MADV_POPULATE_WRITE
    madvise(block, length, MADV_POPULATE_WRITE);
#else
    (void)block, (void)length;
#endif
}

void* MapLarge(size_t size) {
    const size_t length = PageRound(size);
    if (length < kHugePage) {  // no huge page fits: any page boundary does
        void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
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
    Prefault(block, length);
    return block;
}

void UnmapLarge(void* block, size_t size) { munmap(block, PageRound(size)); }

// Resizes a mapped block. Under 2 MiB it moves with its pages when it cannot grow in place (no
// copy). Past that it must start on a 2 MiB boundary to keep its huge pages: it grows in place
// when it does and the pages after it are free, else it is copied to a new aligned mapping.
void* RemapLarge(void* block, size_t oldsize, size_t newsize) {
    const size_t oldlength = PageRound(oldsize), newlength = PageRound(newsize);
    if (newlength == oldlength)
        return block;
    if (newlength < oldlength) {
        munmap(static_cast<unsigned char*>(block) + newlength, oldlength - newlength);
        return block;
    }
    const bool small = newlength < kHugePage;
    if (small || (reinterpret_cast<uintptr_t>(block) & (kHugePage - 1)) == 0) {
        void* grown = mremap(block, oldlength, newlength, small ? MREMAP_MAYMOVE : 0);
        if (grown != MAP_FAILED) {  // the same pages, in place or moved; the new ones are filled in
            Prefault(static_cast<unsigned char*>(grown) + oldlength, newlength - oldlength);
            return grown;
        }
        if (small)
            return nullptr;
    }
    void* moved = MapLarge(newsize);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, oldsize);
    UnmapLarge(block, oldsize);
    return moved;
}

// A script that makes and drops a big table over and over (a fresh array each round) would map,
// fill in and unmap the same pages each time: freed mappings under 2 MiB are kept, up to
// kSpareBytes, and serve the next block of their length or less.
constexpr size_t kSpareBytes = size_t{1} << 20;

// A kept mapping of at least length bytes (the smallest such), its surplus pages cut off; else
// the largest kept one grown to length; else NULL.
void* TakeSpare(SmallPool* pool, size_t length) {
    if (length >= kHugePage)
        return nullptr;  // keeps its own 2 MiB alignment
    size_t best = pool->nspares, largest = pool->nspares;
    for (size_t i = 0; i < pool->nspares; ++i) {
        const size_t have = pool->spares[i].length;
        if (have >= length && (best == pool->nspares || have < pool->spares[best].length))
            best = i;
        if (largest == pool->nspares || have > pool->spares[largest].length)
            largest = i;
    }
    const size_t pick = best != pool->nspares ? best : largest;
    if (pick == pool->nspares)
        return nullptr;
    lpool::Spare s = pool->spares[pick];
    pool->spares[pick] = pool->spares[--pool->nspares];
    pool->spareBytes -= s.length;
    unsigned char* block = static_cast<unsigned char*>(s.block);
    if (s.length > length) {
        munmap(block + length, s.length - length);
    } else if (s.length < length) {
        void* grown = mremap(block, s.length, length, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED) {
            munmap(block, s.length);
            return nullptr;
        }
        Prefault(static_cast<unsigned char*>(grown) + s.length, length - s.length);
        return grown;
    }
    return block;
}

// Keeps a freed mapping of length bytes when it is under 2 MiB and there is room; else unmaps it.
void KeepSpare(SmallPool* pool, void* block, size_t length) {
    if (length >= kHugePage || length > kSpareBytes) {
        munmap(block, length);
        return;
    }
    while (pool->nspares > 0 && (pool->nspares == lpool::kSpares || pool->spareBytes + length > kSpareBytes)) {
        size_t smallest = 0;  // the least useful goes first
        for (size_t i = 1; i < pool->nspares; ++i)
            if (pool->spares[i].length < pool->spares[smallest].length)
                smallest = i;
        if (pool->spares[smallest].length >= length) {
            munmap(block, length);
            return;
        }
        munmap(pool->spares[smallest].block, pool->spares[smallest].length);
        pool->spareBytes -= pool->spares[smallest].length;
        pool->spares[smallest] = pool->spares[--pool->nspares];
    }
    pool->spares[pool->nspares++] = {block, length};
    pool->spareBytes += length;
}

void FreeSpares(SmallPool* pool) {
    for (size_t i = 0; i < pool->nspares; ++i)
        munmap(pool->spares[i].block, pool->spares[i].length);
    pool->nspares = 0;
    pool->spareBytes = 0;
}
#else
constexpr size_t kHugePage = 0;
bool Mapped(size_t) { return false; }
bool MappedChunk(size_t) { return false; }
void* MapLarge(size_t) { return nullptr; }
void UnmapLarge(void*, size_t) {}
void* RemapLarge(void*, size_t, size_t) { return nullptr; }
void* TakeSpare(SmallPool*, size_t) { return nullptr; }
void KeepSpare(SmallPool*, void*, size_t) {}
void FreeSpares(SmallPool*) {}
size_t PageRound(size_t size) { return size; }
#endif

// A block too large for the classes: from a mapping of its own or from the C library.
void* LargeNew(SmallPool* pool, size_t size) {
    if (!Mapped(size))
        return std::malloc(size);
    if (void* kept = TakeSpare(pool, PageRound(size)))
        return kept;
    return MapLarge(size);
}
void LargeFree(SmallPool* pool, void* block, size_t size) {
    if (Mapped(size))
        KeepSpare(pool, block, PageRound(size));
    else
        std::free(block);
}
void* LargeResize(SmallPool* pool, void* block, size_t oldsize, size_t newsize) {
    if (Mapped(oldsize) && Mapped(newsize))
        return RemapLarge(block, oldsize, newsize);
    if (!Mapped(oldsize) && !Mapped(newsize))
        return std::realloc(block, newsize);
    void* moved = LargeNew(pool, newsize);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, oldsize < newsize ? oldsize : newsize);
    LargeFree(pool, block, oldsize);
    return moved;
}
constexpr size_t kHugeChunk = kHugePage;
constexpr size_t kHugeChunksFrom = size_t{4} << 20;
}  // namespace

SmallPool* luaM_newpool() { return new (std::nothrow) SmallPool; }

void luaM_freepool(SmallPool* pool) {
    if (!pool)
        return;
    FreeSpares(pool);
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
            LargeFree(pool, block, oldsize);
        return nullptr;
    }
    if (!block || oldsize == 0) {
        if (block)
            std::free(block);  // a block of size 0 is none (never made here)
        return newSmall ? PoolTake(pool, newsize) : LargeNew(pool, newsize);
    }
    if (oldSmall && newSmall && ClassOf(oldsize) == ClassOf(newsize))
        return block;
    if (!oldSmall && !newSmall)
        return LargeResize(pool, block, oldsize, newsize);
    void* moved = newSmall ? PoolTake(pool, newsize) : LargeNew(pool, newsize);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, oldsize < newsize ? oldsize : newsize);
    if (oldSmall)
        PoolGive(pool, block, oldsize);
    else
        LargeFree(pool, block, oldsize);
    return moved;
}
