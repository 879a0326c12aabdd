// Pack files ("QMPK"): many assets in one file with a directory at its start. Mounting enters
// each entry into the path map and maps the whole file into memory.
//
// Layout, little-endian: "QMPK", int32 entry count, then per entry: uint8 name length L,
// L name bytes, uint32 offset of the data from the start of the file, uint32 size.
#pragma once
#include "engine/core/string.h"

#include <memory>

class TFileMapData;

// Reads the directory of one pack (a "::" literal path) and maps it; false when refused.
bool MountPackFile(const TString& packPath);
// The mapping of a mounted pack, or null for an index outside the pack table.
std::shared_ptr<TFileMapData> GetPackMapping(int packIndex);
