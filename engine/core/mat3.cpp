// 3x3 matrix of 2D drawing transforms.
#include "engine/core/mat3.h"

// Builds and combines 2D transforms for row vectors, so in a * b the left factor acts first.
// Rotate and Scale go through AffineMultiply and so act after the existing linear part but leave
// the translation row alone, where the full product would turn or scale it too.
TMat3::TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

void TMat3::SetIdentity() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

TVec2 TMat3::TransformPoint(const TVec2& p, const TMat3& mat) {
    return TVec2(p.x * mat.m[0][0] + p.y * mat.m[1][0] + mat.m[2][0],
                 p.x * mat.m[0][1] + p.y * mat.m[1][1] + mat.m[2][1]);
}

TMat3 operator*(const TMat3& a, const TMat3& b) {
    TMat3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
    return result;
}

TMat3 TMat3::AffineMultiply(const TMat3& a, const TMat3& b) {
    TMat3 result = a;
    // Reads come from a, not from result, so an entry already overwritten never feeds a later one.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            result.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c];
    return result;
}

// (1, 0) maps to (cos, sin), so a quarter turn takes it to (0, 1).
TMat3 TMat3::Rotation(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return TMat3(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

void TMat3::Rotate(float angle) { *this = AffineMultiply(*this, Rotation(angle)); }

void TMat3::Scale(float sx, float sy) {
    *this = AffineMultiply(*this, TMat3(sx, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 1.0f));
}
