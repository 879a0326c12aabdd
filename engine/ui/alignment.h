// The alignment bits of a window's "align" and of a text's layout flags ("flags"), the same bits
// the window library names kHAlignCenter, kHAlignRight, kVAlignCenter and kVAlignBottom.
#pragma once

constexpr int kAlignHCenter = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignVCenter = 4;
constexpr int kAlignBottom = 8;
