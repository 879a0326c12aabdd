// Read-only file bytes from a memory block registered under a virtual name.
#pragma once
#include "engine/core/file_data.h"

#include <cstddef>
#include <cstdint>

class TMemoryFile : public TFileData {
public:
    TMemoryFile() = default;
    ~TMemoryFile() override = default;

    bool Open(const TString& name, int mode) override;  // a registered virtual name
    bool OpenBlock(const uint8_t* data, size_t size, int mode);
    void Close() override;
    void Unget() override;
    void Seek(int offset, int origin) override;
    int GetSize() override;
    int Tell() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;  // read-only: 0
    bool Eof() override;

private:
    const uint8_t* mStart = nullptr;
    unsigned mSize = 0;
    unsigned mPosition = 0;
    int mMode = 0;
};

// Makes a block openable under name (the block is not copied and must outlive the
// registration); null data removes the name.
void RegisterMemoryFile(const TString& name, const void* data, int size);

// Shared by memory and pack sources: clamps count to what is left, drops carriage returns
// in text mode (1); returns the bytes kept and advances *position.
int ReadFromBlock(const uint8_t* start, unsigned size, unsigned* position, int mode, void* buffer, int count);
// Engine origins; any result outside 0..size becomes size.
unsigned SeekInBlock(unsigned size, unsigned position, int offset, int origin);
