// File bytes from a disk file through the C library.
#pragma once
#include "engine/core/file_data.h"

#include <cstdio>

class TDiskFileData : public TFileData {
public:
    TDiskFileData() = default;
    ~TDiskFileData() override { Close(); }

    bool Open(const TString& path, int mode) override;  // path of the operating system
    void Close() override;
    void Unget() override;
    void Seek(int offset, int origin) override;
    int GetSize() override;
    int Tell() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    bool Eof() override;

private:
    FILE* mFile = nullptr;
    int mLastByte = -1;  // for Unget; -1 before the first read
    bool mText = false;  // text reads drop carriage returns
};
