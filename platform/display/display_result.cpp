// Readable names of the display device's result codes, for log lines and test output.
#include "platform/display/display_result.h"

namespace tw::platform {

// Maps a result code to a fixed text through one switch. The returns hand back string literals, so
// the pointer stays valid for the whole run, needs no freeing and can go straight into a
// printf-style call. With no default label, compilers that check enum switches can warn about an
// enumerator left without a case.
const char* DisplayResultName(DisplayResult r) {
    switch (r) {
    case DisplayResult::Ok: return "Ok";
    case DisplayResult::Failed: return "Failed";
    case DisplayResult::InvalidParams: return "InvalidParams";
    case DisplayResult::SurfaceLost: return "SurfaceLost";
    case DisplayResult::StillDrawing: return "StillDrawing";
    case DisplayResult::OutOfVideoMemory: return "OutOfVideoMemory";
    case DisplayResult::OutOfMemory: return "OutOfMemory";
    case DisplayResult::WrongMode: return "WrongMode";
    case DisplayResult::ExclusiveModeAlreadySet: return "ExclusiveModeAlreadySet";
    case DisplayResult::NoExclusiveMode: return "NoExclusiveMode";
    case DisplayResult::UnsupportedMode: return "UnsupportedMode";
    case DisplayResult::NotInVideoMemory: return "NotInVideoMemory";
    case DisplayResult::NoPaletteAttached: return "NoPaletteAttached";
    case DisplayResult::SceneEndFailed: return "SceneEndFailed";
    case DisplayResult::NotLocked: return "NotLocked";
    case DisplayResult::AlreadyLocked: return "AlreadyLocked";
    case DisplayResult::NoContext: return "NoContext";
    case DisplayResult::NotFound: return "NotFound";
    }
    // Reached by a value that matches no case, such as an integer cast to the enum; callers never
    // get null.
    return "Unknown";
}

}  // namespace tw::platform
