// Reading XML from engine files: plain text through a byte source, packed files whole.
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/core/xml_node.h"
#include "engine/core/xml_source.h"
#include "engine/core/zxml.h"

#include <cstring>
#include <vector>

// Opens an engine file as a byte source and loads an XML tree from it, choosing the route by the
// first four bytes. Plain text is parsed straight from the file, while a file marked "ZXML" is
// reopened for raw bytes, read into memory and unpacked before parsing. The source owns the handle
// and closes it in its destructor, so a pointer from GetFile must not outlive it.
TGetCharFile::TGetCharFile(const TString& name) : mName(name) { mFile = FileOpen(name.CStr(), kFileReadText); }

TGetCharFile::~TGetCharFile() { FileClose(mFile); }

int TGetCharFile::Get() { return FileGetc(mFile); }

// Moves the file position instead of storing the byte, so bytes have to be given back in reverse
// order of reading.
int TGetCharFile::Unget(int byte) {
    if (mFile == nullptr || FileTell(mFile) <= 0)
        return -1;
    FileSeek(mFile, -1, kSeekCurrent);
    return byte;
}

void TGetCharFile::Rewind() { FileSeek(mFile, 0, kSeekStart); }

bool TGetCharFile::ReopenRaw() {
    // The old handle dies here, and pointers fetched from GetFile earlier die with it.
    FileClose(mFile);
    mFile = FileOpen(mName.CStr(), kFileRead);
    return mFile != nullptr;
}

void TXmlNode::LoadFile(const TString& name) {
    TGetCharFile source(name);
    TFile* file = source.GetFile();
    if (file == nullptr)
        return;
    char magic[4] = {};
    const bool packed = FileRead(file, magic, 4) == 4 && std::memcmp(magic, "ZXML", 4) == 0;
    if (!packed) {
        // The magic test has consumed up to four bytes; without the rewind the first tag would
        // lose its start.
        source.Rewind();
        ParseChildren(source);
        return;
    }
    if (!source.ReopenRaw())
        return;
    file = source.GetFile();
    const int size = file->GetSize();
    // The whole block is read; its own lengths are then checked against what arrived.
    if (size < 12 || unsigned(size) > kZxmlMaxPlainLength) {
        LogPrintf("TXmlNode::LoadFile: packed file %s of %d bytes refused", name.CStr(), size);
        return;
    }
    std::vector<char> block(static_cast<size_t>(size));
    FileSeek(file, 0, kSeekStart);
    const int got = FileRead(file, block.data(), size);
    // A short read passes on only the bytes that arrived, and a failed one passes 0, which the
    // unpacker refuses.
    ParseZxml(block.data(), size_t(got > 0 ? got : 0));
}
