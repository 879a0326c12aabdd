// The computer id: 16 characters derived from the first network adapter's hardware address.
#pragma once
#include "engine/core/string.h"

#include <cstdint>
#include <functional>

// Fills 8 bytes: the adapter's hardware address followed by zero bytes; false when there is
// no adapter. The platform layer registers its own at start-up; tests register fakes.
using AdapterAddressSource = std::function<bool(uint8_t (&address)[8])>;

// An empty source means "no adapter"; the id then comes from a new GUID.
void SetAdapterAddressSource(AdapterAddressSource source);

TString GetComputerId();
// The id for a given 8-byte address (bytes 6 and 7 are replaced by bytes 3 and 4).
TString ComputerIdFromAddress(const uint8_t (&address)[8]);
