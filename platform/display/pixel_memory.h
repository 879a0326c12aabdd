// Zeroed memory for surface pixels, and the allocator that gives a surface's pixel vector that memory
// without writing its zeros a second time.
#pragma once
#include <cstddef>
#include <new>
#include <utility>

namespace tw::platform {

// Zeroed memory of `bytes` (null when there is none). Stores of 1.5 MB and more are mapped whole on
// huge-page boundaries with the system asked for huge pages: one page fault for each 2 MB instead of
// 512, which decides how fast a large picture loads where faults are dear. From 256 KB the pages
// come mapped in with the store; smaller ones use calloc.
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
