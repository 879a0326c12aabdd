// Reading a file of the player's data whole, telling a file that is not there from one that is
// there but cannot be read: only the first may be written afresh without losing anything.
#pragma once
#include "engine/core/string.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class TStoredFileState { Missing, Read, Unreadable };

struct TStoredFile {
    TStoredFileState state = TStoredFileState::Missing;
    std::vector<uint8_t> bytes;
    TString reason;  // why a file that is there could not be read
    int error = 0;   // and as an errno: EISDIR for a folder, EFBIG for a file too large
};

// Reads the file behind a virtual name ("user:", "common:") whole. A file larger than maxBytes,
// a folder in its place and a file the system refuses to open are Unreadable, with the reason.
TStoredFile ReadStoredFile(const TString& name, size_t maxBytes);
