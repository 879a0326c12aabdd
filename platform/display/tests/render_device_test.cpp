// Render device: fill and line rules, exact texel sampling, viewport scissor, stage 0, alpha
// test, the blend combinations the engine uses, depth, lighting, addressing and device loss.
#include "platform/display/span_kernels.h"
#include "platform/display/tests/display_test_support.h"
#include "platform/display/texture_library.h"
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace tw::platform::testing {
namespace {

// Draws small pictures into a 16 x 16 target and compares the pixels read back with values worked
// out by hand or with a second drawing path. SetUp makes the device and clears the target to
// opaque black; a test then sets render and stage states, which stay in force until changed,
// draws, and reads the target. Many tests repeat the same drawing with the fast paths on and off,
// or with the span code forced to scalar, clearing between the runs. The tests after this class
// cover other target formats, the span kernels called directly, and texture creation and loading.
class RenderTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        MakeRenderDevice(16, 16);
        Clear(0xFF000000);
    }
    // Only the colour target is cleared, so a test that depends on depth clears that itself. The
    // fatal assertion here, as in Fan, leaves just the helper; the calling test goes on.
    void Clear(uint32_t argb) { ASSERT_EQ(mRender->Clear(kClearTarget, argb, 1.0f), DisplayResult::Ok); }
    void Fan(const std::vector<TransformedVertex>& v) {
        ASSERT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Transformed, v.data(),
                                         static_cast<uint32_t>(v.size())),
                  DisplayResult::Ok);
    }
    void StageArg(TextureStageState s, TextureArg a, uint32_t extra = 0) {
        mRender->SetTextureStageState(0, s, static_cast<uint32_t>(a) | extra);
    }
    // A w x h texture whose texel (x, y) is `texel(x, y)`.
    template <typename F>
    std::shared_ptr<Surface> Texture(int w, int h, F texel, PixelFormat f = PixelFormat::A8R8G8B8) {
        auto t = Make(SurfaceKind::Texture, w, h, f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t->WriteArgb(x, y, texel(x, y));
        return t;
    }
    // Quad covering pixels [x0, x1) x [y0, y1) with texture coordinates over [u0, u1] x [v0, v1].
    std::vector<TransformedVertex> Quad(float x0, float y0, float x1, float y1, uint32_t diffuse = 0xFFFFFFFF,
                                        float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        // Pixel centres lie on whole coordinates, so the edges move back by half a pixel. Quad(5,
        // 6, 9, 10) spans x 4.5 to 8.5, covers pixels 5 to 8, and with a texture four texels wide
        // pixel 5 reads u = 0.5 / 4 = 0.125, the centre of texel 0.
        return {TV(x0 - 0.5f, y0 - 0.5f, diffuse, u0, v0), TV(x1 - 0.5f, y0 - 0.5f, diffuse, u1, v0),
                TV(x1 - 0.5f, y1 - 0.5f, diffuse, u1, v1), TV(x0 - 0.5f, y1 - 0.5f, diffuse, u0, v1)};
    }
    // The 8 x 8 quad at the top left at depth z, in one colour.
    void DepthQuad(uint32_t color, float z) {
        // Quad has no depth parameter, so the depth is written into its four vertices afterwards.
        auto q = Quad(0, 0, 8, 8, color);
        for (auto& v : q)
            v.z = z;
        Fan(q);
    }
    // A pixel counts only when all 32 bits match. Counting the clear colour therefore tells how
    // many pixels a draw left alone: 256 minus the ones it changed.
    int CountPixels(uint32_t argb) {
        int n = 0;
        for (int y = 0; y < mTarget->Height(); ++y)
            for (int x = 0; x < mTarget->Width(); ++x)
                n += mTarget->ReadArgb(x, y) == argb;
        return n;
    }
};

TEST_F(RenderTest, FillRuleCoversSharedEdgesExactlyOnce) {
    // Additive ONE/ONE of 1 in blue counts how often each pixel is drawn.
    State(RenderState::AlphaBlendEnable, 1);
    State(RenderState::SourceBlend, BlendFactor::One);
    State(RenderState::DestBlend, BlendFactor::One);
    // Taking the diffuse colour alone keeps texture state out of the sum, so each draw adds
    // exactly the vertex colour.
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    // With the shortcuts off, the square below also goes through the general triangle code, whose
    // edge rule is under test.
    mRender->SetFastPathsEnabled(false);
    const uint32_t one = 0xFF000001;
    // A fan around a centre with odd positions: every pixel inside is covered once.
    std::vector<TransformedVertex> fan = {TV(7.3f, 7.7f, one),   TV(1.1f, 0.6f, one),  TV(14.2f, 2.25f, one),
                                          TV(15.5f, 15.5f, one), TV(0.5f, 13.0f, one), TV(1.1f, 0.6f, one)};
    // The last vertex repeats the first rim vertex, which closes the fan into four triangles
    // around the centre.
    Fan(fan);
    // A pixel on an edge shared by two triangles would read 2 if both drew it. Zero is accepted
    // because some pixels lie outside the shape; the count below makes sure that most were really
    // drawn.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_LE(mTarget->ReadArgb(x, y) & 0xFF, 1u) << x << "," << y;
    EXPECT_GT(CountPixels(0xFF000001), 120);

    // Edges through pixel centres: top and left included, bottom and right excluded.
    Clear(0xFF000000);
    std::vector<TransformedVertex> square = {TV(2, 2, one), TV(5, 2, one), TV(5, 4, one), TV(2, 4, one)};
    Fan(square);
    // Columns 2, 3, 4 times rows 2, 3 give six pixels. Column 5 and row 4 have their centres
    // exactly on the right and bottom edges and stay out.
    EXPECT_EQ(CountPixels(0xFF000001), 6);
    EXPECT_EQ(mTarget->ReadArgb(2, 2), 0xFF000001u);
    EXPECT_EQ(mTarget->ReadArgb(4, 3), 0xFF000001u);
    EXPECT_EQ(mTarget->ReadArgb(5, 3), 0xFF000000u);
    EXPECT_EQ(mTarget->ReadArgb(4, 4), 0xFF000000u);
}

