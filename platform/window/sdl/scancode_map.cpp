// SDL scancodes mapped to the engine's virtual-key codes and extended-key flag.
#include "platform/window/key_codes.h"

#include <SDL_scancode.h>

namespace tw::platform {

// Turns the physical key position SDL reports into the engine's key code and a flag that separates
// keys sharing one code. Runs of consecutive scancodes are converted by offset, and the switch
// handles the keys left over. It keeps no state, so a key's press and release get the same
// mapping. SdlWindow::Translate calls it for both and drops the event when the code is 0.
KeyMapping MapScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {kKeyA + (scancode - SDL_SCANCODE_A), false};
    // SDL numbers the digit row 1 to 9 and puts 0 after 9, so 0 has its own case below. For the 3
    // key the offset is 2, which gives kKey0 + 1 + 2.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return {kKey0 + 1 + (scancode - SDL_SCANCODE_1), false};
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return {kKeyF1 + (scancode - SDL_SCANCODE_F1), false};
    // The keypad follows the same order, with 0 after 9: KP_7 has offset 6 and becomes kKeyNumpad0
    // + 7.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return {kKeyNumpad0 + 1 + (scancode - SDL_SCANCODE_KP_1), false};
    switch (scancode) {
    case SDL_SCANCODE_0: return {kKey0, false};
    case SDL_SCANCODE_RETURN: return {kKeyEnter, false};
    case SDL_SCANCODE_ESCAPE: return {kKeyEscape, false};
    case SDL_SCANCODE_BACKSPACE: return {kKeyBackspace, false};
    case SDL_SCANCODE_TAB: return {kKeyTab, false};
    case SDL_SCANCODE_SPACE: return {kKeySpace, false};
    case SDL_SCANCODE_MINUS: return {kKeyMinus, false};
    case SDL_SCANCODE_EQUALS: return {kKeyEquals, false};
    case SDL_SCANCODE_LEFTBRACKET: return {kKeyLeftBracket, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {kKeyRightBracket, false};
    case SDL_SCANCODE_BACKSLASH: return {kKeyBackslash, false};
    case SDL_SCANCODE_SEMICOLON: return {kKeySemicolon, false};
    case SDL_SCANCODE_APOSTROPHE: return {kKeyQuote, false};
    case SDL_SCANCODE_GRAVE: return {kKeyBackquote, false};
    case SDL_SCANCODE_COMMA: return {kKeyComma, false};
    case SDL_SCANCODE_PERIOD: return {kKeyPeriod, false};
    case SDL_SCANCODE_SLASH: return {kKeySlash, false};
    case SDL_SCANCODE_CAPSLOCK: return {kKeyCapsLock, false};
    case SDL_SCANCODE_PRINTSCREEN: return {kKeyPrintScreen, true};
    case SDL_SCANCODE_SCROLLLOCK: return {kKeyScrollLock, false};
    case SDL_SCANCODE_PAUSE: return {kKeyPause, false};
    case SDL_SCANCODE_INSERT: return {kKeyInsert, true};
    case SDL_SCANCODE_HOME: return {kKeyHome, true};
    case SDL_SCANCODE_PAGEUP: return {kKeyPageUp, true};
    case SDL_SCANCODE_DELETE: return {kKeyDelete, true};
    case SDL_SCANCODE_END: return {kKeyEnd, true};
    case SDL_SCANCODE_PAGEDOWN: return {kKeyPageDown, true};
    case SDL_SCANCODE_RIGHT: return {kKeyRight, true};
    case SDL_SCANCODE_LEFT: return {kKeyLeft, true};
    case SDL_SCANCODE_DOWN: return {kKeyDown, true};
    case SDL_SCANCODE_UP: return {kKeyUp, true};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {kKeyNumLock, true};
    case SDL_SCANCODE_KP_DIVIDE: return {kKeyDivide, true};
    case SDL_SCANCODE_KP_MULTIPLY: return {kKeyMultiply, false};
    case SDL_SCANCODE_KP_MINUS: return {kKeySubtract, false};
    case SDL_SCANCODE_KP_PLUS: return {kKeyAdd, false};
    // Same code as the main Enter key; only the flag tells them apart. Translate also sends this
    // code as a typed character.
    case SDL_SCANCODE_KP_ENTER: return {kKeyEnter, true};
    case SDL_SCANCODE_KP_0: return {kKeyNumpad0, false};
    case SDL_SCANCODE_KP_PERIOD: return {kKeyDecimal, false};
    case SDL_SCANCODE_LCTRL: return {kKeyControl, false};
    case SDL_SCANCODE_RCTRL: return {kKeyControl, true};
    // Both Shift keys give an identical result, so a message cannot tell which side was pressed,
    // unlike Control and Alt.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return {kKeyShift, false};
    case SDL_SCANCODE_LALT: return {kKeyAlt, false};
    case SDL_SCANCODE_RALT: return {kKeyAlt, true};
    // Key code 0 means no mapping. F13 and above end here, as the range check stops at F12.
    default: return {0, false};
    }
}

}  // namespace tw::platform
