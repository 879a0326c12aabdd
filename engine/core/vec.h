// Float vectors: TVec2 and TVec3 for positions, TVec4 for RGBA colours (components 0 to 1).
#pragma once
#include <cmath>

// Holds small float vectors as plain values that start at zero. The compound operators change the
// left operand and return it so calls can be chained, while the binary ones build a new value and
// leave both operands alone. Comparisons are exact, component by component, with no tolerance, so
// results of different calculations may differ in the last bit and compare unequal.
struct TVec2 {
    float x = 0.0f;
    float y = 0.0f;

    TVec2() = default;
    TVec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    TVec2& operator+=(const TVec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    TVec2& operator-=(const TVec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    TVec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Division by zero follows float rules and gives infinities or NaN, so the caller has to rule
    // it out first, as Normalize does.
    TVec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    TVec2 operator-() const { return TVec2(-x, -y); }
    bool operator==(const TVec2& o) const { return x == o.x && y == o.y; }
    TVec2 operator+(const TVec2& o) const { return TVec2(x + o.x, y + o.y); }
    TVec2 operator-(const TVec2& o) const { return TVec2(x - o.x, y - o.y); }
    TVec2 operator*(float s) const { return TVec2(x * s, y * s); }
    TVec2 operator/(float s) const { return TVec2(x / s, y / s); }

    float Dot(const TVec2& o) const { return x * o.x + y * o.y; }
    // Saves the square root when lengths are only compared: (3, 4) gives 25 here and 5 from
    // Length.
    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // A zero vector stays zero.
    void Normalize() {
        const float length = Length();
        // (3, 4) has length 5 and becomes about (0.6, 0.8). The test keeps a zero length from
        // turning the components into NaN.
        if (length != 0.0f)
            *this /= length;
    }
};

struct TVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    TVec3() = default;
    TVec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
    TVec3(const TVec2& v, float zValue) : x(v.x), y(v.y), z(zValue) {}

    TVec3& operator+=(const TVec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    TVec3& operator-=(const TVec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    TVec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const TVec3& o) const { return x == o.x && y == o.y && z == o.z; }
    TVec3 operator+(const TVec3& o) const { return TVec3(x + o.x, y + o.y, z + o.z); }
    TVec3 operator-(const TVec3& o) const { return TVec3(x - o.x, y - o.y, z - o.z); }
    TVec3 operator*(float s) const { return TVec3(x * s, y * s, z * s); }
};

struct TVec4 {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    TVec4() = default;
    TVec4(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // One differing component is enough. A NaN component makes this true even against the same
    // colour.
    bool NotEquals(const TVec4& o) const { return r != o.r || g != o.g || b != o.b || a != o.a; }
};
