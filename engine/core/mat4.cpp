// 4x4 projection matrix.
#include "engine/core/mat4.h"

#include <cmath>

namespace {

// Builds a perspective matrix whose centre may lie off the middle of the view: SetPerspective
// clears and fills it, and ShiftFor turns each centre component into an offset in the third row.
constexpr float kEdgeShift = -10000.0f;  // a centre on the very edge of the view

// A component of 0.5 gives 0.5 / 0.5 = 1; at 1 or -1 the divisor is zero, so the constant stands
// in.
float ShiftFor(float component) {
    const float away = 1.0f - std::fabs(component);
    return away == 0.0f ? kEdgeShift : component / away;
}

}  // namespace

TMat4::TMat4() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void TMat4::SetPerspective(float zNear, float zFar, float fov, float aspect, const TVec2& centre) {
    for (auto& row : m)
        for (float& v : row)
            v = 0.0f;
    const float halfFov = fov / 2.0f;
    const float g = static_cast<float>(std::cos(halfFov)) / static_cast<float>(std::sin(halfFov));
    m[0][0] = g / (1.0f / aspect);
    m[1][1] = g;
    const float shiftX = ShiftFor(centre.x);
    m[2][0] = shiftX == kEdgeShift ? kEdgeShift : -shiftX;
    m[2][1] = ShiftFor(centre.y);
    // After division by w, which is the view z, zNear lands on 0 and zFar on 1; the two must
    // differ.
    m[2][2] = zFar / (zFar - zNear);
    m[2][3] = 1.0f;
    m[3][2] = -zNear * zFar / (zFar - zNear);
}