// Coverage of random triangles against a direct evaluation of the top-left rule at every pixel
// centre (positions on the 1/256 grid the rasteriser snaps to).
TEST_F(RenderTest, RandomTrianglesMatchTheTopLeftRule) {
    // Drawing adds 1 to blue on a black target, so a covered pixel reads 0xFF000001 and one drawn
    // twice would read 2 and fail.
    State(RenderState::AlphaBlendEnable, 1);
    State(RenderState::SourceBlend, BlendFactor::One);
    State(RenderState::DestBlend, BlendFactor::One);
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    // A fixed seed gives the same triangles on every run, so a round number in a failure message
    // can be reproduced.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        Clear(0xFF000000);
        int64_t px[3], py[3];
        for (int i = 0; i < 3; ++i) {
            // Often exactly on pixel centres or edges, to exercise the ties.
            const int kind = static_cast<int>(rng() % 3);
            const int64_t grid = kind == 0 ? 256 : kind == 1 ? 128 : 1;
            // Positions are in 1/256 pixel and run from -1 to just under 17 pixels, so triangles
            // also hang over each side of the target. A grid of 256 lands on pixel centres, 128
            // also on the borders between pixels, and 1 anywhere.
            px[i] = static_cast<int64_t>(rng() % (18 * 256 / grid)) * grid - 256;
            py[i] = static_cast<int64_t>(rng() % (18 * 256 / grid)) * grid - 256;
        }
        std::vector<TransformedVertex> v;
        // Dividing these small integers by 256 is exact in a float, so the device receives the
        // very positions the integer check below uses.
        for (int i = 0; i < 3; ++i)
            v.push_back(TV(px[i] / 256.0f, py[i] / 256.0f, 0xFF000001));
        // The triangle is drawn before the corners are swapped below, so both windings reach the
        // device and both are expected to be filled.
        mRender->DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, v.data(), 3);
        // This is twice the signed area, positive for clockwise corners with y pointing down:
        // (0,0), (8,0), (0,8) gives 64. Zero means the corners are on one line, and then no pixel
        // may be drawn.
        int64_t area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
        if (area < 0) {  // make it clockwise on screen
            std::swap(px[1], px[2]);
            std::swap(py[1], py[2]);
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool inside = area != 0;
                // For clockwise corners f is positive on the inner side of each edge and zero on
                // the edge itself, where only top and left edges count. On the edge (2,2) to (5,2)
                // pixel (3,2) gives f = 0 and is inside, as the edge runs right; on (5,4) to (2,4)
                // pixel (3,4) also gives 0 but is outside.
                for (int e = 0; e < 3 && inside; ++e) {
                    const int64_t x0 = px[e], y0 = py[e], x1 = px[(e + 1) % 3], y1 = py[(e + 1) % 3];
                    const int64_t f = (x1 - x0) * (y * 256 - y0) - (y1 - y0) * (x * 256 - x0);
                    // With clockwise corners and y down, a horizontal edge running right is a top
                    // edge and an edge running up is a left one. These tests hold only after the
                    // swap above.
                    const bool topOrLeft = (y1 == y0 && x1 > x0) || y1 < y0;
                    inside = f > 0 || (f == 0 && topOrLeft);
                }
                ASSERT_EQ(mTarget->ReadArgb(x, y), inside ? 0xFF000001u : 0xFF000000u)
                    << "round " << round << " pixel " << x << "," << y;
            }
    }
}

TEST_F(RenderTest, IndexedListsDrawLikeFans) {
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    std::vector<TransformedVertex> v = {TV(1.3f, 2.1f), TV(13.7f, 1.2f), TV(14.2f, 12.9f), TV(2.2f, 14.4f)};
    Fan(v);
    std::vector<uint32_t> fan;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            fan.push_back(mTarget->ReadArgb(x, y));
    Clear(0xFF000000);
    // The list names the fan's own two triangles, (0, 1, 2) and (0, 2, 3), so even the pixels
    // along the shared diagonal must come out the same.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(
        mRender->DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, v.data(), 4, indices, 6),
        DisplayResult::Ok);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(mTarget->ReadArgb(x, y), fan[y * 16 + x]) << x << "," << y;
    EXPECT_GT(CountPixels(0xFFFFFFFF), 100);

    // The particle renderer's quads (c, c+1, c+2), (c+1, c+3, c+2) on pixel edges are blits.
    auto tex = Texture(2, 2, [](int x, int y) { return 0xFF400000u | uint32_t(x * 200) << 8 | uint32_t(y * 200); });
    mRender->SetTexture(0, tex);
    Stage(TextureStageState::ColorOp, TextureOp::Modulate);
    StageArg(TextureStageState::ColorArg1, TextureArg::Texture);
    // The corners come in rows, not around the rim: top left, top right, bottom left, bottom
    // right. They span 2.5 to 4.5, which is pixels 3 and 4 both ways, each centre on a texel
    // centre, so the texels must arrive unchanged.
    std::vector<TransformedVertex> particles = {TV(2.5f, 2.5f, 0xFFFFFFFF, 0, 0), TV(4.5f, 2.5f, 0xFFFFFFFF, 1, 0),
                                                TV(2.5f, 4.5f, 0xFFFFFFFF, 0, 1), TV(4.5f, 4.5f, 0xFFFFFFFF, 1, 1)};
    const uint16_t pattern[6] = {0, 1, 2, 1, 3, 2};
    for (bool fast : {true, false}) {
        mRender->SetFastPathsEnabled(fast);
        Clear(0xFF000000);
        // The counter runs on over the device's life, so only the difference around a draw says
        // whether that draw took the quad shortcut.
        const uint64_t before = mRender->FastQuadCount();
        ASSERT_EQ(mRender->DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed,
                                                particles.data(), 4, pattern, 6),
                  DisplayResult::Ok);
        EXPECT_EQ(mRender->FastQuadCount() - before, fast ? 1u : 0u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(mTarget->ReadArgb(3 + x, 3 + y), tex->ReadArgb(x, y)) << fast;
        EXPECT_EQ(CountPixels(0xFF000000), 256 - 4);
    }
}

TEST_F(RenderTest, ZeroAndDegeneratePrimitivesDrawNothing) {
    // The first three points share y = 1, so the triangle made of them has no area. The other
    // calls pass too few vertices, or none, for one primitive; these are accepted as empty, not
    // refused.
    std::vector<TransformedVertex> v = {TV(1, 1), TV(8, 1), TV(4, 1), TV(2, 9)};
    EXPECT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, v.data(), 0),
              DisplayResult::Ok);
    EXPECT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, v.data(), 3),
              DisplayResult::Ok);
    EXPECT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Transformed, v.data(), 2),
              DisplayResult::Ok);
    EXPECT_EQ(mRender->DrawPrimitive(PrimitiveType::LineList, VertexFormat::Transformed, v.data(), 1),
              DisplayResult::Ok);
    const uint16_t none[1] = {0};
    EXPECT_EQ(
        mRender->DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, v.data(), 4, none, 0),
        DisplayResult::Ok);
    // Index 9 points past the four vertices passed in, so the call must be refused rather than
    // read beyond the array.
    const uint16_t bad[3] = {0, 1, 9};
    EXPECT_EQ(
        mRender->DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, v.data(), 4, bad, 3),
        DisplayResult::InvalidParams);
    auto quad = Quad(3, 3, 3, 9);  // zero width
    Fan(quad);
    // Nothing is cleared during the test, so this one count covers all the calls above, the
    // refused one included.
    EXPECT_EQ(CountPixels(0xFF000000), 256);
}

TEST_F(RenderTest, LinesFollowTheDiamondExitRule) {
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    struct Case {
        float x0, y0, x1, y1;
        std::vector<std::pair<int, int>> pixels;
    };
    // A pixel is drawn when the line leaves the diamond of half-width 0.5 around its centre. In
    // the last case y rises by 1/3 a column: 5, 5.33, 5.67, 6, 6.33, 6.67, which rounds to rows 5,
    // 5, 6, 6, 6, 7.
    const Case cases[] = {
        {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},  // the end pixel is not left
        {4, 0, 0, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},  // reversed: the other end
        {1, 1, 1, 4, {{1, 1}, {1, 2}, {1, 3}}},          // y-major
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},          // diagonal
        {0.5f, 2, 3.5f, 2, {{1, 2}, {2, 2}, {3, 2}}},    // starting on a diamond corner
        {0, 5, 6, 7, {{0, 5}, {1, 5}, {2, 6}, {3, 6}, {4, 6}, {5, 7}}},
    };
    for (const Case& c : cases) {
        Clear(0xFF000000);
        std::vector<TransformedVertex> v = {TV(c.x0, c.y0, 0xFFFFFFFF), TV(c.x1, c.y1, 0xFFFFFFFF)};
        ASSERT_EQ(mRender->DrawPrimitive(PrimitiveType::LineList, VertexFormat::Transformed, v.data(), 2),
                  DisplayResult::Ok);
        // The listed pixels are distinct, so the right count together with each listed pixel being
        // lit rules out stray ones.
        EXPECT_EQ(CountPixels(0xFFFFFFFF), static_cast<int>(c.pixels.size()))
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        for (auto [x, y] : c.pixels)
            EXPECT_EQ(mTarget->ReadArgb(x, y), 0xFFFFFFFFu) << x << "," << y;
    }
}

