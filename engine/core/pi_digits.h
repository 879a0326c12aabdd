// The fractional hexadecimal digits of pi, as the 32-bit words Blowfish starts from.
#pragma once
#include <cstdint>

// 18 P-array words followed by 4 x 256 S-box words.
constexpr int kPiWordCount = 18 + 4 * 256;

// Computed once on first use (a spigot over pi's mixed-radix series), then shared read-only.
const uint32_t* GetPiFractionWords();
