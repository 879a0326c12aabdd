// A whole file mapped read-only into memory, shared by everything reading from it.
#pragma once
#include "engine/core/string.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TFileMapData {
public:
    TFileMapData() = default;
    ~TFileMapData() { Close(); }
    TFileMapData(const TFileMapData&) = delete;
    TFileMapData& operator=(const TFileMapData&) = delete;

    bool Open(const TString& path);  // a leading "::" is dropped
    void Close();
    const uint8_t* GetViewBase() const { return mView; }
    size_t GetSize() const { return mSize; }

private:
    int mFile = -1;
    const uint8_t* mView = nullptr;
    size_t mSize = 0;
};

// A pack's mapping and its virtual path; copies share the mapping.
class TFileMapHandler {
public:
    TFileMapHandler() : mData(std::make_shared<TFileMapData>()) {}
    virtual ~TFileMapHandler() = default;

    bool Open(const TString& path);
    void Close() { mData->Close(); }
    const uint8_t* GetViewBase() const { return mData->GetViewBase(); }
    const TString& GetPath() const { return mPath; }
    // Open pack entries hold the mapping so a remount cannot pull it from under them.
    std::shared_ptr<TFileMapData> GetData() const { return mData; }

private:
    std::shared_ptr<TFileMapData> mData;
    TString mPath;
};
