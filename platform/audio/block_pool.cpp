// Free lists by block size, under one lock; the blocks link through their own first bytes.
#include "platform/audio/block_pool.h"
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_POOL_POISON 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TW_POOL_POISON 1
#endif
#ifdef TW_POOL_POISON
#include <sanitizer/asan_interface.h>
// A kept block is poisoned past its link: a use after it was given back is still reported, and
// the leak checker still follows the link to the blocks behind it.
#define TW_POISON(block, bytes) \
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + sizeof(void*), (bytes) - sizeof(void*))
#define TW_UNPOISON(block, bytes) \
    ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(block) + sizeof(void*), (bytes) - sizeof(void*))
#else
#define TW_POISON(block, bytes) ((void)(block), (void)(bytes))
#define TW_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace tw::platform {

namespace {

// A handful of sizes serve the sound layer; a size beyond them goes to the heap every time.
constexpr int kSizes = 48;

struct FreeList {
    size_t bytes = 0;
    void* head = nullptr;
    int count = 0;
};

// Trivially destructible: blocks given back while the program exits still find it.
struct Pool {
    std::mutex mutex;
    FreeList lists[kSizes];
};

Pool gPool;

// The list for a size, made when asked to; null when every slot holds another size.
FreeList* ListFor(size_t bytes, bool make) {
    for (FreeList& list : gPool.lists) {
        if (list.bytes == bytes)
            return &list;
        if (list.bytes == 0) {
            if (!make)
                return nullptr;
            list.bytes = bytes;
            return &list;
        }
    }
    return nullptr;
}

size_t BlockSize(size_t bytes) { return bytes < sizeof(void*) ? sizeof(void*) : bytes; }

}  // namespace

void* BlockPool::Take(size_t bytes) {
    bytes = BlockSize(bytes);
    {
        std::lock_guard<std::mutex> lock(gPool.mutex);
        FreeList* list = ListFor(bytes, true);
        if (list && list->head) {
            void* block = list->head;
            TW_UNPOISON(block, bytes);
            list->head = *static_cast<void**>(block);
            --list->count;
            return block;
        }
    }
    return ::operator new(bytes);
}

void BlockPool::Give(void* block, size_t bytes) noexcept {
    if (!block)
        return;
    bytes = BlockSize(bytes);
    {
        std::lock_guard<std::mutex> lock(gPool.mutex);
        FreeList* list = ListFor(bytes, true);
        if (list && list->count < kKeptPerSize) {
            *static_cast<void**>(block) = list->head;
            list->head = block;
            ++list->count;
            TW_POISON(block, bytes);
            return;
        }
    }
    ::operator delete(block);
}

int BlockPool::KeptCount(size_t bytes) {
    std::lock_guard<std::mutex> lock(gPool.mutex);
    const FreeList* list = ListFor(BlockSize(bytes), false);
    return list ? list->count : 0;
}

}  // namespace tw::platform
