// Unpacks a "ZXML" block: "ZXML", packed length, plain length (little-endian), zlib data.
#pragma once
#include <cstddef>
#include <vector>

// Largest unpacked text a block may announce.
constexpr unsigned kZxmlMaxPlainLength = 64u << 20;

bool IsZxmlBlock(const void* data, size_t size);
// False (with a log line naming the caller) when the stated lengths do not fit the size
// given or the cap, or the zlib data is damaged; otherwise out holds the bytes produced.
bool UnpackZxml(const void* block, size_t size, std::vector<char>& out, const char* caller);
