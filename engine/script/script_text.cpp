// Wide-string units converted to UTF-8 for output.
#include "engine/script/script_text.h"

// The lead byte tells the length, and each following byte carries six bits. U+20AC takes three:
// 0xE2, 0x82, 0xAC.
static void AppendCodePoint(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf8(std::string& out, const lua_WChar* units, size_t count) {
    for (size_t i = 0; i < count; i++) {
        uint32_t u = units[i];
        // A high surrogate counts only with a low one right after it; at the end of the input it
        // is unpaired.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            uint32_t low = units[++i];
            // Each half gives ten bits: 0xD83D, 0xDE00 becomes 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The index has already moved past the low half, so it is not read twice.
            AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendCodePoint(out, 0xFFFD);
        } else {
            AppendCodePoint(out, u);
        }
    }
}
