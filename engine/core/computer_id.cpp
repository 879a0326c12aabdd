// The computer id, derived from the first network adapter's hardware address.
#include "engine/core/computer_id.h"

#include "engine/core/guid.h"

#include <cstring>

namespace {

// Folds an 8-byte hardware address into 16 printable characters, two per byte, starting from a
// fresh GUID when the registered source is empty or reports no adapter.
AdapterAddressSource& AddressSource() {
    static AdapterAddressSource source;
    return source;
}

}  // namespace

void SetAdapterAddressSource(AdapterAddressSource source) { AddressSource() = std::move(source); }

TString ComputerIdFromAddress(const uint8_t (&address)[8]) {
    uint8_t bytes[8];
    std::memcpy(bytes, address, sizeof bytes);
    bytes[6] = bytes[3];
    bytes[7] = bytes[4];

    char text[17];
    for (int i = 0; i < 8; ++i) {
        // Each byte is mixed with its neighbour, the last with the first. Bytes 0x00 and 0x1B at i
        // = 0 give x = 27, so "[" (91) and "B" (66).
        const int x = bytes[i] ^ bytes[(i + 1) % 8];
        text[2 * i] = char((x & 31) + 64);
        text[2 * i + 1] = char((x >> 5) + i + 66);
    }
    text[16] = '\0';
    return TString(text);
}

TString GetComputerId() {
    uint8_t address[8] = {};
    const AdapterAddressSource& source = AddressSource();
    if (!source || !source(address)) {
        TGuid guid;
        NewGuid(&guid);
        std::memcpy(address, guid.mWords, sizeof address);
    }
    return ComputerIdFromAddress(address);
}