TEST_F(RenderTest, SpanPathsAgreeWithThePixelPath) {
    // Text-like runs: horizontal segments of one colour blended normally, no texture.
    State(RenderState::AlphaBlendEnable, 1);
    State(RenderState::SourceBlend, BlendFactor::SrcAlpha);
    State(RenderState::DestBlend, BlendFactor::InvSrcAlpha);
    State(RenderState::AlphaTestEnable, 1);
    State(RenderState::AlphaRef, 1);
    State(RenderState::AlphaFunc, CompareFunc::GreaterEqual);
    // With no texture bound the texture argument reads as white, so the product is the vertex
    // alpha and the runs blend by their own colour.
    Stage(TextureStageState::AlphaOp, TextureOp::Modulate);
    StageArg(TextureStageState::AlphaArg1, TextureArg::Texture);
    StageArg(TextureStageState::AlphaArg2, TextureArg::Diffuse);
    std::vector<uint32_t> results[2];
    for (bool fast : {true, false}) {
        mRender->SetFastPathsEnabled(fast);
        Clear(0xFF0000FF);
        // The first run starts left of the target and the second ends right of it, so both paths
        // must clip. The third has alpha 0, below the reference of 1.
        std::vector<TransformedVertex> runs = {TV(-3, 2, 0x80FF0000), TV(5, 2, 0x80FF0000),    TV(4, 7, 0x4000FF00),
                                               TV(20, 7, 0x4000FF00), TV(9.5f, 9, 0x00FFFFFF), TV(12, 9, 0x00FFFFFF)};
        ASSERT_EQ(mRender->DrawPrimitive(PrimitiveType::LineList, VertexFormat::Transformed, runs.data(), 6),
                  DisplayResult::Ok);
        // A turned, textured quad through the span path or pixel by pixel.
        auto tex = Texture(4, 4, [](int x, int y) { return ((x + y) % 2 ? 0xFFFFFFFFu : 0x80000000u); });
        // The texture is bound inside the loop and taken off again after the quad, so the second
        // pass draws its lines untextured like the first.
        mRender->SetTexture(0, tex);
        Stage(TextureStageState::MagFilter, TextureFilter::Linear);
        Stage(TextureStageState::MinFilter, TextureFilter::Linear);  // no point-sampling ties
        Stage(TextureStageState::AddressU, TextureAddress::Clamp);
        Stage(TextureStageState::AddressV, TextureAddress::Clamp);
        // The slanted sides keep this quad from being a plain axis-aligned copy, so it has to be
        // sampled along spans.
        Fan({TV(8, 10, 0xFFFFFFFF, 0, 0), TV(14, 12, 0xFFFFFFFF, 1, 0), TV(12, 15.5f, 0xFFFFFFFF, 1, 1),
             TV(6, 13, 0xFFFFFFFF, 0, 1)});
        mRender->SetTexture(0, nullptr);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                results[fast ? 0 : 1].push_back(mTarget->ReadArgb(x, y));
    }
    // Red is 255 * 128 / 255 = 128 and the remaining blue is 255 * 127 / 255 = 127, which gives
    // 0x80 and 0x7F.
    EXPECT_EQ(results[0][2 * 16 + 0], 0xFF80007Fu);   // red at alpha 0x80 over blue
    EXPECT_EQ(results[0][2 * 16 + 5], 0xFF0000FFu);   // the end pixel is not drawn
    EXPECT_EQ(results[0][9 * 16 + 10], 0xFF0000FFu);  // alpha 0 fails the alpha test
    for (size_t i = 0; i < results[0].size(); ++i) {
        // Channels are compared one by one, because a small rounding difference in a high channel
        // would be a huge one in the packed value.
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = (results[0][i] >> shift) & 0xFF, b = (results[1][i] >> shift) & 0xFF;
            ASSERT_LE(std::abs(a - b), 2) << "pixel " << i % 16 << "," << i / 16;  // the span filter rounds twice
        }
    }
}

TEST_F(RenderTest, VectorTexelFetchMatchesTheScalarOne) {
    // At (7, 7) red is 259 + 77 = 336, which needs nine bits; the extra bit falls on alpha, which
    // is already all ones, and red keeps 80. The other channels stay below 256.
    auto tex =
        Texture(8, 8, [](int x, int y) { return 0xFF000000u | (x * 37 + y * 11) << 16 | (y * 29) << 8 | (x * y * 3); });
    mRender->SetTexture(0, tex);
    for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear}) {
        for (TextureAddress mode : {TextureAddress::Wrap, TextureAddress::Clamp, TextureAddress::Mirror}) {
            Stage(TextureStageState::MagFilter, filter);
            Stage(TextureStageState::MinFilter, filter);
            Stage(TextureStageState::AddressU, mode);
            Stage(TextureStageState::AddressV, mode);
            std::vector<uint32_t> images[2];
            for (bool scalar : {false, true}) {
                ForceScalarSpans(scalar);
                Clear(0xFF000000);
                // The coordinates run from below 0 to above 1 in both directions, so each
                // addressing mode has to fold or clamp texels on either side. The slanted corners
                // also make the sampling step change in u and v together.
                Fan({TV(1.2f, 0.3f, 0xFFFFFFFF, -0.3f, -0.2f), TV(15.1f, 2.7f, 0xFFFFFFFF, 1.4f, -0.2f),
                     TV(13.3f, 15.8f, 0xFFFFFFFF, 1.4f, 1.7f), TV(0.4f, 12.2f, 0xFFFFFFFF, -0.3f, 1.7f)});
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        images[scalar].push_back(mTarget->ReadArgb(x, y));
            }
            // The scalar switch is a free function and not part of the device, so it is put back
            // here instead of being left on for later drawing.
            ForceScalarSpans(false);
            // No tolerance is allowed: the vector and scalar fetches have to give identical bits
            // in every filter and addressing mode tried.
            EXPECT_EQ(images[0], images[1]) << static_cast<int>(filter) << " " << static_cast<int>(mode);
        }
    }
}

