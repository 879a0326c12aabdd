// A system shared library opened on its first use. Back ends that a run may never need (the SDL
// window, the HTTP client) call their library through forwarders built on this, so that a start
// does not load, map and relocate it, and the dozens of libraries it depends on, for nothing.
#pragma once
#include <atomic>
#include <mutex>

namespace tw::platform {

class SystemLibrary {
public:
    // soname: the library's run-time name ("libSDL2-2.0.so.0"), found as the program's own
    // dependencies are (the system's library path).
    explicit SystemLibrary(const char* soname) : mSoname(soname) {}

    // Opens the library on the first call (once); false, with one log line, when it is missing.
    bool Open();
    bool IsOpen() const { return mOpen.load(std::memory_order_acquire); }
    // The address of an exported function, or null (with a log line) when it is not there.
    void* Find(const char* symbol) const;

private:
    const char* mSoname;
    std::once_flag mOnce;
    std::atomic<bool> mOpen{false};
    void* mHandle = nullptr;  // never closed: the library stays for the life of the process, as a linked one would
};

// One function of a SystemLibrary, looked up on its first call and remembered.
class LibraryFunction {
public:
    LibraryFunction(SystemLibrary& library, const char* name) : mLibrary(library), mName(name) {}
    // openLibrary false: null while nothing has opened the library yet, without opening it (for
    // calls that only ask about or end what an earlier call started).
    void* Get(bool openLibrary);

private:
    SystemLibrary& mLibrary;
    const char* mName;
    std::atomic<void*> mAddress{nullptr};
    std::atomic<bool> mSettled{false};
};

}  // namespace tw::platform

// Defines the C function `name` (as its header declares it) to call the library's own; `failed`
// is the result when that cannot be had (leave it empty for a function without a result).
#define TW_FORWARD_TO_LIBRARY(library, openLibrary, result, name, params, args, failed) \
    extern "C" result name params {                                                     \
        static tw::platform::LibraryFunction function(library, #name);                  \
        void* const address = function.Get(openLibrary);                                \
        if (!address)                                                                   \
            return failed;                                                              \
        return reinterpret_cast<decltype(&name)>(address) args;                         \
    }
