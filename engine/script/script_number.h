// The one conversion of a script's number into an int, for every native that takes a whole number.
#pragma once

// Truncates toward zero, as the interpreter's own conversions do (1.5 is 1, -1.5 is -1). NaN, the
// infinities and numbers whose truncation an int cannot hold are refused: false, `*out` untouched,
// and one log line naming `caller`, so that the caller's fallback stands.
bool ScriptNumberToInt(double number, int* out, const char* caller);
