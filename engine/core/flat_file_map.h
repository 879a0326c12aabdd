// Read-only file bytes of one entry of a mounted pack file.
#pragma once
#include "engine/core/file_data.h"

#include <cstdint>
#include <memory>

class TFileMapData;

class TFlatFileMap : public TFileData {
public:
    TFlatFileMap() = default;
    ~TFlatFileMap() override = default;

    bool Open(const TString& name, int mode) override;  // a virtual name of a pack entry
    bool OpenEntry(int packIndex, uint32_t offset, uint32_t size, int mode);
    void Close() override;
    void Unget() override;
    void Seek(int offset, int origin) override;
    int GetSize() override;
    int Tell() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;  // read-only: 0
    bool Eof() override;                                // set only by a read that asked for more than was left

private:
    std::shared_ptr<TFileMapData> mMapping;  // keeps the view alive while open
    const uint8_t* mStart = nullptr;
    unsigned mSize = 0;
    unsigned mPosition = 0;
    int mMode = 0;
    bool mEof = true;
};
