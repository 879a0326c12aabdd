// Files under virtual names.
#include "engine/core/file.h"

#include "engine/core/disk_file_data.h"
#include "engine/core/flat_file_map.h"
#include "engine/core/log.h"
#include "engine/core/memory_file.h"
#include "engine/core/path_map.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A range test: it holds only while the write modes stay next to each other, with kFileWrite first
// and kFileAppendText last.
bool IsWriteMode(int mode) { return mode >= kFileWrite && mode <= kFileAppendText; }

// Makes every folder between root and the file's own name.
void MakeFoldersBelow(const TString& root, const TString& path) {
    // The slash after root is required, so that root "/home/u" does not match "/home/u2/x".
    if (root.IsEmpty() || std::strncmp(path.CStr(), root.CStr(), static_cast<size_t>(root.Length())) != 0 ||
        path.CharAt(root.Length()) != '/')
        return;
    // The search starts behind root, which itself is never made. For root "/u" and path
    // "/u/a/b/f.txt" the loop makes "/u/a", then "/u/a/b", and stops as no slash follows.
    int slash = root.Length();
    for (;;) {
        slash = path.FindChar('/', 0, slash + 1);
        if (slash < 0)
            return;
        const TString folder = path.Substr(0, slash);
        // A failed mkdir is not reported here; it shows when the file itself is opened.
        if (access(folder.CStr(), R_OK | W_OK) != 0)
            mkdir(folder.CStr(), 0755);
    }
}

}  // namespace

// The old data is closed first and mData is set only after the new source has opened, so a failed
// Open leaves the handle closed.
bool TFile::Open(const TString& name, int mode) {
    Close();
    TPathTarget target;
    // Any mode that is not a write mode reads, and reading needs the file to be there.
    if (!ResolvePath(name, !IsWriteMode(mode), &target))
        return false;
    switch (target.kind) {
    case TPathTarget::Kind::Memory: {
        auto data = std::make_unique<TMemoryFile>();
        if (!data->OpenBlock(target.data, target.dataSize, mode))
            return false;
        mData = std::move(data);
        return true;
    }
    case TPathTarget::Kind::Pack: {
        auto data = std::make_unique<TFlatFileMap>();
        if (!data->OpenEntry(target.packIndex, target.offset, target.size, mode))
            return false;
        mData = std::move(data);
        return true;
    }
    case TPathTarget::Kind::Disk: {
        if (IsWriteMode(mode)) {
            // Called for both roots; the one that the path does not lie under does nothing.
            MakeFoldersBelow(GetUserFolder(), target.path);
            MakeFoldersBelow(GetCommonFolder(), target.path);
        }
        auto data = std::make_unique<TDiskFileData>();
        if (!data->Open(target.path, mode))
            return false;
        mData = std::move(data);
        return true;
    }
    case TPathTarget::Kind::None: break;
    }
    return false;
}

void TFile::Close() { mData.reset(); }

int TFile::Read(void* buffer, int count) { return mData ? mData->Read(buffer, count) : 0; }

int TFile::Write(const void* buffer, int count) { return mData ? mData->Write(buffer, count) : 0; }

void TFile::Seek(int offset, int origin) {
    if (mData)
        mData->Seek(offset, origin);
}

int TFile::Tell() { return mData ? mData->Tell() : -1; }

int TFile::GetSize() { return mData ? mData->GetSize() : 0; }

// A closed handle is at its end, so loops that read until the end stop at once.
bool TFile::Eof() { return mData ? mData->Eof() : true; }

void TFile::Unget() {
    if (mData)
        mData->Unget();
}

// The caller owns the handle and gives it back through FileClose.
TFile* FileOpen(const char* name, int mode) {
    auto file = std::make_unique<TFile>();
    if (!name || !file->Open(TString(name), mode))
        return nullptr;
    return file.release();
}