TEST_F(RenderTest, ExactTexelsAtTexelCentresOnBothPaths) {
    auto tex = Texture(4, 4, [](int x, int y) { return 0xFF000000u | (x * 60) << 16 | (y * 70) << 8 | 0x0F; });
    mRender->SetTexture(0, tex);
    // Linear filtering is chosen on purpose. On a texel centre the neighbours have zero weight, so
    // the exact texel must come out: u = 0.125 over four texels is position 0.5, which is the
    // centre of texel 0.
    Stage(TextureStageState::MinFilter, TextureFilter::Linear);
    Stage(TextureStageState::MagFilter, TextureFilter::Linear);
    Stage(TextureStageState::AddressU, TextureAddress::Clamp);
    Stage(TextureStageState::AddressV, TextureAddress::Clamp);
    for (bool fast : {true, false}) {
        Clear(0xFF000000);
        mRender->SetFastPathsEnabled(fast);
        const uint64_t before = mRender->FastQuadCount();
        Fan(Quad(5, 6, 9, 10));
        EXPECT_EQ(mRender->FastQuadCount() - before, fast ? 1u : 0u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(mTarget->ReadArgb(5 + x, 6 + y), tex->ReadArgb(x, y)) << fast << " " << x << "," << y;
        EXPECT_EQ(CountPixels(0xFF000000), 256 - 16);
    }
    // Turned by a quarter: pixel centres still meet texel centres on the triangle path.
    Clear(0xFF000000);
    // The loop ended with the fast paths off. The picture itself is not rotated; the corner list
    // starts at the bottom left, so the fan is split along the other diagonal.
    Fan({TV(4.5f, 5.5f, 0xFFFFFFFF, 0, 1), TV(4.5f, 1.5f, 0xFFFFFFFF, 0, 0), TV(8.5f, 1.5f, 0xFFFFFFFF, 1, 0),
         TV(8.5f, 5.5f, 0xFFFFFFFF, 1, 1)});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(mTarget->ReadArgb(5 + x, 2 + y), tex->ReadArgb(x, y));
    // Half a pixel off (an odd-sized picture drawn centred) is not a blit: texels mix.
    const uint64_t before = mRender->FastQuadCount();
    Fan(Quad(5.5f, 6, 9.5f, 10));
    EXPECT_EQ(mRender->FastQuadCount(), before);
    // The quad now starts at x = 5, so pixel 6 reads u = 1 / 4, the border between texels 0 and 1.
    // Red there is the mean of 0 and 60, which matches neither texel.
    EXPECT_NE(mTarget->ReadArgb(6, 6), tex->ReadArgb(0, 0));
    EXPECT_NE(mTarget->ReadArgb(6, 6), tex->ReadArgb(1, 0));
}

TEST_F(RenderTest, ViewportClipsAndAnEmptyOneDrawsNothing) {
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    ASSERT_EQ(mRender->SetViewport(Viewport{2, 3, 4, 5, 0, 1}), DisplayResult::Ok);
    for (bool fast : {true, false}) {
        Clear(0xFF000000);
        // The clear above ran under the small viewport, and the pixels drawn in the previous pass
        // lay inside it. Opening the viewport only for counting shows that the whole target is
        // black again.
        mRender->SetViewport(Viewport{0, 0, 16, 16, 0, 1});
        EXPECT_EQ(CountPixels(0xFF000000), 256);
        mRender->SetViewport(Viewport{2, 3, 4, 5, 0, 1});
        mRender->SetFastPathsEnabled(fast);
        Fan({TV(-10, -10), TV(30, -10), TV(30, 30), TV(-10, 30)});
        // The viewport holds 4 x 5 = 20 pixels, columns 2 to 5 and rows 3 to 7. So (2, 3) is its
        // first pixel and (6, 3) the first one to its right.
        EXPECT_EQ(CountPixels(0xFFFFFFFF), 20);
        EXPECT_EQ(mTarget->ReadArgb(2, 3), 0xFFFFFFFFu);
        EXPECT_EQ(mTarget->ReadArgb(6, 3), 0xFF000000u);
    }
    Clear(0xFF00FF00);  // clears only the viewport
    EXPECT_EQ(CountPixels(0xFF00FF00), 20);
    // Column 10 plus width 7 is 17, one more than the target has, so the viewport is refused. The
    // empty one below is accepted, and clearing and drawing under it must succeed without touching
    // a pixel.
    EXPECT_EQ(mRender->SetViewport(Viewport{10, 0, 7, 16, 0, 1}), DisplayResult::InvalidParams);
    ASSERT_EQ(mRender->SetViewport(Viewport{4, 4, 0, 0, 0, 1}), DisplayResult::Ok);
    Clear(0xFF000000);
    Fan({TV(-10, -10), TV(30, -10), TV(30, 30), TV(-10, 30)});
    // This line runs along row 4, straight through the empty viewport's origin, so it would show
    // if an empty size were taken as one pixel.
    std::vector<TransformedVertex> line = {TV(0, 4), TV(16, 4)};
    mRender->DrawPrimitive(PrimitiveType::LineList, VertexFormat::Transformed, line.data(), 2);
    EXPECT_EQ(CountPixels(0xFFFFFFFF), 0);
}

// One quad of texel T with diffuse D over destination X, under the states of each engine mode.
TEST_F(RenderTest, BlendAndStageCombinationsOfTheEngine) {
    // Each case holds the states of one mode and the colour expected from them. A texel of 0 means
    // that no texture is bound. The second alpha argument is diffuse in all cases and so has no
    // field.
    struct Case {
        const char* name;
        bool blend;
        BlendFactor src, dst;
        TextureOp colorOp;
        uint32_t colorArg1, colorArg2;
        TextureOp alphaOp;
        uint32_t alphaArg1;
        uint32_t texel, diffuse, dest, expected;
    };
    const uint32_t tex = static_cast<uint32_t>(TextureArg::Texture), cur = static_cast<uint32_t>(TextureArg::Current);
    // The test never sets the texture factor, so the cases using it rely on its default being
    // opaque white; "mask subtractive" shows this by expecting pure white.
    const uint32_t dif = static_cast<uint32_t>(TextureArg::Diffuse), tf = static_cast<uint32_t>(TextureArg::TFactor);
    // This flag spreads the argument's alpha over red, green and blue: texel 0x80FF0000 becomes
    // grey 0x80 in all three, which is how a mask receives coverage instead of colour.
    const uint32_t rep = kTextureArgAlphaReplicate;
    // Case "normal" has source alpha 128. Red is 255 * 128 / 255 = 128, green 128 * 128 / 255 =
    // 64, and blue 64 * 128 / 255 = 32 plus 255 * 127 / 255 = 127 from the target, 159 in all:
    // 0x80409F. In "additive" red would be 128 + 192 = 320 and stops at 255.
    const Case cases[] = {
        // normal: SRCALPHA, INVSRCALPHA, texture x current, alpha texture x diffuse
        {"normal", true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, TextureOp::Modulate, tex, cur,
         TextureOp::Modulate, tex, 0x80FF8040, 0xFFFFFFFF, 0xFF0000FF, 0xFF80409F},
        {"normal tinted", true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, TextureOp::Modulate, tex, cur,
         TextureOp::Modulate, tex, 0xFFFF8040, 0x80808080, 0xFF000000, 0xFF402010},
        // opaque: blending off, alpha from the texture factor
        {"opaque", false, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, TextureOp::Modulate, tex, cur,
         TextureOp::SelectArg1, tf, 0x10FF8040, 0xFFFFFFFF, 0xFF0000FF, 0xFFFF8040},
        {"additive", true, BlendFactor::SrcAlpha, BlendFactor::One, TextureOp::Modulate, tex, cur, TextureOp::Modulate,
         tex, 0x80FF8040, 0xFFFFFFFF, 0xFFC0C0C0, 0xFFFFFFE0},
        {"subtractive", true, BlendFactor::Zero, BlendFactor::InvSrcColor, TextureOp::Modulate, tex, cur,
         TextureOp::Modulate, tex, 0xFF40C0FF, 0xFFFFFFFF, 0xFF808080, 0xFF602000},
        {"new subtractive", true, BlendFactor::One, BlendFactor::One, TextureOp::Modulate, tex, cur,
         TextureOp::SelectArg1, tf, 0x01402010, 0xFFFFFFFF, 0xFF808080, 0xFFC0A090},
        {"multiply", true, BlendFactor::Zero, BlendFactor::SrcColor, TextureOp::Modulate, tex, cur, TextureOp::Modulate,
         tex, 0xFF808040, 0xFFFFFFFF, 0xFFFFC080, 0xFF806020},
        // mask target: colour carries the source alpha
        {"mask", true, BlendFactor::SrcAlpha, BlendFactor::One, TextureOp::SelectArg1, tex | rep, cur,
         TextureOp::SelectArg1, tf, 0x80FF0000, 0xFFFFFFFF, 0xFF000000, 0xFF808080},
        {"mask new render blend", true, BlendFactor::SrcAlpha, BlendFactor::One, TextureOp::Modulate, tex | rep,
         dif | rep, TextureOp::SelectArg1, tf, 0x80FF0000, 0x80FFFFFF, 0xFF000000, 0xFF404040},
        {"mask subtractive", true, BlendFactor::One, BlendFactor::One, TextureOp::SelectArg1, tf, cur,
         TextureOp::SelectArg1, tf, 0x80FF0000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
        {"mask without texture", true, BlendFactor::SrcAlpha, BlendFactor::One, TextureOp::SelectArg1, dif | rep, cur,
         TextureOp::SelectArg1, tf, 0, 0x40FFFFFF, 0xFF000000, 0xFF404040},
    };
    // The alpha test is on throughout, as a source alpha of at least 1 must pass in each mode. No
    // case has source alpha 0, so nothing may be dropped here.
    State(RenderState::AlphaTestEnable, 1);
    State(RenderState::AlphaRef, 1);
    State(RenderState::AlphaFunc, CompareFunc::GreaterEqual);
    for (const Case& c : cases) {
        for (bool fast : {true, false}) {
            // Each case is drawn four times, fast or general path with vector or scalar spans, and
            // all four must hit the same value without tolerance.
            for (bool scalar : {false, true}) {
                ForceScalarSpans(scalar);
                mRender->SetFastPathsEnabled(fast);
                State(RenderState::AlphaBlendEnable, c.blend ? 1 : 0);
                State(RenderState::SourceBlend, c.src);
                State(RenderState::DestBlend, c.dst);
                Stage(TextureStageState::ColorOp, c.colorOp);
                // The arguments are raw numbers here because some carry the replicate flag, so
                // they are passed on directly instead of through StageArg.
                mRender->SetTextureStageState(0, TextureStageState::ColorArg1, c.colorArg1);
                mRender->SetTextureStageState(0, TextureStageState::ColorArg2, c.colorArg2);
                Stage(TextureStageState::AlphaOp, c.alphaOp);
                mRender->SetTextureStageState(0, TextureStageState::AlphaArg1, c.alphaArg1);
                mRender->SetTextureStageState(0, TextureStageState::AlphaArg2, dif);
                // The texture is one solid colour, so neither filtering nor the position of the
                // pixel read can change the result.
                mRender->SetTexture(0, c.texel ? Texture(2, 2, [&](int, int) { return c.texel; }) : nullptr);
                Clear(c.dest);
                Fan(Quad(0, 0, 10, 10, c.diffuse));
                EXPECT_EQ(mTarget->ReadArgb(3, 3), c.expected)
                    << c.name << (fast ? " fast" : " triangles") << (scalar ? " scalar" : "");
            }
        }
    }
    ForceScalarSpans(false);
}

TEST_F(RenderTest, AlphaTestDropsTransparentTexelsInEveryMode) {
    // Texel 0 is fully transparent black and texel 1 is white with alpha 1, the smallest value
    // that passes a reference of 1.
    auto tex = Texture(2, 1, [](int x, int) { return x == 0 ? 0x00000000u : 0x01FFFFFFu; });
    mRender->SetTexture(0, tex);
    State(RenderState::AlphaBlendEnable, 1);
    State(RenderState::SourceBlend, BlendFactor::Zero);
    State(RenderState::DestBlend, BlendFactor::SrcColor);  // would blacken the target
    Stage(TextureStageState::AlphaOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::AlphaArg1, TextureArg::Texture);
    for (bool test : {false, true}) {
        State(RenderState::AlphaTestEnable, test ? 1 : 0);
        State(RenderState::AlphaRef, 1);
        State(RenderState::AlphaFunc, CompareFunc::GreaterEqual);
        Clear(0xFF808080);
        Fan(Quad(0, 0, 2, 1));
        // Multiplying by the black texel gives black unless the test drops the pixel first. The
        // white texel passes the test, and multiplying by it leaves the grey as it was, so pixel 1
        // reads the same both times.
        EXPECT_EQ(mTarget->ReadArgb(0, 0), test ? 0xFF808080u : 0xFF000000u);
        EXPECT_EQ(mTarget->ReadArgb(1, 0), 0xFF808080u);
    }
}

TEST_F(RenderTest, AddressingModesRepeatMirrorOrClamp) {
    auto tex = Texture(2, 1, [](int x, int) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    mRender->SetTexture(0, tex);
    struct Case {
        TextureAddress mode;
        uint32_t expected[6];
    };
    // In the tables a is texel 0 and b is texel 1.
    const uint32_t a = 0xFFFF0000, b = 0xFF0000FF;
    const Case cases[] = {
        {TextureAddress::Wrap, {a, b, a, b, a, b}},
        {TextureAddress::Mirror, {a, b, b, a, a, b}},
        {TextureAddress::Clamp, {a, b, b, b, b, b}},
    };
    for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear}) {
        for (const Case& c : cases) {
            Stage(TextureStageState::MagFilter, filter);
            Stage(TextureStageState::MinFilter, filter);
            Stage(TextureStageState::AddressU, c.mode);
            Clear(0xFF000000);
            // Three repeats of two texels over six pixels make one texel a pixel, on its centre,
            // so point and linear filtering must agree. Pixels 2 and 3 are the first repeat past
            // the edge: wrap gives a, b again, mirror gives b, a, and clamp holds b.
            Fan(Quad(0, 0, 6, 1, 0xFFFFFFFF, 0, 0, 3, 1));
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(mTarget->ReadArgb(x, 0), c.expected[x]) << static_cast<int>(c.mode) << " " << x;
        }
    }
}

TEST_F(RenderTest, MipFilterPicksOrBlendsLevels) {
    // A 64 x 64 chain whose levels 0-3 are red, green, blue and white.
    auto tex = Make(SurfaceKind::Texture, 64, 64, PixelFormat::A8R8G8B8, 0);
    // A level count of 0 asks for the full chain: 64, 32, 16, 8, 4, 2 and 1 pixels wide, seven
    // levels.
    ASSERT_EQ(tex->MipLevelCount(), 7);
    // Every level is one solid colour, so the colour read back tells which levels were used and in
    // what share.
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000};
    for (int l = 0; l < 7; ++l) {
        Surface* level = tex->MipLevel(l);
        for (int y = 0; y < level->Height(); ++y)
            for (int x = 0; x < level->Width(); ++x)
                level->WriteArgb(x, y, colours[l]);
    }
    mRender->SetTexture(0, tex);
    Stage(TextureStageState::MinFilter, TextureFilter::Linear);
    Stage(TextureStageState::MagFilter, TextureFilter::Linear);
    struct Case {
        TextureFilter mip;
        float size;
        uint32_t expected;
    };
    const float lod24 = 64.0f / std::exp2(2.4f);  // 2.4 levels down
    // The level is log2 of the texels per pixel. At size 40 that is log2(1.6) = 0.68, or 174/256:
    // green is 255 * 174 / 256 = 173 (0xAD) and red 255 * 82 / 256 = 82 (0x52).
    const Case cases[] = {
        {TextureFilter::None, 16, 0xFFFF0000},       // no mip filter: level 0
        {TextureFilter::Point, 16, 0xFF0000FF},      // four texels a pixel: level 2
        {TextureFilter::Linear, 16, 0xFF0000FF},     // exactly on a level
        {TextureFilter::Point, lod24, 0xFF0000FF},   // nearest level
        {TextureFilter::Linear, lod24, 0xFF6666FF},  // 102/256 of level 3 over level 2
        {TextureFilter::Linear, 40, 0xFF52AD00},     // 0.68 levels: 174/256 green over red
        {TextureFilter::Linear, 1, 0xFF000000},      // 256 texels a pixel, past the chain: the last level
    };
    for (const Case& c : cases) {
        Stage(TextureStageState::MipFilter, c.mip);
        for (bool fast : {true, false}) {
            mRender->SetFastPathsEnabled(fast);
            // Grey is not the colour of any level, so a quad that failed to draw cannot pass for a
            // result.
            Clear(0xFF808080);
            // One copy of the texture on a single pixel is 64 texels, log2 = 6, which is still the
            // last level. Four repeats make it 256, log2 = 8, which lies beyond the chain and has
            // to be limited.
            const float repeats = c.size < 2 ? 4.0f : 1.0f;
            Fan(Quad(0, 0, c.size, c.size, 0xFFFFFFFF, 0, 0, repeats, repeats));
            EXPECT_EQ(mTarget->ReadArgb(0, 0), c.expected) << static_cast<int>(c.mip) << " " << c.size << " " << fast;
        }
    }
    mRender->SetFastPathsEnabled(true);
}

