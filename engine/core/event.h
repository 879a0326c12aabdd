// One engine event: what the event pump hands the game's main loop.
#pragma once

// The event pump and the game's main loop share one plain record here: the code says what
// happened, and it decides what param holds, such as a key, a button number or a 0/1 flag.
enum TEventCode {
    kEventIdle = 1,
    kEventNone = 2,
    kEventClose = 3,
    kEventQuit = 4,
    kEventMouseDown = 5,
    kEventMouseButton = 6,
    kEventMouseUp = 7,
    kEventMouseMove = 8,
    kEventCaptureLost = 9,
    kEventMouseHover = 10,
    kEventKeyDown = 11,
    kEventKeyUp = 12,
    kEventChar = 13,
    kEventRedraw = 14,
    kEventReset = 16,
    kEventActivate = 17,
    kEventToggleFullscreen = 18,
};

// Single bits, so they combine by or: Shift with Control is 3.
enum TEventModifier {
    kEventModShift = 1,
    kEventModControl = 2,
    kEventModAlt = 4,
    kEventModExtended = 8,
};

struct TEvent {
    int code = kEventNone;
    int param = 0;
    int x = 0;
    int y = 0;
    int modifiers = 0;
};