// The output is emptied first and again on refusal, so a false result leaves no partial content.
bool ReadWholeFile(const TString& name, std::vector<uint8_t>* out, size_t limit, int mode) {
    out->clear();
    TFile file;
    if (!file.Open(name, mode))
        return false;
    // The size is only a hint: what Read delivers is what the file holds.
    const int hint = file.GetSize();
    // Capped by the limit, so a huge reported size cannot reserve more than the caller allows.
    if (hint > 0)
        out->reserve(std::min(size_t(hint), limit));
    uint8_t chunk[16384];
    for (int got; (got = file.Read(chunk, int(sizeof chunk))) > 0;) {
        // Tested before the chunk is added: with a limit of 100, a file of 100 bytes is accepted
        // and one of 101 is refused.
        if (out->size() + size_t(got) > limit) {
            LogPrintf("ReadWholeFile: %s holds more than %zu bytes, refused", name.CStr(), limit);
            out->clear();
            return false;
        }
        out->insert(out->end(), chunk, chunk + got);
    }
    return true;
}

TString DescribeReadFailure(const TString& name) {
    TFile file;
    if (file.Open(name, kFileRead))
        return TString();
    // The asset map lists files only: a folder or a file that vanished is looked for on disk.
    TString path;
    TPathTarget target;
    // Resolved without requiring the file to exist, which gives the place where it would be.
    if (ResolvePath(name, false, &target)) {
        if (target.kind != TPathTarget::Kind::Disk)
            return TString("cannot be opened");
        path = target.path;
    } else if (std::strncmp(name.CStr(), "::", 2) == 0) {
        path = name.Substr(2);
    } else if (name.Find(":") < 0) {
        // Lower case serves only to test the prefix; the path keeps the name's own case.
        // "Assets/a.png" loses its first 7 characters and becomes the asset folder plus "/a.png".
        const TString lower = name.Lowered();
        const bool prefixed = std::strncmp(lower.CStr(), "assets/", 7) == 0 || std::strncmp(lower.CStr(), "assets\\", 7) == 0;
        path = GetAssetFolder() + "/" + (prefixed ? name.Substr(7) : name);
    } else {
        return TString("is missing");
    }
    struct stat info {};
    // ENOTDIR means that a parent in the path is a file, so the name cannot exist either.
    if (stat(path.CStr(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TString("is missing")
                                                   : TString::Format("cannot be read (%s)", std::strerror(errno));
    // Asked before fopen, because opening a folder for reading can succeed on Linux.
    if (S_ISDIR(info.st_mode))
        return TString("is a folder");
    if (FILE* disk = std::fopen(path.CStr(), "rb")) {
        std::fclose(disk);
        return TString("cannot be opened");  // on disk, but not among the game's files (hidden)
    }
    return TString::Format("cannot be read (%s)", std::strerror(errno));
}

void FileClose(TFile* file) { delete file; }

int FileRead(TFile* file, void* buffer, int count) { return file ? file->Read(buffer, count) : 0; }

int FileWrite(TFile* file, const void* buffer, int count) { return file ? file->Write(buffer, count) : 0; }

void FileSeek(TFile* file, int offset, int origin) {
    if (file)
        file->Seek(offset, origin);
}

int FileTell(TFile* file) { return file ? file->Tell() : -1; }

bool FileEof(TFile* file) { return file ? file->Eof() : true; }

// The byte is unsigned, so 255 stays apart from the -1 that marks the end or a failed read.
int FileGetc(TFile* file) {
    if (!file || file->Eof())
        return -1;
    unsigned char byte = 0;
    return file->Read(&byte, 1) == 1 ? byte : -1;
}

void FileUngetc(TFile* file) {
    if (file)
        file->Unget();
}

bool FileError(TFile* file) { return !file || !file->IsOpen(); }

// Null means that the file is at its end after the read, not that nothing was read: the buffer may
// hold a last line, so use it before stopping. With size 4, "abcdef" gives "abc" and a pointer to
// buffer + 3. A carriage return ends the line, so a line feed after it comes back as a line of its
// own.
char* FileReadLine(TFile* file, char* buffer, int size) {
    if (!buffer || size <= 0)
        return nullptr;
    int stored = 0;
    while (stored < size - 1) {
        char byte = 0;
        if (FileRead(file, &byte, 1) != 1)
            break;
        buffer[stored++] = byte;
        if (byte == '\n' || byte == '\r')
            break;
    }
    buffer[stored] = 0;
    return FileEof(file) ? nullptr : buffer + stored;
}
