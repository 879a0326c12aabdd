// Surface pixel memory: calloc for small stores, blocks of huge-page chunks for middle ones, huge-page
// mappings of their own for large ones; freed memory of the last two kept for reuse.
#include "platform/display/pixel_memory.h"
#include <sys/mman.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tw::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeStores = false;  // keep every store on the checked heap
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapLargeStores = false;
#else
constexpr bool kMapLargeStores = true;
#endif
#else
constexpr bool kMapLargeStores = true;
#endif

// The first write to a page fresh from the system costs far more than the write itself (about
// 100 MB/s with 4 KB pages where the machine is virtual, against GB/s for memory written before),
// and a level loads hundreds of pictures from 64 KB (128 x 128) to 1 MB (512 x 512). So these stores
// are blocks of one power-of-two size cut from huge-page chunks, and a freed block is kept for the
// next store of its size: the next level's pictures land in memory already made.
constexpr std::size_t kPooledFrom = std::size_t(64) << 10;
// Freed memory kept written for the next stores, beyond which it goes back to the system: a block at
// a time (its pages dropped, so it reads zero when handed out again), or its whole chunk once every
// block of that is free. Kept memory counts in the process's size as much as live pictures do, and
// pictures unused for a while are given back during play; this much still serves a screen's worth
// of pictures loaded after another's were freed.
constexpr std::size_t kKeptFree = std::size_t(4) << 20;

std::size_t RoundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

// `size` bytes (a huge-page multiple) on a huge-page boundary, zeroed (null when there is none).
void* MapHugePages(std::size_t size) {
    if (size + kHugePage < size)
        return nullptr;
    // One huge page more than needed, then both ends trimmed, leaves a mapping on a boundary.
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::size_t tail = start + size + kHugePage - (aligned + size);
    if (tail)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    // Only a hint: where huge pages are not offered the mapping works with ordinary ones.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// Power-of-two blocks from 64 KB to 2 MB, each chunk cut into blocks of one size.
class BlockPool {
public:
    static std::size_t BlockSize(std::size_t bytes) {
        std::size_t block = kPooledFrom;
        while (block < bytes)
            block *= 2;
        return block;
    }

    void* Allocate(std::size_t bytes) {
        const std::size_t block = BlockSize(bytes);
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& [base, chunk] : mChunks) {
            if (chunk.block != block || chunk.free == 0)
                continue;
            // A block still written is taken first: its pages are there already.
            const std::uint32_t written = chunk.free & chunk.used;
            const int index = __builtin_ctz(written ? written : chunk.free);
            chunk.free &= ~(1u << index);
            auto* memory = reinterpret_cast<void*>(base + index * block);
            // Blocks never handed out, or whose pages were dropped, still hold the system's zeros.
            if (chunk.used & (1u << index)) {
                mFreeBytes -= block;
                std::memset(memory, 0, block);
            }
            chunk.used |= 1u << index;
            return memory;
        }
        void* mapped = MapHugePages(kHugePage);
        if (!mapped)
            return nullptr;
        const std::uint32_t count = std::uint32_t(kHugePage / block);
        Chunk chunk{block, count == 32 ? ~0u : (1u << count) - 1, 1u};
        chunk.free &= ~1u;
        mChunks.emplace(reinterpret_cast<std::uintptr_t>(mapped), chunk);
        return mapped;
    }

    void Free(void* memory) {
        const auto address = reinterpret_cast<std::uintptr_t>(memory);
        const std::uintptr_t base = address / kHugePage * kHugePage;
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mChunks.find(base);
        if (found == mChunks.end())
            return;
        Chunk& chunk = found->second;
        const std::uint32_t bit = 1u << ((address - base) / chunk.block);
        chunk.free |= bit;
        mFreeBytes += chunk.block;
        if (mFreeBytes <= kKeptFree)
            return;
        const std::uint32_t count = std::uint32_t(kHugePage / chunk.block);
        const std::uint32_t all = count == 32 ? ~0u : (1u << count) - 1;
        if (chunk.free == all) {
            munmap(reinterpret_cast<void*>(base), kHugePage);
            mFreeBytes -= std::size_t(__builtin_popcount(chunk.used & all)) * chunk.block;
            mChunks.erase(found);
        } else if (madvise(memory, chunk.block, MADV_DONTNEED) == 0) {
            chunk.used &= ~bit;
            mFreeBytes -= chunk.block;
        }
    }

    // Larger stores are whole mappings of a huge-page multiple, kept under the same bound.
    void* AllocateMapping(std::size_t size) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (std::size_t i = 0; i < mMappings.size(); ++i) {
                if (mMappings[i].second != size)
                    continue;
                void* memory = mMappings[i].first;
                mMappings.erase(mMappings.begin() + std::ptrdiff_t(i));
                mFreeBytes -= size;
                std::memset(memory, 0, size);
                return memory;
            }
        }
        return MapHugePages(size);
    }

    void FreeMapping(void* memory, std::size_t size) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mFreeBytes + size <= kKeptFree) {
                mMappings.emplace_back(memory, size);
                mFreeBytes += size;
                return;
            }
        }
        munmap(memory, size);
    }

private:
    struct Chunk {
        std::size_t block;
        std::uint32_t free;  // one bit a block
        std::uint32_t used;  // blocks written since mapped or dropped: zeroed when handed out again
    };
    std::mutex mMutex;
    std::unordered_map<std::uintptr_t, Chunk> mChunks;
    std::vector<std::pair<void*, std::size_t>> mMappings;
    std::size_t mFreeBytes = 0;
};

BlockPool& Pool() {
    // Never destroyed: surfaces held by other static objects may be freed after it would be.
    static BlockPool* pool = new BlockPool;
    return *pool;
}

bool IsPooled(std::size_t bytes) { return kMapLargeStores && bytes >= kPooledFrom && bytes <= kHugePage; }
bool IsMapped(std::size_t bytes) { return kMapLargeStores && bytes > kHugePage; }

}  // namespace

void* AllocatePixelMemory(std::size_t bytes) {
    if (IsPooled(bytes))
        return Pool().Allocate(bytes);
    if (!IsMapped(bytes))
        return std::calloc(bytes ? bytes : 1, 1);
    const std::size_t size = RoundUp(bytes, kHugePage);
    return size < bytes ? nullptr : Pool().AllocateMapping(size);
}

void FreePixelMemory(void* memory, std::size_t bytes) {
    if (!memory)
        return;
    if (IsPooled(bytes))
        Pool().Free(memory);
    else if (IsMapped(bytes))
        Pool().FreeMapping(memory, RoundUp(bytes, kHugePage));
    else
        std::free(memory);
}

}  // namespace tw::platform
