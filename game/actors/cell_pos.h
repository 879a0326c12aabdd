// A cell address on the shop floor: x 0..18 and y 0..16 on the floor, y < 0 the back row outside.
#pragma once
#include <cstdint>

struct CellPos {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const CellPos& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CellPos& other) const { return !(*this == other); }
};
