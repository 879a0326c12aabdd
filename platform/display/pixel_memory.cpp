// Surface pixel memory: calloc for small stores, mappings filled in at once for middle ones, huge-page mappings for large ones.
#include "platform/display/pixel_memory.h"
#include <sys/mman.h>
#include <cstdint>
#include <cstdlib>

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

constexpr std::size_t kPage = 4096;
constexpr std::size_t kPopulatedFrom = std::size_t(256) << 10;

// From three quarters of a huge page up (an 800 x 600 32-bit screen is 1.83 MB): one fault
// instead of hundreds, for at most a quarter more memory than asked for.
bool IsMapped(std::size_t bytes) { return kMapLargeStores && bytes >= kHugePage / 4 * 3; }
// Below that, from 256 KB (a 16-bit depth buffer, a 512 x 512 picture), the pages are mapped in
// with the store: one call instead of a fault on each page as it is first written.
bool IsPopulated(std::size_t bytes) { return kMapLargeStores && !IsMapped(bytes) && bytes >= kPopulatedFrom; }

std::size_t RoundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

}  // namespace

void* AllocatePixelMemory(std::size_t bytes) {
    if (IsPopulated(bytes)) {
        void* mapped = mmap(nullptr, RoundUp(bytes, kPage), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return mapped == MAP_FAILED ? nullptr : mapped;
    }
    if (!IsMapped(bytes))
        return std::calloc(bytes ? bytes : 1, 1);
    const std::size_t size = RoundUp(bytes, kHugePage);
    if (size < bytes || size + kHugePage < size)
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

void FreePixelMemory(void* memory, std::size_t bytes) {
    if (!memory)
        return;
    if (IsPopulated(bytes))
        munmap(memory, RoundUp(bytes, kPage));
    else if (IsMapped(bytes))
        munmap(memory, RoundUp(bytes, kHugePage));
    else
        std::free(memory);
}

}  // namespace tw::platform
