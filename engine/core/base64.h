// Base64 with the standard alphabet and "=" fill (RFC 4648).
#pragma once
#include <cstdint>

int Base64EncodedSize(int byteCount);   // 4 * ceil(n / 3), no terminator
int Base64DecodedSize(int textLength);  // 3 * ceil(n / 4), an upper bound

// Writes Base64EncodedSize(byteCount) characters (no terminator); returns that count.
int Base64Encode(char* out, const uint8_t* bytes, int byteCount);
// Decodes up to textLength characters, stopping at "=" or at any character outside the
// alphabet; returns the bytes produced (at most Base64DecodedSize(textLength)).
int Base64Decode(uint8_t* out, const char* text, int textLength);
