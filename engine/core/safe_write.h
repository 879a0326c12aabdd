// Writes a player's file through a temporary file renamed over the old one, so a crash or a
// full disk never costs the previous content.
#pragma once
#include "engine/core/string.h"

#include <cstddef>

// Replaces the file behind a virtual name ("user:", "common:", "desktop:") with size bytes.
// Only a disk file is written: a name served by a memory block or a pack entry is refused.
// On failure the old file stays, a log line names the file, and the answer is false. A
// private file can be read and written by its owner only.
bool WriteFileReplacing(const TString& name, const void* data, size_t size, bool privateFile = false);
