// Opening a system library on first use and looking up its functions.
#include "platform/module/system_library.h"

#include "platform/log/log_sink.h"

#include <dlfcn.h>

namespace tw::platform {

bool SystemLibrary::Open() {
    std::call_once(mOnce, [this] {
        mHandle = dlopen(mSoname, RTLD_NOW | RTLD_LOCAL);
        if (mHandle) {
            mOpen.store(true, std::memory_order_release);
            return;
        }
        const char* error = dlerror();
        LogLine("SystemLibrary::Open: cannot load %s: %s", mSoname, error ? error : "unknown error");
    });
    return IsOpen();
}

void* SystemLibrary::Find(const char* symbol) const {
    void* address = IsOpen() ? dlsym(mHandle, symbol) : nullptr;
    if (!address && IsOpen())
        LogLine("SystemLibrary::Find: %s has no %s", mSoname, symbol);
    return address;
}

void* LibraryFunction::Get(bool openLibrary) {
    if (mSettled.load(std::memory_order_acquire))
        return mAddress.load(std::memory_order_relaxed);
    if (!openLibrary && !mLibrary.IsOpen())
        return nullptr;
    // Once opened (or found missing) the library stays as it is, so the answer is final.
    void* address = mLibrary.Open() ? mLibrary.Find(mName) : nullptr;
    mAddress.store(address, std::memory_order_relaxed);
    mSettled.store(true, std::memory_order_release);
    return address;
}

}  // namespace tw::platform
