// Zeroed memory for surface pixels, and the allocator that gives a surface's pixel vector that memory
// without writing its zeros a second time.
#pragma once
#include <cstddef>
#include <new>
#include <utility>

namespace tw::platform {

// Zeroed memory of `bytes` (null when there is none), safe to call from any thread. From 64 KB to
// 2 MB a store is a power-of-two block of a huge-page chunk, and freed blocks are kept (up to a bound)
// for the next stores: the first write to fresh memory costs far more than the write, which decides
// how fast a level's pictures load. Larger stores are mapped whole on huge-page boundaries with the
// system asked for huge pages, and kept the same way; smaller ones use calloc.
void* AllocatePixelMemory(std::size_t bytes);
// Gives back what AllocatePixelMemory returned for the same `bytes`.
void FreePixelMemory(void* memory, std::size_t bytes);

template <typename T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (void* memory = AllocatePixelMemory(count * sizeof(T)))
            return static_cast<T*>(memory);
        throw std::bad_alloc();  // what the standard allocator reports, so callers see no difference
    }
    void deallocate(T* memory, std::size_t count) noexcept { FreePixelMemory(memory, count * sizeof(T)); }

    // Default-initialising a trivial type writes nothing: the memory's zeros stay, and pages nobody
    // writes are never made.
    template <typename U>
    void construct(U* where) noexcept {
        ::new (static_cast<void*>(where)) U;
    }
    template <typename U, typename... Args>
    void construct(U* where, Args&&... args) {
        ::new (static_cast<void*>(where)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tw::platform
