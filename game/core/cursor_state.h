// The shop's mouse pointer, by what is under it and what the player holds.
#pragma once

enum class CursorState {
    kNotSet = -1,  // before the first is set
    kArrow,        // nothing to click, or the day is over
    kClick,        // something to click
    kClickDown,    // something to click, the button down
    kOpenHand,     // something to carry
    kGrab,         // something carried or dragged, or taken up
};
