// 4x4 matrix of the renderer's projection, row vectors multiplied from the left.
#pragma once
#include "engine/core/vec.h"

struct TMat4 {
    float m[4][4];

    TMat4();  // identity

    // Left-handed perspective projection whose centre of projection is shifted to centre
    // (components in -1..1 of the view).
    void SetPerspective(float zNear, float zFar, float fov, float aspect, const TVec2& centre);
};