TEST_F(RenderTest, NoTextureReadsWhite) {
    mRender->SetTexture(0, nullptr);
    Stage(TextureStageState::AlphaOp, TextureOp::Modulate);
    StageArg(TextureStageState::AlphaArg1, TextureArg::Texture);
    StageArg(TextureStageState::AlphaArg2, TextureArg::Diffuse);
    for (bool fast : {true, false}) {
        mRender->SetFastPathsEnabled(fast);
        Clear(0xFF000000);
        Fan(Quad(0, 0, 4, 4, 0xFF336699));
        EXPECT_EQ(mTarget->ReadArgb(1, 1), 0xFF336699u);
    }
}

TEST_F(RenderTest, DepthTestKeepsTheNearerSurface) {
    State(RenderState::ZEnable, 1);
    State(RenderState::ZWriteEnable, 1);
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    // The colour clear in SetUp does not touch depth. Here depth is set to 1, the farthest value,
    // so the first quad passes.
    ASSERT_EQ(mRender->Clear(kClearDepth, 0, 1.0f), DisplayResult::Ok);
    DepthQuad(0xFFFF0000, 0.3f);
    DepthQuad(0xFF00FF00, 0.6f);  // behind: hidden
    EXPECT_EQ(mTarget->ReadArgb(2, 2), 0xFFFF0000u);
    State(RenderState::ZWriteEnable, 0);
    DepthQuad(0xFF0000FF, 0.1f);
    // Yellow at 0.2 passes because the buffer still holds red's 0.3. Had blue stored its 0.1,
    // yellow would lie behind it and be hidden.
    DepthQuad(0xFFFFFF00, 0.2f);  // the blue one did not write its depth
    EXPECT_EQ(mTarget->ReadArgb(2, 2), 0xFFFFFF00u);
}

