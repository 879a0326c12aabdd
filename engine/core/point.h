// Integer point.
#pragma once

// Holds two integer coordinates, zero by default, and compares them exactly.
struct TPoint {
    int x = 0;
    int y = 0;

    TPoint() = default;
    TPoint(int xValue, int yValue) : x(xValue), y(yValue) {}

    bool Equals(const TPoint& o) const { return x == o.x && y == o.y; }
};
