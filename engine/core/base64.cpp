// Base64 encoding and decoding with the standard alphabet and "=" fill.
#include "engine/core/base64.h"

namespace {

// Turns bytes into text and back, six bits per character. The encoder indexes this table, while
// the decoder computes the same values from character ranges, so the two must agree. Callers size
// their buffers with the two size functions first, as neither direction checks for room.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeChar(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // Covers "=" as well, which is how fill ends decoding.
    return -1;
}

}  // namespace

int Base64EncodedSize(int byteCount) { return byteCount <= 0 ? 0 : 4 * ((byteCount + 2) / 3); }

int Base64DecodedSize(int textLength) { return textLength <= 0 ? 0 : 3 * ((textLength + 3) / 4); }

int Base64Encode(char* out, const uint8_t* bytes, int byteCount) {
    int written = 0;
    for (int i = 0; i < byteCount; i += 3) {
        const int left = byteCount - i;
        // Missing bytes count as zero. The two bytes "Ma" give 0x4D6100, written as "TWE=".
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? uint32_t(bytes[i + 2]) : 0);
        out[written++] = kAlphabet[(group >> 18) & 63];
        out[written++] = kAlphabet[(group >> 12) & 63];
        out[written++] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out[written++] = left > 2 ? kAlphabet[group & 63] : '=';
    }
    return written;
}

int Base64Decode(uint8_t* out, const char* text, int textLength) {
    int produced = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    for (int i = 0; i < textLength; ++i) {
        const int value = DecodeChar(text[i]);
        if (value < 0)
            break;
        bits = (bits << 6) | uint32_t(value);
        bitCount += 6;
        // "TWE=" yields 0x4D after two characters with four bits left, then 0x61 after the third
        // with two left; bits that never fill a byte are dropped.
        if (bitCount >= 8) {
            bitCount -= 8;
            out[produced++] = uint8_t(bits >> bitCount);
            bits &= (1u << bitCount) - 1;
        }
    }
    return produced;
}