TEST_F(RenderTest, ADepthBufferAttachedBetweenDrawsIsUsedAtItsOwnDepth) {
    // Drawn once with the 16-bit buffer, then a 32-bit one is attached with no state changed:
    // depths a 16-bit buffer cannot tell apart must now be told apart.
    State(RenderState::ZEnable, 1);
    State(RenderState::ZWriteEnable, 1);
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    // This first draw makes the device work with the 16-bit buffer; without it the later change of
    // buffer would not be exercised.
    DepthQuad(0xFFFF0000, 0.3f);
    ASSERT_EQ(mTarget->AttachDepthBuffer(Make(SurfaceKind::DepthBuffer, 16, 16, PixelFormat::Depth32)),
              DisplayResult::Ok);
    // The new buffer is cleared before use so that the comparison starts from the farthest depth
    // and not from whatever it held.
    ASSERT_EQ(mRender->Clear(kClearDepth, 0, 1.0f), DisplayResult::Ok);
    DepthQuad(0xFF00FF00, 0.5f);
    // The two depths differ by 0.000002, while a 16-bit step is about 1 / 65535 = 0.000015, so
    // both would become the same stored value there. The 32-bit buffer keeps them apart and blue
    // must lose.
    DepthQuad(0xFF0000FF, 0.500002f);  // behind by less than a 16-bit step
    EXPECT_EQ(mTarget->ReadArgb(2, 2), 0xFF00FF00u);
}

TEST_F(RenderTest, LightingUsesAmbientAndMaterial) {
    State(RenderState::Lighting, 1);
    State(RenderState::Ambient, 0xFFFFFFFFu);
    // No light is set, so the diffuse part adds nothing to the colour. What remains is ambient
    // light times the ambient material, plus the emissive part.
    Material m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {0.5f, 0.5f, 0.5f, 1};
    m.emissive = {0, 0.25f, 0, 1};
    mRender->SetMaterial(m);
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    // An orthographic projection onto the 16 x 16 target: x, y in -1..1.
    std::vector<UnlitVertex> v = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                  {1, 1, 0.5f, 0, 0, -1, 0, 0},
                                  {1, -1, 0.5f, 0, 0, -1, 0, 0},
                                  {-1, -1, 0.5f, 0, 0, -1, 0, 0}};
    ASSERT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Unlit, v.data(), 4), DisplayResult::Ok);
    // Red and blue are 1 * 0.5 = 0.5, which is 127.5 and rounds to 0x80. Green gets 0.25 of
    // emission on top: 0.75 * 255 = 191, or 0xBF.
    EXPECT_EQ(mTarget->ReadArgb(8, 8), 0xFF80BF80u);
    // The corners at -1 and 1 must reach the target's borders exactly, so all 16 x 16 pixels are
    // covered and lit alike.
    EXPECT_EQ(CountPixels(0xFF80BF80u), 256);
}

TEST_F(RenderTest, CullingDropsTheChosenWinding) {
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    // The order is clockwise as seen on screen, with y pointing down: right along the top, then to
    // the bottom left.
    std::vector<TransformedVertex> clockwise = {TV(0, 0), TV(8, 0), TV(0, 8)};
    struct Case {
        CullMode mode;
        bool drawn;
    };
    // The mode names the winding that is thrown away, not the one that is kept, so the clockwise
    // triangle vanishes only under Clockwise.
    for (Case c :
         {Case{CullMode::None, true}, Case{CullMode::Clockwise, false}, Case{CullMode::CounterClockwise, true}}) {
        Clear(0xFF000000);
        State(RenderState::CullMode, c.mode);
        mRender->DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, clockwise.data(), 3);
        EXPECT_EQ(mTarget->ReadArgb(1, 1) == 0xFFFFFFFFu, c.drawn) << static_cast<int>(c.mode);
    }
}

TEST_F(RenderTest, LostTargetRefusesSceneAndDrawing) {
    // The scene is open when the surfaces go. Drawing, ending and beginning must each report the
    // loss, and beginning works again only once the surfaces are restored.
    mDevice->LoseSurfaces();
    std::vector<TransformedVertex> v = Quad(0, 0, 4, 4);
    EXPECT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Transformed, v.data(), 4),
              DisplayResult::SurfaceLost);
    EXPECT_EQ(mRender->EndScene(), DisplayResult::SurfaceLost);
    EXPECT_EQ(mRender->BeginScene(), DisplayResult::SurfaceLost);
    ASSERT_EQ(mDevice->RestoreAllSurfaces(), DisplayResult::Ok);
    EXPECT_EQ(mRender->BeginScene(), DisplayResult::Ok);
    // The test control supplies the result of the next EndScene call, which lets a failure be
    // tested that the device would not produce by itself.
    DisplaySystem::Get().TestControl().endSceneResults = {DisplayResult::SceneEndFailed};
    EXPECT_EQ(mRender->EndScene(), DisplayResult::SceneEndFailed);
    // The surface is present this time, so the draw after the scene's end has to answer Failed and
    // not SurfaceLost.
    EXPECT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Transformed, v.data(), 4),
              DisplayResult::Failed);
}

