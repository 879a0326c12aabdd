// 3x3 matrix of 2D drawing transforms. Points are row vectors multiplied from the left: the
// first two rows hold the linear part, the third row the translation.
#pragma once
#include "engine/core/vec.h"

struct TMat3 {
    float m[3][3];

    TMat3() { SetIdentity(); }
    TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);

    void SetIdentity();

    static TVec2 TransformPoint(const TVec2& p, const TMat3& mat);
    // a's linear part times b's; the translation row stays a's.
    static TMat3 AffineMultiply(const TMat3& a, const TMat3& b);
    static TMat3 Rotation(float angle);  // radians

    void Rotate(float angle);
    void Scale(float sx, float sy);
    void Scale(float s) { Scale(s, s); }
};

TMat3 operator*(const TMat3& a, const TMat3& b);  // full 3x3 product
