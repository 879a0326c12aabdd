// Files under virtual names: "user:", "common:", "desktop:", "::" (a literal path of the
// operating system) and plain asset names. A handle reads from a disk file, a registered
// memory block or a pack entry; every operation on a closed handle gives a neutral result.
#pragma once
#include "engine/core/file_data.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TFile {
public:
    TFile() = default;
    ~TFile() { Close(); }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    bool Open(const TString& name, int mode);
    void Close();
    bool IsOpen() const { return mData != nullptr; }
    int Read(void* buffer, int count);
    int Write(const void* buffer, int count);
    void Seek(int offset, int origin);
    int Tell();     // -1 when closed
    int GetSize();  // 0 when closed
    bool Eof();     // true when closed
    void Unget();

private:
    std::unique_ptr<TFileData> mData;
};

// Runtime-library style wrappers; all accept a null handle.
TFile* FileOpen(const char* name, int mode);  // null when the name cannot be opened
// The whole content of a file; false when it does not open, or (logged) holds more than `limit` bytes.
bool ReadWholeFile(const TString& name, std::vector<uint8_t>* out, size_t limit = SIZE_MAX, int mode = kFileRead);
// Why a name does not open for reading, for a log line that follows the name: "is missing",
// "is a folder", "cannot be read (Permission denied)"; "" when it opens.
TString DescribeReadFailure(const TString& name);
void FileClose(TFile* file);
int FileRead(TFile* file, void* buffer, int count);
int FileWrite(TFile* file, const void* buffer, int count);
void FileSeek(TFile* file, int offset, int origin);
int FileTell(TFile* file);
bool FileEof(TFile* file);
int FileGetc(TFile* file);  // 0..255, or -1 at the end
void FileUngetc(TFile* file);
bool FileError(TFile* file);  // true when the handle holds no data
// Reads up to and including a line feed or carriage return, at most size - 1 bytes, then a
// NUL; returns a pointer to the NUL, or null when the file is at its end after the read.
char* FileReadLine(TFile* file, char* buffer, int size);