TEST_F(RenderTest, ChangedTexturesAreNotDrawnFromStaleCopies) {
    // Additive untinted texels go through a premultiplied copy of the texture.
    auto tex = Texture(2, 2, [](int, int) { return 0x80FF0000u; });
    mRender->SetTexture(0, tex);
    State(RenderState::AlphaBlendEnable, 1);
    State(RenderState::SourceBlend, BlendFactor::SrcAlpha);
    State(RenderState::DestBlend, BlendFactor::One);
    Stage(TextureStageState::AlphaOp, TextureOp::Modulate);
    StageArg(TextureStageState::AlphaArg1, TextureArg::Texture);
    StageArg(TextureStageState::AlphaArg2, TextureArg::Diffuse);
    // This draw matters for more than its own check: it gives the device a chance to make its
    // copy, which the changes below must then outdate. Red is 255 * 128 / 255 = 128 added to
    // black.
    Fan(Quad(0, 0, 2, 2));
    EXPECT_EQ(mTarget->ReadArgb(0, 0), 0xFF800000u);
    // The texture is changed in two ways, first by writing a pixel and then through locked memory.
    // Both must be noticed although SetTexture is not called again.
    tex->WriteArgb(0, 0, 0xFF0000FF);
    Clear(0xFF000000);
    Fan(Quad(0, 0, 2, 2));
    EXPECT_EQ(mTarget->ReadArgb(0, 0), 0xFF0000FFu);
    LockedArea area;
    ASSERT_EQ(tex->Lock(nullptr, &area), DisplayResult::Ok);
    // The lock covers the whole surface, so its first four bytes are texel (0, 0), the one read
    // back. The unlock comes before the draw, since the texture is not to be used while it is
    // locked.
    StorePixel(area.bits, 4, 0xFF00FF00);
    ASSERT_EQ(tex->Unlock(), DisplayResult::Ok);
    Clear(0xFF000000);
    Fan(Quad(0, 0, 2, 2));
    EXPECT_EQ(mTarget->ReadArgb(0, 0), 0xFF00FF00u);
}

TEST_F(RenderTest, EngineSpritesUnderTheTwoDimensionalProjectionAreBlits) {
    // The renderer's 2D projection for a 16 x 16 target with its -0.5 pixel offset.
    Matrix4 p;
    const float l = 0.5f, r = 16.5f, t = 0.5f, b = 16.5f;
    // The matrix takes engine x to x - 0.5 on screen. For x = 5 it gives 2 * 5 / 16 - 17 / 16 =
    // -0.4375, and (-0.4375 + 1) * 8 = 4.5, the left border of pixel 5. The y entry is negative
    // because clip space points up and the screen down.
    p.m[0][0] = 2 / (r - l);
    p.m[1][1] = 2 / (t - b);
    p.m[3][0] = (l + r) / (l - r);
    p.m[3][1] = (t + b) / (b - t);
    mRender->SetTransform(TransformKind::Projection, p);
    State(RenderState::Clipping, 0);
    auto tex = Texture(4, 4, [](int x, int y) { return 0xFF000000u | (x * 60) << 16 | (y * 70) << 8; });
    mRender->SetTexture(0, tex);
    Stage(TextureStageState::MagFilter, TextureFilter::Linear);
    auto sprite = [&](float cx, float cy, float half) {
        const LitVertex v[4] = {{cx - half, cy - half, 0.1f, 0.5f, 0xFFFFFFFF, 0xFF000000, 0, 0},
                                {cx + half, cy - half, 0.1f, 0.5f, 0xFFFFFFFF, 0xFF000000, 1, 0},
                                {cx + half, cy + half, 0.1f, 0.5f, 0xFFFFFFFF, 0xFF000000, 1, 1},
                                {cx - half, cy + half, 0.1f, 0.5f, 0xFFFFFFFF, 0xFF000000, 0, 1}};
        ASSERT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Lit, v, 4), DisplayResult::Ok);
    };
    for (bool fast : {true, false}) {
        mRender->SetFastPathsEnabled(fast);
        Clear(0xFF000000);
        const uint64_t before = mRender->FastQuadCount();
        sprite(7, 9, 2);  // engine position (7, 9): pixels 5..8 x 7..10
        // The vertices arrive untransformed, so the quad can be recognised as a straight copy only
        // after projection has put its corners on pixel borders.
        EXPECT_EQ(mRender->FastQuadCount() - before, fast ? 1u : 0u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(mTarget->ReadArgb(5 + x, 7 + y), tex->ReadArgb(x, y)) << fast;
    }
    // The fast paths go back on first, so that an unchanged count below means this quad was turned
    // down and not that the shortcut was disabled.
    mRender->SetFastPathsEnabled(true);
    const uint64_t before = mRender->FastQuadCount();
    sprite(7.5f, 9, 2);  // an odd-sized picture centred on a whole position sits half a pixel off
    EXPECT_EQ(mRender->FastQuadCount(), before);
}

TEST_F(RenderTest, GouraudBlendsVertexColoursAndFlatTakesOne) {
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    StageArg(TextureStageState::ColorArg1, TextureArg::Diffuse);
    // The colours differ only between top and bottom, so each row has one colour and the blend can
    // be checked at a single pixel. Row 8 of 16 is half way: 127.5 rounds to 0x80 in red and blue.
    std::vector<TransformedVertex> v = {TV(0, 0, 0xFFFF0000), TV(16, 0, 0xFFFF0000), TV(16, 16, 0xFF0000FF),
                                        TV(0, 16, 0xFF0000FF)};
    Fan(v);
    EXPECT_EQ(mTarget->ReadArgb(3, 0), 0xFFFF0000u);
    EXPECT_EQ(mTarget->ReadArgb(3, 8), 0xFF800080u);  // half way down
    State(RenderState::ShadeMode, ShadeMode::Flat);
    Clear(0xFF000000);
    std::vector<TransformedVertex> list = {TV(0, 0, 0xFF00FF00), TV(16, 0, 0xFFFF0000), TV(0, 16, 0xFF0000FF)};
    mRender->DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, list.data(), 3);
    EXPECT_EQ(mTarget->ReadArgb(1, 1), 0xFF00FF00u);
    // This pixel lies nearer to the red corner than to the green one, so green here shows that the
    // first vertex colours the whole triangle without any blending.
    EXPECT_EQ(mTarget->ReadArgb(10, 2), 0xFF00FF00u);
}

using OtherTargetTest = DisplayFixture;

