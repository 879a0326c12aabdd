// A shared library loaded at run time; unloaded when the object goes.
#pragma once
#include <string>

namespace tw::platform {

class DynamicModule {
public:
    DynamicModule() = default;
    ~DynamicModule();
    DynamicModule(const DynamicModule&) = delete;
    DynamicModule& operator=(const DynamicModule&) = delete;

    bool Open(const std::string& path);
    void Close();
    // The address of an exported symbol, or null.
    void* Find(const char* symbol) const;
    // Text of the last loader error (empty when none).
    const std::string& GetError() const { return mError; }

private:
    void* mHandle = nullptr;
    std::string mError;
};

}  // namespace tw::platform
