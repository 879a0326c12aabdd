// Shrinking a text window's font until its text stands on one line inside the window.
#pragma once

class TText;

// Lays the text out at `largest` and then one size smaller at a time while it takes more than
// one line or runs past its window (down to `smallest`): a long name shows whole on one line, placed
// as the window's flags say, and a short one keeps the largest size.
void FitOnOneLine(TText& text, int largest, int smallest = 6);
