// File bytes from a disk file.
#include "engine/core/disk_file_data.h"

#include <sys/stat.h>

// Wraps one C stream; a null mFile means closed, and the methods then do nothing or answer a
// default. Files are opened in binary even for the text modes, and the only text handling is in
// Read, which drops carriage returns. Read also remembers the last byte it delivered, so that
// Unget can push that one byte back.
bool TDiskFileData::Open(const TString& path, int mode) {
    Close();
    if (path.IsEmpty())
        return false;
    const char* stdioMode = "rb";
    switch (mode) {
    case kFileRead: stdioMode = "rb"; break;
    case kFileWrite:
    case kFileWriteText: stdioMode = "wb"; break;
    case kFileAppend:
    case kFileAppendText: stdioMode = "ab"; break;
    default: stdioMode = "rb"; break;  // read text
    }
    // True for whatever mode the switch left to its default, so an unknown mode reads as text.
    mText = mode != kFileRead && mode != kFileWrite && mode != kFileAppend && mode != kFileWriteText &&
            mode != kFileAppendText;
    mFile = std::fopen(path.CStr(), stdioMode);
    mLastByte = -1;
    if (!mFile)
        return false;
    // A folder opens for reading here but never delivers a byte nor reaches its end.
    struct stat info {};
    if (fstat(fileno(mFile), &info) != 0 || S_ISDIR(info.st_mode)) {
        Close();
        return false;
    }
    return true;
}

void TDiskFileData::Close() {
    if (mFile)
        std::fclose(mFile);
    mFile = nullptr;
    mLastByte = -1;
}

void TDiskFileData::Unget() {
    if (mFile && mLastByte >= 0)
        std::ungetc(mLastByte, mFile);
    // Forgotten once pushed back, so a second Unget without a Read between does nothing.
    mLastByte = -1;
}

void TDiskFileData::Seek(int offset, int origin) {
    if (!mFile)
        return;
    const int whence = origin == kSeekStart ? SEEK_SET : (origin == kSeekEnd ? SEEK_END : SEEK_CUR);
    std::fseek(mFile, offset, whence);
}

int TDiskFileData::GetSize() {
    if (!mFile)
        return 0;
    const long at = std::ftell(mFile);
    std::fseek(mFile, 0, SEEK_END);
    const long size = std::ftell(mFile);
    std::fseek(mFile, at, SEEK_SET);
    return size < 0 ? 0 : static_cast<int>(size);
}

int TDiskFileData::Tell() { return mFile ? static_cast<int>(std::ftell(mFile)) : -1; }

int TDiskFileData::Read(void* buffer, int count) {
    if (!mFile || count <= 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    int kept = 0;
    if (!mText) {
        kept = static_cast<int>(std::fread(out, 1, static_cast<size_t>(count), mFile));
    } else {
        // Files may come from Windows: line ends arrive as a single line feed.
        while (kept < count) {
            const int c = std::fgetc(mFile);
            if (c == EOF)
                break;
            // Dropped bytes do not count: asking for 3 from "a\r\nb" consumes 4 and delivers
            // "a\nb".
            if (c != '\r')
                out[kept++] = static_cast<unsigned char>(c);
        }
    }
    if (kept > 0)
        mLastByte = out[kept - 1];
    return kept;
}

int TDiskFileData::Write(const void* buffer, int count) {
    if (!mFile || count <= 0)
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), mFile));
}

// The flag is raised by a read that ran into the end, not by arriving there; a closed file counts
// as ended, so read loops stop.
bool TDiskFileData::Eof() { return !mFile || std::feof(mFile) != 0; }