// Targets in other formats: the same pictures whether the kernels (on converted rows) or the
// pixel path draw them.
TEST_F(OtherTargetTest, SixteenAndTwentyFourBitTargetsDrawLikeThePixelPath) {
    for (PixelFormat format :
         {PixelFormat::R5G6B5, PixelFormat::X1R5G5B5, PixelFormat::R8G8B8, PixelFormat::A8R8G8B8}) {
        // The simulated device has to offer these depths before it is used, since the formats
        // tried below store 16, 24 or 32 bits a pixel.
        DisplaySystem::Get().TestControl().renderDevices[0].renderDepths = {16, 24, 32};
        MakeRenderDevice(16, 16, format);
        auto tex = Make(SurfaceKind::Texture, 4, 4, PixelFormat::A8R8G8B8);
        // Alpha takes the values 15, 75, 135 and 195 across and green 0 to 240 down, so each texel
        // blends differently and a mix-up of rows or columns would change the picture.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                tex->WriteArgb(x, y, (uint32_t(x * 60 + 15) << 24) | (uint32_t(y * 80) << 8) | 0xC00000u);
        mRender->SetTexture(0, tex);
        mRender->SetRenderState(RenderState::AlphaBlendEnable, 1);
        mRender->SetRenderState(RenderState::SourceBlend, static_cast<uint32_t>(BlendFactor::SrcAlpha));
        mRender->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(BlendFactor::InvSrcAlpha));
        mRender->SetTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::Modulate));
        mRender->SetTextureStageState(0, TextureStageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Diffuse));
        std::vector<uint32_t> images[2];
        for (bool fast : {true, false}) {
            mRender->SetFastPathsEnabled(fast);
            ASSERT_EQ(mRender->Clear(kClearTarget, 0xFF3060A0, 1), DisplayResult::Ok);
            const std::vector<TransformedVertex> quad = {
                TV(1.5f, 1.5f, 0xFFFFFFFF, 0, 0), TV(5.5f, 1.5f, 0xFFFFFFFF, 1, 0), TV(5.5f, 5.5f, 0xFFFFFFFF, 1, 1),
                TV(1.5f, 5.5f, 0xFFFFFFFF, 0, 1)};
            ASSERT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Transformed, quad.data(), 4),
                      DisplayResult::Ok);
            // The raw stored values are compared, not colours expanded to 32 bits, so both paths
            // must also round to the target format in the same way.
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    images[fast ? 0 : 1].push_back(mTarget->ReadRaw(x, y));
        }
        EXPECT_EQ(images[0], images[1]) << static_cast<int>(format);
        // The quad covers pixels 2 to 5 both ways, so (3, 3) is drawn and (0, 0) is background.
        // Without this check two empty pictures would count as equal.
        EXPECT_NE(images[0][3 * 16 + 3], images[0][0]) << static_cast<int>(format);  // something was drawn
        // The device is released before the next format makes its own target and device, so no
        // state carries over from one format to the next.
        mRender.reset();
    }
}

TEST(SpanKernels, VectorKernelsMatchTheScalarOne) {
    std::mt19937 rng(7);
    const SpanBlend blends[] = {SpanBlend::None, SpanBlend::Over, SpanBlend::Add};
    for (int round = 0; round < 200; ++round) {
        // Lengths from 1 to 53 leave varying remainders after whole vectors, so the code for the
        // last few pixels is checked as well.
        const int n = 1 + static_cast<int>(rng() % 53);
        std::vector<uint32_t> src(n), dst(n);
        for (auto& p : src) {
            p = rng();
            if (rng() % 3 == 0)
                p &= 0x00FFFFFF;  // runs of transparent texels
        }
        for (auto& p : dst)
            p = rng() | 0xFF000000u;
        // The blend, tint and alpha settings below follow the round number with periods 3, 2, 5
        // and 4, so their pattern repeats every 60 rounds and 200 rounds pass through it three
        // times with fresh random pixels. In even rounds the multipliers keep their defaults.
        SpanParams params;
        params.blend = blends[round % 3];
        if (round % 2) {
            params.mulR = rng() % 256;
            params.mulG = rng() % 256;
            params.mulB = rng() % 256;
            params.mulA = rng() % 256;
        }
        params.alphaFromTexel = round % 5 != 0;
        params.alphaRef = round % 4 == 0 ? 0 : rng() % 256;
        // The kernels blend in place, so each gets its own copy of the same destination. The
        // scalar result serves as the reference and has to be matched bit for bit.
        std::vector<uint32_t> expected = dst, actual = dst;
        BlendSpanScalar(expected.data(), src.data(), n, params);
        BlendSpan(actual.data(), src.data(), n, params);
        ASSERT_EQ(actual, expected) << "round " << round << " kernel " << SpanKernelName();
    }
}

TEST(TextureLibrary, CreateFitsTheDeviceAndLoadBuildsMips) {
    // This test does not use the fixture, so it resets the shared test control itself; otherwise
    // settings made by earlier tests could change what the device offers.
    DisplaySystem::Get().ResetTestControl();
    std::shared_ptr<DisplayDevice> device;
    ASSERT_EQ(DisplaySystem::Get().CreateDevice(0, &device), DisplayResult::Ok);
    SurfaceDesc d;
    d.width = d.height = 8;
    d.renderTarget = true;
    std::shared_ptr<Surface> target;
    ASSERT_EQ(device->CreateSurface(d, &target), DisplayResult::Ok);
    std::unique_ptr<RenderDevice> render;
    ASSERT_EQ(device->CreateRenderDevice(0, target, &render), DisplayResult::Ok);
    int w = 100, h = 30, mips = 1;
    PixelFormat f = PixelFormat::A8R8G8B8;
    std::shared_ptr<Surface> tex;
    ASSERT_EQ(CreateTexture(*render, &w, &h, &mips, &f, &tex), DisplayResult::Ok);
    // Sizes are rounded up to powers of two, 100 to 128 and 30 to 32. CreateTexture writes the
    // values it settled on back through the pointers, so the caller must read them afterwards.
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 32);
    // A device without 32-bit textures gets the nearest format; square-only devices square up.
    DisplaySystem::Get().TestControl().textureFormats = {PixelFormat::A4R4G4B4, PixelFormat::R5G6B5};
    std::unique_ptr<RenderDevice> squareOnly;
    // The limit is set before the second render device is created, and the requests go to that
    // device. The height then grows from 1 to 2, and a mip count of 0 yields the two levels 2 x 2
    // and 1 x 1.
    DisplaySystem::Get().TestControl().renderDevices[0].squareTexturesOnly = true;
    ASSERT_EQ(device->CreateRenderDevice(0, target, &squareOnly), DisplayResult::Ok);
    w = 2;
    h = 1;
    mips = 0;
    f = PixelFormat::A8R8G8B8;
    ASSERT_EQ(CreateTexture(*squareOnly, &w, &h, &mips, &f, &tex), DisplayResult::Ok);
    EXPECT_EQ(f, PixelFormat::A4R4G4B4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(mips, 2);
    // Only the top row is loaded, so the bottom row stays zero. In level 1 alpha and red are 255 /
    // 4 = 64, which is 3.75 of 15 steps and rounds to 4, or 0x44; blue is 510 / 4 = 127.5, 7.5
    // steps, which rounds to 8, or 0x88.
    const uint32_t pixels[2] = {0xFF0000FF, 0x00FF00FF};
    Rect top{0, 0, 2, 1};
    ASSERT_EQ(LoadTextureFromMemory(*tex, -1, pixels, PixelFormat::A8R8G8B8, 0, &top, LoadFilter::Linear),
              DisplayResult::Ok);
    // Channels of 0x00 and 0xFF survive four bits unchanged, so the loaded texel can be compared
    // exactly.
    EXPECT_EQ(tex->ReadArgb(1, 0), 0x00FF00FFu);
    // 2 x 2 -> 1 x 1: the average of the two loaded texels and two zero ones, at 4 bits.
    EXPECT_EQ(tex->MipLevel(1)->ReadArgb(0, 0), 0x44440088u);
}

}  // namespace
}  // namespace tw::platform::testing
