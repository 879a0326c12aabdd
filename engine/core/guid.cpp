#include "engine/core/guid.h"

#include <random>

void NewGuid(TGuid* guid) {
    if (guid == nullptr)
        return;
    // random_device reads the kernel's generator, so two processes never share a sequence.
    std::random_device source;
    for (uint32_t& word : guid->mWords)
        word = uint32_t(source());
    // Version 4 (random) and the standard variant, as the system's generator marks them.
    guid->mWords[1] = (guid->mWords[1] & 0x0FFFFFFFu) | 0x40000000u;
    guid->mWords[2] = (guid->mWords[2] & 0xFFFFFF3Fu) | 0x00000080u;
}

TString NewGuidString() {
    TGuid guid;
    NewGuid(&guid);
    return TString::Format("%08x%08x%08x%08x", guid.mWords[0], guid.mWords[1], guid.mWords[2], guid.mWords[3]);
}

TString GuidToString() {
    return NewGuidString();
}
