// Random globally unique identifiers, as bytes and as text.
#include "engine/core/guid.h"

#include "platform/os/os.h"

// Copies four random words from the platform layer into the caller's struct and ignores a null
// pointer; the text forms draw a fresh GUID on every call.
void NewGuid(TGuid* guid) {
    if (guid == nullptr)
        return;
    const std::array<uint32_t, 4> words = tw::platform::NewRandomGuid();
    for (int i = 0; i < 4; ++i)
        guid->mWords[i] = words[size_t(i)];
}

TString NewGuidString() {
    TGuid guid;
    NewGuid(&guid);
    return TString::Format("%08x%08x%08x%08x", guid.mWords[0], guid.mWords[1], guid.mWords[2], guid.mWords[3]);
}

TString GuidToString() { return NewGuidString(); }
