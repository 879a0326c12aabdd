// The graphics value types: packed colours, quads, vertex arrays, draw parameters and placing.
#include "engine/graphics/draw_params.h"
#include "engine/graphics/monitor_placement.h"
#include "engine/graphics/packed_color.h"
#include "engine/graphics/vertex_array.h"

#include <gtest/gtest.h>

// The value is laid out as 0xAARRGGBB. Integer channels keep only their low byte, so 0x180 becomes
// 0x80, while float channels are clamped first, so 2 becomes 255 and -1 becomes 0. A setter
// replaces its own byte and leaves the other three alone.
TEST(TPackedColor, PacksBytesInDeviceOrder) {
    EXPECT_EQ(TPackedColor::FromRGBA(0x1FF, 0, 0, 0x180).GetValue(), 0x80FF0000u);    // low byte of each
    EXPECT_EQ(TPackedColor::FromVec4(TVec4(1, 0.5f, 0, 1)).GetValue(), 0xFFFF7F00u);  // 127.5 truncates
    EXPECT_EQ(TPackedColor::FromVec4(TVec4(2, -1, 0, 1)).GetValue(), 0xFFFF0000u);    // held to 0..255
    EXPECT_EQ(TPackedColor().GetValue(), 0u);

    TPackedColor c(0xAABBCCDD);
    c.SetGreen(0x12);
    EXPECT_EQ(c.GetValue(), 0xAABB12DDu);
    c.SetAlpha(0x301);
    EXPECT_EQ(c.GetValue(), 0x01BB12DDu);
    EXPECT_EQ(c.GetRed(), 0xBB);
    EXPECT_EQ(c.GetBlue(), 0xDD);
}

TEST(BuildQuad, TransformsCornersAndPacksColours) {
    TVec2 corners[4] = {TVec2(0, 0), TVec2(10, 0), TVec2(10, 5), TVec2(0, 5)};
    const TVec2 uv[2] = {TVec2(0.25f, 0.5f), TVec2(0.75f, 1)};
    // The translation sits in row 2 of the matrix, so points are treated as row vectors.
    TMat3 move;
    move.m[2][0] = 100;
    move.m[2][1] = 50;
    TLitVertex v[4];
    // The offset is added to the vertices only: corner 2 becomes (10 + 100 - 1, 5 + 50 - 2) =
    // (109, 53) in the vertex, but is written back as (110, 55). The two texture corners are
    // spread over four vertices, clockwise from the top left. Alpha 0.5 is packed as 0x7F, since
    // 127.5 truncates.
    BuildQuad(TVec2(-1, -2), v, corners, uv, move, 0.5f, TVec4(1, 0, 0.5f, 0.1f));
    const float expectedXY[4][2] = {{99, 48}, {109, 48}, {109, 53}, {99, 53}};
    const float expectedUV[4][2] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1}, {0.25f, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, expectedXY[k][0]) << k;
        EXPECT_FLOAT_EQ(v[k].y, expectedXY[k][1]) << k;
        EXPECT_FLOAT_EQ(v[k].z, 0.1f);
        EXPECT_FLOAT_EQ(v[k].reserved, 0.5f);
        EXPECT_EQ(v[k].diffuse, 0x7FFF007Fu) << "the colour's own alpha is not used";
        EXPECT_EQ(v[k].specular, 0xFF000000u);
        EXPECT_FLOAT_EQ(v[k].u, expectedUV[k][0]) << k;
        EXPECT_FLOAT_EQ(v[k].v, expectedUV[k][1]) << k;
    }
    EXPECT_FLOAT_EQ(corners[2].x, 110);  // the transformed corners are written back
    EXPECT_FLOAT_EQ(corners[2].y, 55);
}

TEST(BuildQuad, AlphaIsHeldToAByte) {
    struct Case {
        float alpha;
        uint32_t alphaByte;
    };
    // Without the clamp 1.3 * 255 = 331 would wrap to 75 and a too bright picture would turn
    // nearly transparent.
    const Case cases[] = {{1.3f, 255}, {-0.2f, 0}, {1.0f, 255}, {0.5f, 127}};
    for (const Case& c : cases) {
        TVec2 corners[4];
        const TVec2 uv[2];
        TLitVertex v[4];
        BuildQuad(TVec2(), v, corners, uv, TMat3(), c.alpha, TVec4(1, 1, 1, 1));
        EXPECT_EQ(v[0].diffuse >> 24, c.alphaByte) << c.alpha;
    }
}

// Formats 1 and 2 count as lit, while 5 is neither lit nor transformed. An empty array with a null
// pointer can still be asked for its format.
TEST(TVertexArray, FormatsDecideLayoutAndLighting) {
    TLitVertex lit[3] = {};
    TVertexArray a = TVertexArray::CreateLit(lit, 3);
    EXPECT_EQ(a.GetFormat(), 2);
    EXPECT_TRUE(a.IsLit());
    a.SetCount(2);
    EXPECT_EQ(a.GetCount(), 2u);
    EXPECT_TRUE(TVertexArray(1, lit, 3).IsLit());
    EXPECT_TRUE(TVertexArray::CreateTransformed(nullptr, 0).IsTransformed());
    const TVertexArray unlit(5, lit, 3);
    EXPECT_FALSE(unlit.IsLit());
    EXPECT_FALSE(unlit.IsTransformed());
    // The vertices are a local array of this test, so Release may only let go of the pointer and
    // must not free the memory.
    a.Release();
    EXPECT_EQ(a.GetVertices(), nullptr);
}

