// UTF-8 decoding for the text layout.
#include "engine/ui/utf8.h"

// Decodes by taking the length from the lead byte, gathering six bits from each following byte and
// then checking the result's range. Until all checks pass the byte count stays 1, so a caller
// resumes at the next byte after bad input.
uint32_t DecodeUtf8(const char* text, int length, int pos, int* bytes) {
    *bytes = 1;
    const auto at = [&](int i) { return uint8_t(text[pos + i]); };
    const uint8_t lead = at(0);
    if (lead < 0x80)
        return lead;
    int count;
    uint32_t cp, minimum;
    if ((lead & 0xE0) == 0xC0)
        count = 1, cp = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        count = 2, cp = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        count = 3, cp = lead & 0x07, minimum = 0x10000;
    else
        return kReplacementCharacter;
    if (pos + count >= length)  // cut off by the end of the text
        return kReplacementCharacter;
    for (int i = 1; i <= count; ++i) {
        if ((at(i) & 0xC0) != 0x80)
            return kReplacementCharacter;
        // E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
        cp = cp << 6 | (at(i) & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacementCharacter;
    *bytes = count + 1;
    return cp;
}

uint32_t ReadTextCharacter(const char* text, int length, int pos, int* bytes) {
    if (text[pos] == '\\' && pos + 1 < length) {
        const uint32_t cp = DecodeUtf8(text, length, pos + 1, bytes);
        // Counts the backslash too.
        ++*bytes;
        return cp;
    }
    return DecodeUtf8(text, length, pos, bytes);
}
