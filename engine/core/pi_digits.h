// The fractional hexadecimal digits of pi, as the 32-bit words Blowfish starts from.
#pragma once
#include <cstdint>

// 18 P-array words followed by 4 x 256 S-box words.
constexpr int kPiWordCount = 18 + 4 * 256;

// The words are computed when the engine is built (engine/core/gen), so no process pays for
// the spigot at start-up; the table lives in a generated source of the build folder.
const uint32_t* GetPiFractionWords();
