// Reading one character of marked-up text: UTF-8 with a backslash escape, never past the end.
#pragma once
#include <cstdint>

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The code point at text[pos] and, in *bytes, how many bytes it takes (at least 1). Bytes that
// are not well-formed UTF-8 (cut off, overlong, surrogates, past U+10FFFF) read as U+FFFD, one
// byte at a time.
uint32_t DecodeUtf8(const char* text, int length, int pos, int* bytes);
// As DecodeUtf8, but a backslash makes the character after it literal (and is counted in
// *bytes); a backslash at the very end is itself the character.
uint32_t ReadTextCharacter(const char* text, int length, int pos, int* bytes);