// The arguments are position, alpha, scale and flags. Scale goes on the first two diagonal entries
// and position into row 2, where it stays 3 at scale 2. The blend mode starts as kBlendKeep, which
// lets a parent's mode through in Combine.
TEST(DrawParams, ConstructionSetsScaleAndPosition) {
    const DrawParams plain(TVec2(3, 4), 0.5f, 1.0f, kDrawMirrorX);
    EXPECT_FLOAT_EQ(plain.mTransform.m[0][0], 1);
    EXPECT_FLOAT_EQ(plain.mTransform.m[0][1], 0);
    EXPECT_FLOAT_EQ(plain.mTransform.m[2][0], 3);
    EXPECT_FLOAT_EQ(plain.mTransform.m[2][1], 4);
    EXPECT_FLOAT_EQ(plain.mAlpha, 0.5f);
    EXPECT_EQ(plain.mFlags, kDrawMirrorX);
    EXPECT_EQ(plain.mBlendMode, kBlendKeep);
    EXPECT_FLOAT_EQ(plain.mColor.a, 1);

    const DrawParams scaled(TVec2(3, 4), 1, 2.0f, 0);
    EXPECT_FLOAT_EQ(scaled.mTransform.m[0][0], 2);
    EXPECT_FLOAT_EQ(scaled.mTransform.m[1][1], 2);
    EXPECT_FLOAT_EQ(scaled.mTransform.m[2][2], 1);
    EXPECT_FLOAT_EQ(scaled.mTransform.m[2][0], 3) << "the translation is not scaled";
}

TEST(DrawParams, CombineWithParent) {
    DrawParams parent(TVec2(100, 0), 0.5f, 2.0f, kDrawMirrorX | kDrawSourceRect | kDrawCentre);
    parent.mBlendMode = kBlendAdditive;
    parent.mColor = TVec4(1, 0, 0, 1);
    DrawParams child(TVec2(10, 5), 0.5f, 1.0f, kDrawMirrorX | kDrawMirrorY);

    // Alphas multiply, 0.5 * 0.5 = 0.25. Mirroring in x is set in both records and so cancels out,
    // which leaves the child's mirroring in y.
    const DrawParams r = child.Combine(parent);
    EXPECT_FLOAT_EQ(r.mAlpha, 0.25f);
    EXPECT_EQ(r.mFlags, kDrawMirrorY) << "mirror bits toggle; the parent's rect and centre bits stay out";
    EXPECT_EQ(r.mBlendMode, kBlendAdditive);
    EXPECT_FLOAT_EQ(r.mColor.g, 1) << "a parent's tint does not reach the child";
    // The child moves (1, 1) to (11, 6), then the parent doubles and shifts it to (122, 12). In
    // the other order it would be (112, 7).
    const TVec2 p = TMat3::TransformPoint(TVec2(1, 1), r.mTransform);
    EXPECT_FLOAT_EQ(p.x, (1 + 10) * 2 + 100.0f);  // child first, then parent
    EXPECT_FLOAT_EQ(p.y, (1 + 5) * 2 + 0.0f);
    EXPECT_FLOAT_EQ(child.mAlpha, 0.5f) << "the child record is unchanged";

    // A blend mode set on the child itself wins over the parent's.
    child.mBlendMode = kBlendNormal;
    EXPECT_EQ(child.Combine(parent).mBlendMode, kBlendNormal);
}

TEST(PlaceRectOnMonitor, CentresOrPushesInsideWithoutResizing) {
    struct Case {
        const char* name;
        TRect rect;
        int flags;
        TRect expected;
    };
    const TRect area(0, 0, 1024, 768);
    // Centring takes half the difference, (1024 - 800) / 2 = 112, and may go negative, (1024 -
    // 1200) / 2 = -88, without being pushed back in. Otherwise the rectangle moves by what sticks
    // out: a right edge of 1100 is 76 too far, so left goes from 1000 to 924. When it can't fit,
    // the left and top edges win, so their correction has to have the last word.
    const Case cases[] = {
        {"centred", TRect(0, 0, 800, 600), kPlaceCentre, TRect(112, 84, 912, 684)},
        {"inside already", TRect(10, 20, 110, 120), 0, TRect(10, 20, 110, 120)},
        {"pushed back from the right and bottom", TRect(1000, 700, 1100, 800), 0, TRect(924, 668, 1024, 768)},
        {"pushed in from the left and top", TRect(-50, -10, 50, 90), 0, TRect(0, 0, 100, 100)},
        {"larger than the area keeps the top-left edge", TRect(-5, -5, 1195, 895), 0, TRect(0, 0, 1200, 900)},
        {"larger than the area centred", TRect(0, 0, 1200, 900), kPlaceCentre, TRect(-88, -66, 1112, 834)},
    };
    for (const Case& c : cases) {
        const TRect r = PlaceRectOnMonitor(c.rect, area, c.flags);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
}
