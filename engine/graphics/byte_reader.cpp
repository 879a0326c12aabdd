// Whole-file reads for the binary asset readers.
#include "engine/graphics/byte_reader.h"
#include "engine/core/file.h"

bool ReadWholeFile(const TString& name, std::vector<uint8_t>* out)
{
    TFile file;
    if (!file.Open(name, 0))
        return false;
    out->clear();
    // The size is only a hint: what Read delivers is what the file holds.
    const int hint = file.GetSize();
    if (hint > 0)
        out->reserve(size_t(hint));
    uint8_t chunk[16384];
    for (;;) {
        const int got = file.Read(chunk, int(sizeof(chunk)));
        if (got <= 0)
            break;
        out->insert(out->end(), chunk, chunk + got);
    }
    return true;
}
