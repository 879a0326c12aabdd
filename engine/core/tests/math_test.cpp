// Vectors, rectangles and matrices.
#include "engine/core/mat3.h"
#include "engine/core/mat4.h"
#include "engine/core/rect.h"
#include "engine/core/vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Checks the vector, rectangle and matrix types against values worked out by hand. Points are row
// vectors multiplied from the left, so a 3x3 matrix holds its translation in the last row, and the
// transform tests rest on that order.
TEST(TVec2, ArithmeticAndNormalize) {
    TVec2 v(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.Length(), 5.0f);
    EXPECT_FLOAT_EQ(v.Dot(TVec2(1.0f, 2.0f)), 11.0f);
    EXPECT_EQ(v + TVec2(1.0f, 1.0f), TVec2(4.0f, 5.0f));
    EXPECT_EQ(-v, TVec2(-3.0f, -4.0f));
    EXPECT_EQ(v / 2.0f, TVec2(1.5f, 2.0f));
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    TVec2 zero;
    zero.Normalize();
    // A vector of length 0 has no direction; it stays zero instead of being divided by its length.
    EXPECT_EQ(zero, TVec2(0.0f, 0.0f));
    EXPECT_EQ(TVec3(TVec2(1.0f, 2.0f), 3.0f) * 2.0f, TVec3(2.0f, 4.0f, 6.0f));
    EXPECT_TRUE(TVec4(1, 0, 0, 1).NotEquals(TVec4(1, 0, 0, 0.5f)));
    EXPECT_FALSE(TVec4(1, 0, 0, 1).NotEquals(TVec4(1, 0, 0, 1)));
}

// The range is half open: x from 10 to 29 and y from 20 to 39 are inside. Rectangles that share an
// edge therefore never both contain a point on it.
TEST(TRect, ContainsExcludesRightAndBottom) {
    const TRect r(10, 20, 30, 40);
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {10, 20, true},                    // top-left corner is inside
        {29, 39, true},  {30, 25, false},  // right edge
        {15, 40, false},                   // bottom edge
        {9, 25, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(TPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

TEST(TRect, UnionAndIntersect) {
    TRect u;
    // Takes the smaller left and top and the larger right and bottom: top is min(0, -5) = -5,
    // right is max(10, 20) = 20.
    u.Union(TRect(0, 0, 10, 10), TRect(5, -5, 20, 8));
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.top, -5);
    EXPECT_EQ(u.right, 20);
    EXPECT_EQ(u.bottom, 10);
    TRect i;
    // The other way round: left is max(0, 5) = 5, bottom is min(10, 8) = 8.
    i.Intersect(TRect(0, 0, 10, 10), TRect(5, -5, 20, 8));
    EXPECT_EQ(i.left, 5);
    EXPECT_EQ(i.top, 0);
    EXPECT_EQ(i.right, 10);
    EXPECT_EQ(i.bottom, 8);
    TRect none;
    none.Intersect(TRect(0, 0, 10, 10), TRect(20, 0, 30, 10));  // disjoint: not normalised
    // Left is 20 and right is 10, so callers recognise an empty result by its crossed edges.
    EXPECT_LT(none.right, none.left);
    const TRect fromPoints(TPoint(1, 2), TPoint(3, 4));
    TRect copy;
    copy.CopyFrom(fromPoints);
    EXPECT_EQ(copy.Width(), 2);
    EXPECT_EQ(copy.bottom, 4);
}

namespace {

void ExpectMatNear(const TMat3& a, const TMat3& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << "m" << r << c;
}

}  // namespace

// The first entry of the full product is 1*9 + 2*6 + 3*3 = 30. The affine one is 1*9 + 2*6 = 21,
// because a's third column is left out of the sum and kept as it is.
TEST(TMat3, ProductsAndTransforms) {
    const TMat3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const TMat3 b(9, 8, 7, 6, 5, 4, 3, 2, 1);
    ExpectMatNear(a * b, TMat3(30, 24, 18, 84, 69, 54, 138, 114, 90));
    ExpectMatNear(a * TMat3(), a);
    // The affine product keeps a's translation row.
    ExpectMatNear(TMat3::AffineMultiply(a, b), TMat3(21, 18, 3, 66, 57, 6, 7, 8, 9));

    const TMat3 move(1, 0, 0, 0, 1, 0, 10, 20, 1);
    const TVec2 p = TMat3::TransformPoint(TVec2(1, 2), move);
    EXPECT_EQ(p, TVec2(11, 22));
    // Row vectors: a quarter turn takes (1, 0) to (0, 1).
    const TVec2 turned = TMat3::TransformPoint(TVec2(1, 0), TMat3::Rotation(std::numbers::pi_v<float> / 2));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
}

// Rotating about the origin must leave (0, 0) landing on (10, 20). A product in the wrong order
// would turn the translation as well.
TEST(TMat3, RotateAndScaleKeepTheTranslation) {
    for (float angle : {0.3f, 1.0f, 2.5f, -4.0f}) {
        TMat3 m(1, 0, 0, 0, 1, 0, 10, 20, 1);
        m.Rotate(angle);
        const TVec2 origin = TMat3::TransformPoint(TVec2(0, 0), m);
        EXPECT_FLOAT_EQ(origin.x, 10.0f) << angle;
        EXPECT_FLOAT_EQ(origin.y, 20.0f) << angle;
    }
    TMat3 m(1, 0, 0, 0, 1, 0, 10, 20, 1);
    m.Scale(2.0f, 3.0f);
    // Scaling comes before the move: 1*2 + 10 = 12 and 1*3 + 20 = 23.
    EXPECT_EQ(TMat3::TransformPoint(TVec2(1, 1), m), TVec2(12, 23));
    // Scales multiply up: 2*0.5 = 1 and 3*0.5 = 1.5, giving 11 and 21.5.
    m.Scale(0.5f);
    EXPECT_EQ(TMat3::TransformPoint(TVec2(1, 1), m), TVec2(11, 21.5f));
}

// The expected shifts follow -cx / (1 - |cx|) and cy / (1 - |cy|): 0.25 gives 0.25 / 0.75 = 1/3.
// At 1 or -1 the divisor would be 0, and a large finite shift is expected instead.
TEST(TMat4, PerspectiveShiftsTheCentre) {
    struct Case {
        float cx, cy, m20, m21;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.5f, 0.5f, -1.0f, 1.0f},
        {-0.5f, 0.25f, 1.0f, 1.0f / 3.0f},
        {1.0f, -1.0f, -10000.0f, -10000.0f},  // on the edge
    };
    for (const Case& c : cases) {
        TMat4 m;
        m.SetPerspective(1.0f, 101.0f, std::numbers::pi_v<float> / 2, 0.75f, TVec2(c.cx, c.cy));
        EXPECT_NEAR(m.m[2][0], c.m20, 1e-5f) << c.cx;
        EXPECT_NEAR(m.m[2][1], c.m21, 1e-5f) << c.cy;
        EXPECT_NEAR(m.m[0][0], 0.75f, 1e-6f);  // g = 1 at a right-angle view, times the aspect
        EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
        // With near 1 and far 101 this is 101 / 100. Together with the entry in the last row,
        // depth 1 maps to 0 and depth 101 to 1 after the division by w, which is the depth itself.
        EXPECT_FLOAT_EQ(m.m[2][2], 101.0f / 100.0f);
        EXPECT_EQ(m.m[2][3], 1.0f);
        EXPECT_FLOAT_EQ(m.m[3][2], -101.0f / 100.0f);
        EXPECT_EQ(m.m[3][3], 0.0f);
    }
}
