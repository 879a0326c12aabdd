// A source of file bytes behind a TFile: a disk file, a memory block or a pack entry.
#pragma once
#include "engine/core/string.h"

// Seek origins, the engine's own numbering.
constexpr int kSeekCurrent = 0;
constexpr int kSeekStart = 1;
constexpr int kSeekEnd = 2;

// File modes: 0 read, 1 read text, 2 write, 3 write text, 4 append, 5 append text; any
// other value reads text. Text reads drop carriage returns.
constexpr int kFileRead = 0;
constexpr int kFileReadText = 1;
constexpr int kFileWrite = 2;
constexpr int kFileWriteText = 3;
constexpr int kFileAppend = 4;
constexpr int kFileAppendText = 5;

class TFileData {
public:
    virtual ~TFileData() = default;
    virtual bool Open(const TString& name, int mode) = 0;
    virtual void Close() = 0;
    virtual void Unget() = 0;  // step back over the last byte read
    virtual void Seek(int offset, int origin) = 0;
    virtual int GetSize() = 0;
    virtual int Tell() = 0;
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    virtual bool Eof() = 0;
};
