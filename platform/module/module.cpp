// Shared libraries loaded at run time (dlopen) and their symbols.
#include "platform/module/module.h"

#include <dlfcn.h>

namespace tw::platform {

DynamicModule::~DynamicModule() { Close(); }

bool DynamicModule::Open(const std::string& path) {
    // The old library is let go first, so a failed Open leaves none loaded and addresses found
    // earlier must not be used again.
    Close();
    mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) {
        const char* error = dlerror();
        mError = error ? error : "unknown error";
        return false;
    }
    mError.clear();
    return true;
}

void DynamicModule::Close() {
    if (mHandle)
        dlclose(mHandle);
    mHandle = nullptr;
}

// A missing symbol gives null without touching mError, which only Open writes.
void* DynamicModule::Find(const char* symbol) const { return mHandle ? dlsym(mHandle, symbol) : nullptr; }

}  // namespace tw::platform
