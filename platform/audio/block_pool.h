// Memory blocks kept for reuse by their size. What the sound layer makes and drops on every play
// (streams, instances, their list and set nodes, device buffers) comes from here: once a play of
// that size has been made, the next one takes its blocks back instead of asking the heap.
#pragma once
#include <cstddef>
#include <new>

namespace tw::platform {

class BlockPool {
public:
    // A block of at least that many bytes, aligned as operator new aligns.
    static void* Take(size_t bytes);
    // Gives back a block taken with the same size; kept for the next Take of that size while the
    // pool for that size holds fewer than kKeptPerSize blocks, else freed.
    static void Give(void* block, size_t bytes) noexcept;
    // Blocks of a size kept now (for tests).
    static int KeptCount(size_t bytes);

    static constexpr int kKeptPerSize = 64;
};

// An allocator over the pool for standard containers and allocate_shared.
template <typename T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(BlockPool::Take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { BlockPool::Give(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tw::platform
