// Result codes of the in-memory display device; the engine tests several of them by value.
#pragma once

namespace tw::platform {

enum class DisplayResult {
    Ok,
    Failed,            // generic failure
    InvalidParams,     // bad rectangle, size, state or argument
    SurfaceLost,       // the surface's memory was taken away; Restore it
    StillDrawing,      // a flip is still pending
    OutOfVideoMemory,  // no room for a video-memory surface
    OutOfMemory,
    WrongMode,                // the display mode changed under the device
    ExclusiveModeAlreadySet,  // another program holds the display
    NoExclusiveMode,          // the exclusive level was lost
    UnsupportedMode,          // no such display mode or surface format
    NotInVideoMemory,         // a render device needs its target in video memory
    NoPaletteAttached,        // a palettised target without a palette
    SceneEndFailed,
    NotLocked,
    AlreadyLocked,
    NotFound,
};

inline bool Succeeded(DisplayResult r) { return r == DisplayResult::Ok; }
inline bool Failed(DisplayResult r) { return r != DisplayResult::Ok; }

}  // namespace tw::platform
