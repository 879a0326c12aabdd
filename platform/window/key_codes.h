// Key numbers the engine expects (the classic virtual-key numbering), and SDL's mapping onto them.
#pragma once

namespace tw::platform {

constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyAlt = 18;
constexpr int kKeyPause = 19;
constexpr int kKeyCapsLock = 20;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyPrintScreen = 44;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kKey0 = 48;        // digits 48..57
constexpr int kKeyA = 65;        // letters 65..90
constexpr int kKeyNumpad0 = 96;  // 96..105
constexpr int kKeyMultiply = 106;
constexpr int kKeyAdd = 107;
constexpr int kKeySubtract = 109;
constexpr int kKeyDecimal = 110;
constexpr int kKeyDivide = 111;
constexpr int kKeyF1 = 112;  // F1..F12 112..123
constexpr int kKeyNumLock = 144;
constexpr int kKeyScrollLock = 145;
constexpr int kKeySemicolon = 186;
constexpr int kKeyEquals = 187;
constexpr int kKeyComma = 188;
constexpr int kKeyMinus = 189;
constexpr int kKeyPeriod = 190;
constexpr int kKeySlash = 191;
constexpr int kKeyBackquote = 192;
constexpr int kKeyLeftBracket = 219;
constexpr int kKeyBackslash = 220;
constexpr int kKeyRightBracket = 221;
constexpr int kKeyQuote = 222;

struct KeyMapping {
    int key = 0;            // 0 when the scancode has no key number
    bool extended = false;  // the key sits on the extended part of the keyboard
};

// Maps an SDL scancode (SDL_Scancode value) to the key number.
KeyMapping MapScancode(int scancode);

}  // namespace tw::platform
