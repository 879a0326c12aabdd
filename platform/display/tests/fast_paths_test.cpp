// Render device short cuts against the general paths they stand in for, pixel for pixel:
// aligned quads against their two triangles, one-colour runs against the line path, unit-step
// texel rows against the reference fetch.
#include "platform/display/aligned_quad.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/span_kernels.h"
#include "platform/display/tests/display_test_support.h"
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tw::platform::testing {
namespace {

constexpr int kWidth = 64, kHeight = 48;

struct Blend {
    const char* name;
    bool enable;
    BlendFactor src, dst;
};
const Blend kBlends[] = {
    {"add", true, BlendFactor::SrcAlpha, BlendFactor::One},
    {"over", true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
    {"off", false, BlendFactor::One, BlendFactor::Zero},
    {"factors", true, BlendFactor::DestColor, BlendFactor::InvSrcColor},
};

// Where two pictures first differ, for the failure message.
std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel %zu,%zu: %08X against %08X", i % kWidth, i / kWidth, a[i], b[i]);
            return text;
        }
    return "";
}

// A quad as the particle renderer lays it out: corners top-left, top-right, bottom-left,
// bottom-right, drawn as the indexed triangles (0, 1, 2), (1, 3, 2).
struct Quad {
    float x0, y0, x1, y1;  // screen edges
    float u0, v0, u1, v1;  // texture coordinates at the left/top and right/bottom edges
    uint32_t diffuse = 0xFFFFFFFFu;
};

std::vector<TransformedVertex> Corners(const Quad& q) {
    return {TV(q.x0, q.y0, q.diffuse, q.u0, q.v0), TV(q.x1, q.y0, q.diffuse, q.u1, q.v0),
            TV(q.x0, q.y1, q.diffuse, q.u0, q.v1), TV(q.x1, q.y1, q.diffuse, q.u1, q.v1)};
}

const uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

class FastPathTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        MakeRenderDevice(kWidth, kHeight);
    }
    // The engine's states for sprites and particles: texel x diffuse, alpha test above 0.
    void UseBlend(const Blend& b) {
        State(RenderState::AlphaBlendEnable, b.enable ? 1u : 0u);
        State(RenderState::SourceBlend, b.src);
        State(RenderState::DestBlend, b.dst);
        State(RenderState::AlphaTestEnable, 1);
        State(RenderState::AlphaRef, 1);
        State(RenderState::AlphaFunc, CompareFunc::GreaterEqual);
        Stage(TextureStageState::AlphaOp, TextureOp::Modulate);
        mRender->SetTextureStageState(0, TextureStageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Texture));
        mRender->SetTextureStageState(0, TextureStageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Diffuse));
    }
    void UseSampling(TextureFilter filter, TextureAddress address) {
        Stage(TextureStageState::MagFilter, filter);
        Stage(TextureStageState::MinFilter, filter);
        Stage(TextureStageState::AddressU, address);
        Stage(TextureStageState::AddressV, address);
    }
    // A 16x16 texture of random texels (seeded), alpha 0 in a few places.
    std::shared_ptr<Surface> RandomTexture(uint32_t seed) {
        std::mt19937 random(seed);
        auto t = Make(SurfaceKind::Texture, 16, 16, PixelFormat::A8R8G8B8);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint32_t texel = random();
                if ((x + y) % 7 == 0)
                    texel &= 0x00FFFFFFu;
                t->WriteArgb(x, y, texel);
            }
        return t;
    }
    // A background with every channel varied, so blends show.
    void Background() {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                mTarget->WriteArgb(x, y, 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | ((x * y) & 0xFF));
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out.push_back(mTarget->ReadArgb(x, y));
        return out;
    }
    // Quads listed as the particle renderer lists them, drawn in one call with the aligned-quad
    // path on and off, must give the same pixels; true when the path took some.
    // `otherDiagonal` lists the corners TR, TL, BR, BL: the halves then meet on the TL-BR diagonal
    // and their planes start from different rows.
    bool QuadsBothWays(const std::vector<Quad>& quads, const std::string& what, bool otherDiagonal = false) {
        std::vector<TransformedVertex> vertices;
        std::vector<uint16_t> indices;
        for (const Quad& q : quads) {
            const uint16_t base = static_cast<uint16_t>(vertices.size());
            const std::vector<TransformedVertex> c = Corners(q);
            for (int k : {0, 1, 2, 3})
                vertices.push_back(otherDiagonal ? c[k ^ 1] : c[k]);
            for (uint16_t k : kQuadIndices)
                indices.push_back(static_cast<uint16_t>(base + k));
        }
        std::vector<uint32_t> on, off;
        const uint64_t before = mRender->AlignedQuadCount();
        BothWays(
            &RenderDevice::SetAlignedQuadsEnabled,
            [&] {
                ASSERT_EQ(mRender->DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed,
                                                        vertices.data(), static_cast<uint32_t>(vertices.size()),
                                                        indices.data(), static_cast<uint32_t>(indices.size())),
                          DisplayResult::Ok);
            },
            &on, &off);
        EXPECT_EQ(on, off) << what << ": " << FirstDifference(on, off);
        return mRender->AlignedQuadCount() > before;
    }
    bool QuadBothWays(const Quad& q, const std::string& what) { return QuadsBothWays({q}, what); }
    // The same for a fan of four vertices.
    bool FanBothWays(const std::vector<TransformedVertex>& fan, const std::string& what) {
        std::vector<uint32_t> on, off;
        const uint64_t before = mRender->AlignedQuadCount();
        BothWays(
            &RenderDevice::SetAlignedQuadsEnabled,
            [&] {
                ASSERT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Transformed, fan.data(), 4),
                          DisplayResult::Ok);
            },
            &on, &off);
        EXPECT_EQ(on, off) << what << ": " << FirstDifference(on, off);
        return mRender->AlignedQuadCount() > before;
    }
    // Draws `draw` on a fresh background with the short cut on and off; the two pictures.
    template <typename F>
    void BothWays(void (RenderDevice::*toggle)(bool), F draw, std::vector<uint32_t>* on, std::vector<uint32_t>* off) {
        for (bool enabled : {true, false}) {
            (mRender.get()->*toggle)(enabled);
            Background();
            draw();
            *(enabled ? on : off) = Pixels();
        }
        (mRender.get()->*toggle)(true);
    }
};

TEST_F(FastPathTest, RandomAlignedQuadsGiveTheirTrianglesPixels) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto texture = RandomTexture(99);
    mRender->SetTexture(0, texture);
    int round = 0;
    for (const Blend& blend : kBlends)
        for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear})
            for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp, TextureAddress::Mirror}) {
                UseBlend(blend);
                UseSampling(filter, address);
                // Quads of one texel a pixel (the particles' case), scaled ones and tiny ones, partly
                // off the screen; a list of several in one call, so later ones blend over earlier.
                std::vector<Quad> quads;
                for (int i = 0; i < 24; ++i) {
                    const float w = i % 3 == 0   ? 16.0f
                                    : i % 3 == 1 ? 0.5f + 40 * unit(random)
                                                 : 0.2f + 2 * unit(random);
                    const float h = i % 3 == 0   ? 16.0f
                                    : i % 3 == 1 ? 0.5f + 30 * unit(random)
                                                 : 0.2f + 2 * unit(random);
                    Quad q{-20 + 100 * unit(random), -20 + 80 * unit(random), 0, 0, 0, 0, 1, 1};
                    q.x1 = q.x0 + w;
                    q.y1 = q.y0 + h;
                    if (i % 4 == 3) {  // texture coordinates that start anywhere and stretch
                        q.u0 = -0.5f + unit(random);
                        q.v0 = -0.5f + unit(random);
                        q.u1 = q.u0 + 0.1f + 2 * unit(random);
                        q.v1 = q.v0 + 0.1f + 2 * unit(random);
                    }
                    q.diffuse = static_cast<uint32_t>(random()) | 0x20000000u;
                    quads.push_back(q);
                }
                EXPECT_TRUE(QuadsBothWays(quads, std::string(blend.name) + " filter " +
                                                     std::to_string(static_cast<int>(filter)) + " address " +
                                                     std::to_string(static_cast<int>(address))))
                    << "round " << round;
                ++round;
            }
}

TEST_F(FastPathTest, AlignedQuadEdgeCases) {
    enum Expect { kAligned, kNotAligned, kEither };
    struct Case {
        const char* name;
        Quad quad;
        Expect expect;
    };
    const Case cases[] = {
        {"inside, one texel a pixel", {10.3f, 5.7f, 26.3f, 21.7f, 0, 0, 1, 1}, kAligned},
        {"past the left edge", {-6.4f, 10.2f, 9.6f, 26.2f, 0, 0, 1, 1}, kAligned},
        {"past the right edge", {55.1f, 10.2f, 71.1f, 26.2f, 0, 0, 1, 1}, kAligned},
        {"past the top edge", {20.6f, -9.3f, 36.6f, 6.7f, 0, 0, 1, 1}, kAligned},
        {"past the bottom edge", {20.6f, 40.45f, 36.6f, 56.45f, 0, 0, 1, 1}, kAligned},
        {"past every edge", {-10.3f, -7.7f, 80.2f, 60.9f, 0, 0, 1, 1}, kAligned},
        {"wholly off the screen", {70.5f, 10.5f, 86.5f, 26.5f, 0, 0, 1, 1}, kEither},
        {"scaled up", {3.25f, 4.75f, 50.5f, 40.1f, 0.1f, 0.2f, 0.9f, 0.7f}, kAligned},
        {"scaled down, repeated", {3.25f, 4.75f, 11.5f, 9.1f, -1, -1, 2, 2}, kAligned},
        {"half-pixel edges", {9.5f, 9.5f, 25.5f, 25.5f, 0, 0, 1, 1}, kEither},  // the blit path's
        {"a pixel wide", {9.8f, 3.2f, 10.9f, 30.6f, 0, 0, 1, 1}, kAligned},
        {"sub-pixel, covering a centre", {9.8f, 9.8f, 10.3f, 10.1f, 0, 0, 1, 1}, kEither},
        {"sub-pixel, covering none", {9.6f, 9.6f, 9.9f, 9.9f, 0, 0, 1, 1}, kNotAligned},
        {"zero width", {12.3f, 4.4f, 12.3f, 20.4f, 0, 0, 1, 1}, kNotAligned},
        {"zero height", {12.3f, 4.4f, 28.3f, 4.4f, 0, 0, 1, 1}, kNotAligned},
        {"flipped in u", {10.3f, 5.7f, 26.3f, 21.7f, 1, 0, 0, 1}, kNotAligned},
        {"flipped in v", {10.3f, 5.7f, 26.3f, 21.7f, 0, 1, 1, 0}, kNotAligned},
        {"mirrored on screen", {26.3f, 5.7f, 10.3f, 21.7f, 0, 0, 1, 1}, kNotAligned},
    };
    auto texture = RandomTexture(7);
    mRender->SetTexture(0, texture);
    UseBlend(kBlends[0]);
    UseSampling(TextureFilter::Linear, TextureAddress::Wrap);
    for (const Case& c : cases) {
        const bool aligned = QuadBothWays(c.quad, c.name);
        if (c.expect != kEither) {
            EXPECT_EQ(aligned, c.expect == kAligned) << c.name;
        }
    }
}

TEST_F(FastPathTest, UnscaledQuadsAtAnyPositionGiveTheirTrianglesPixels) {
    // Particles: one texel a pixel at random sub-pixel positions, most partly outside a clip
    // that is a viewport inside the target (so clipped rows and columns are not the target's
    // own), every blend, both filters, every addressing mode; white and tinted diffuse; plain
    // and shifted texture ranges (texel columns past either edge of the texture).
    std::mt19937 random(4321);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto texture = RandomTexture(21);
    mRender->SetTexture(0, texture);
    const Viewport clip{3, 2, kWidth - 7, kHeight - 5, 0, 1};
    for (const Blend& blend : kBlends)
        for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear})
            for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp, TextureAddress::Mirror}) {
                UseBlend(blend);
                UseSampling(filter, address);
                ASSERT_EQ(mRender->SetViewport(clip), DisplayResult::Ok);
                std::vector<Quad> quads;
                for (int i = 0; i < 40; ++i) {
                    const float w = i % 5 == 4 ? 24.0f : 16.0f;  // 24 pixels over 24 texels: u wraps
                    Quad q{-12 + (kWidth + 8) * unit(random), -12 + (kHeight + 8) * unit(random), 0, 0, 0, 0, 1, 1};
                    q.x1 = q.x0 + w;
                    q.y1 = q.y0 + 16;
                    q.u1 = w / 16;
                    if (i % 3 == 1) {  // the texture range shifted by a fraction of a texel
                        const float shift = (unit(random) - 0.5f) / 8;
                        q.u0 += shift;
                        q.u1 += shift;
                        q.v0 -= shift;
                        q.v1 -= shift;
                    }
                    q.diffuse = i % 2 ? 0xFFFFFFFFu : (static_cast<uint32_t>(random()) | 0x30000000u);
                    quads.push_back(q);
                }
                EXPECT_TRUE(QuadsBothWays(quads, std::string(blend.name) + " filter " +
                                                     std::to_string(static_cast<int>(filter)) + " address " +
                                                     std::to_string(static_cast<int>(address))));
            }
    ASSERT_EQ(mRender->SetViewport(Viewport{0, 0, kWidth, kHeight, 0, 1}), DisplayResult::Ok);
}

TEST_F(FastPathTest, EitherDiagonalAndEveryCornerOrder) {
    // The same rectangle listed from each corner and in both turning directions: the shared
    // diagonal runs either way and either triangle may lie left of it. Unscaled and scaled, and
    // v minified (rows far apart in the texture) and magnified.
    auto texture = RandomTexture(31);
    mRender->SetTexture(0, texture);
    UseBlend(kBlends[1]);
    UseSampling(TextureFilter::Linear, TextureAddress::Wrap);
    struct Shape {
        const char* name;
        Quad quad;
    };
    const Shape shapes[] = {
        {"unscaled", {7.3f, 5.6f, 23.3f, 21.6f, 0, 0, 1, 1}},
        {"unscaled, wider than the texture", {-3.6f, 2.2f, 60.4f, 30.2f, 0.5f, 0, 4.5f, 1}},
        {"v minified", {9.7f, 4.1f, 25.7f, 20.1f, 0, 0, 1, 3}},
        {"v magnified", {9.7f, 4.1f, 25.7f, 44.1f, 0, 0.25f, 1, 0.5f}},
        {"scaled", {5.1f, 6.9f, 41.8f, 19.4f, 0.1f, 0.2f, 0.8f, 0.9f}},
    };
    for (const Shape& shape : shapes) {
        const std::vector<TransformedVertex> c = Corners(shape.quad);  // TL, TR, BL, BR
        const TransformedVertex ring[4] = {c[0], c[1], c[3], c[2]};     // clockwise
        for (int start = 0; start < 4; ++start)
            for (int direction : {1, 3}) {
                // A fan from each corner in each direction: its diagonal joins the first and third.
                std::vector<TransformedVertex> fan;
                for (int i = 0; i < 4; ++i)
                    fan.push_back(ring[(start + direction * i) % 4]);
                const std::string what =
                    std::string(shape.name) + " from corner " + std::to_string(start) + " way " + std::to_string(direction);
                EXPECT_TRUE(FanBothWays(fan, what)) << what;
            }
    }
}

TEST_F(FastPathTest, TurnedQuadsAndFansKeepToTheTrianglePath) {
    auto texture = RandomTexture(11);
    mRender->SetTexture(0, texture);
    UseBlend(kBlends[1]);
    UseSampling(TextureFilter::Linear, TextureAddress::Clamp);
    struct Case {
        const char* name;
        std::vector<TransformedVertex> fan;
        bool aligned;
    };
    const Case cases[] = {
        // u runs down the screen and v across: a quarter turn of the picture.
        {"texture turned a quarter",
         {TV(10.3f, 5.7f, 0xFFFFFFFF, 0, 1), TV(26.3f, 5.7f, 0xFFFFFFFF, 0, 0), TV(26.3f, 21.7f, 0xFFFFFFFF, 1, 0),
          TV(10.3f, 21.7f, 0xFFFFFFFF, 1, 1)},
         false},
        {"quad turned 30 degrees",
         {TV(20.2f, 3.1f, 0xFFFFFFFF, 0, 0), TV(34.1f, 11.1f, 0xFFFFFFFF, 1, 0), TV(26.1f, 25.0f, 0xFFFFFFFF, 1, 1),
          TV(12.2f, 17.0f, 0xFFFFFFFF, 0, 1)},
         false},
        {"fan of an aligned quad",
         {TV(10.3f, 5.7f, 0xC0FFFFFF, 0, 0), TV(26.3f, 5.7f, 0xC0FFFFFF, 1, 0), TV(26.3f, 21.7f, 0xC0FFFFFF, 1, 1),
          TV(10.3f, 21.7f, 0xC0FFFFFF, 0, 1)},
         true},
        {"corners of two colours",
         {TV(10.3f, 5.7f, 0xFFFF0000, 0, 0), TV(26.3f, 5.7f, 0xFFFFFFFF, 1, 0), TV(26.3f, 21.7f, 0xFFFFFFFF, 1, 1),
          TV(10.3f, 21.7f, 0xFFFFFFFF, 0, 1)},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FanBothWays(c.fan, c.name), c.aligned) << c.name;
}

TEST_F(FastPathTest, UntexturedAlignedQuadsAndSixteenBitTargets) {
    // No texture: the quad is one colour; on a 16-bit target the spans are converted around the
    // kernels. Both must match the triangles.
    for (PixelFormat format : {PixelFormat::X8R8G8B8, PixelFormat::R5G6B5}) {
        mRender.reset();
        MakeRenderDevice(kWidth, kHeight, format);
        UseBlend(kBlends[1]);
        for (bool textured : {false, true}) {
            auto texture = RandomTexture(5);
            mRender->SetTexture(0, textured ? texture : nullptr);
            UseSampling(TextureFilter::Linear, TextureAddress::Wrap);
            EXPECT_TRUE(QuadBothWays(
                {7.3f, 2.6f, 45.9f, 30.2f, 0, 0, 1, 1, 0x80FF8040u},
                "format " + std::to_string(static_cast<int>(format)) + " textured " + std::to_string(textured)));
        }
    }
}

TEST_F(FastPathTest, ScreenSpaceListsKeepEveryChannelOnEveryPath) {
    // Screen-space vertices reach the quad paths straight and the triangle path through clip
    // form: quads as lists, fans and strips, every colour channel different (diffuse and
    // specular), with and without the specular added, must give the same pixels both ways.
    auto texture = RandomTexture(31);
    mRender->SetTexture(0, texture);
    UseBlend(kBlends[0]);
    UseSampling(TextureFilter::Linear, TextureAddress::Clamp);
    auto vertex = [](float x, float y, uint32_t diffuse, uint32_t specular, float u, float v) {
        return TransformedVertex{x, y, 0.25f, 1.0f, diffuse, specular, u, v};
    };
    // Two quads in the particle renderer's layout: one colour each (so the quad paths may take
    // them), then the same corners as fans and strips; four corners of different colours.
    const uint32_t diffuse = 0xC0806040u, specular = 0x00102030u;
    const std::vector<TransformedVertex> quads = {
        vertex(4.3f, 3.6f, diffuse, specular, 0, 0),       vertex(20.3f, 3.6f, diffuse, specular, 1, 0),
        vertex(4.3f, 19.6f, diffuse, specular, 0, 1),      vertex(20.3f, 19.6f, diffuse, specular, 1, 1),
        vertex(30.0f, 10.0f, 0x9F3366CCu, 0x00405060u, 0, 0), vertex(46.0f, 10.0f, 0x9F3366CCu, 0x00405060u, 1, 0),
        vertex(30.0f, 26.0f, 0x9F3366CCu, 0x00405060u, 0, 1), vertex(46.0f, 26.0f, 0x9F3366CCu, 0x00405060u, 1, 1),
    };
    const uint16_t listIndices[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    const uint16_t fanIndices[4] = {0, 1, 3, 2};
    const uint16_t stripIndices[4] = {4, 5, 6, 7};
    const std::vector<TransformedVertex> shaded = {
        vertex(10.5f, 30.2f, 0xFF102030u, 0x00030201u, 0.1f, 0.2f), vertex(50.7f, 34.1f, 0x80F0E0D0u, 0x00605040u, 0.9f, 0.1f),
        vertex(12.2f, 58.9f, 0xC0405060u, 0x00201008u, 0.2f, 0.8f), vertex(55.1f, 57.3f, 0xE0A0B0C0u, 0x00102030u, 0.7f, 0.9f),
    };
    struct Case {
        const char* name;
        PrimitiveType type;
        const std::vector<TransformedVertex>* vertices;
        const uint16_t* indices;  // null: drawn as listed
        uint32_t count;
    };
    const Case cases[] = {
        {"indexed quads", PrimitiveType::TriangleList, &quads, listIndices, 12},
        {"indexed fan", PrimitiveType::TriangleFan, &quads, fanIndices, 4},
        {"indexed strip", PrimitiveType::TriangleStrip, &quads, stripIndices, 4},
        {"fan", PrimitiveType::TriangleFan, &shaded, nullptr, 4},
        {"strip", PrimitiveType::TriangleStrip, &shaded, nullptr, 4},
    };
    Background();
    const std::vector<uint32_t> untouched = Pixels();
    for (uint32_t specularOn : {0u, 1u}) {
        State(RenderState::SpecularEnable, specularOn);
        for (const Case& c : cases) {
            std::vector<uint32_t> on, off;
            BothWays(
                &RenderDevice::SetAlignedQuadsEnabled,
                [&] {
                    const auto* v = c.vertices->data();
                    const auto n = static_cast<uint32_t>(c.vertices->size());
                    ASSERT_EQ(c.indices ? mRender->DrawIndexedPrimitive(c.type, VertexFormat::Transformed, v, n,
                                                                        c.indices, c.count)
                                        : mRender->DrawPrimitive(c.type, VertexFormat::Transformed, v, c.count),
                              DisplayResult::Ok);
                },
                &on, &off);
            EXPECT_EQ(on, off) << c.name << " specular " << specularOn << ": " << FirstDifference(on, off);
            EXPECT_NE(on, untouched) << c.name << " drew nothing";
        }
    }
}

TEST_F(FastPathTest, ScreenSpaceColoursArriveChannelByChannel) {
    // Diffuse selected, no texture, no blend: each pixel is the diffuse plus the specular, per
    // channel, on the quad paths and on the triangle path alike.
    mRender->SetTexture(0, nullptr);
    State(RenderState::AlphaBlendEnable, 0u);
    State(RenderState::AlphaTestEnable, 0u);
    State(RenderState::SpecularEnable, 1u);
    Stage(TextureStageState::ColorOp, TextureOp::SelectArg1);
    mRender->SetTextureStageState(0, TextureStageState::ColorArg1, static_cast<uint32_t>(TextureArg::Diffuse));
    Stage(TextureStageState::AlphaOp, TextureOp::SelectArg1);
    mRender->SetTextureStageState(0, TextureStageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Diffuse));
    const uint32_t diffuse = 0xFF102030u, specular = 0x00405060u;
    std::vector<TransformedVertex> quad;
    for (const TransformedVertex& v : Corners(Quad{4.3f, 3.6f, 20.3f, 19.6f, 0, 0, 1, 1, diffuse})) {
        quad.push_back(v);
        quad.back().specular = specular;
    }
    for (bool aligned : {true, false}) {
        mRender->SetAlignedQuadsEnabled(aligned);
        Background();
        ASSERT_EQ(mRender->DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, quad.data(), 4,
                                                kQuadIndices, 6),
                  DisplayResult::Ok);
        EXPECT_EQ(mTarget->ReadArgb(10, 10), 0xFF507090u) << (aligned ? "quad path" : "triangle path");
    }
    mRender->SetAlignedQuadsEnabled(true);
}

TEST_F(FastPathTest, UnitStepTexelRowsMatchTheReferenceFetch) {
    // Unscaled, axis-aligned quads read whole texel rows; the forced-scalar device reads texel by
    // texel. Every addressing mode, both filters, edges inside and outside the texture.
    auto texture = RandomTexture(3);
    mRender->SetTexture(0, texture);
    UseBlend(kBlends[2]);
    State(RenderState::AlphaTestEnable, 0);
    for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear})
        for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp, TextureAddress::Mirror})
            for (float shift : {0.0f, 0.3f, 0.5f, 0.77f}) {
                UseSampling(filter, address);
                // 40 pixels over 40 texels of a 16-texel texture, starting left of it: every column
                // addressed; and 12 inside it.
                const Quad wide{2.1f + shift, 3.4f + shift, 42.1f + shift, 43.4f + shift, -0.75f, -0.5f, 1.75f, 2.0f};
                const Quad inside{44.2f - shift, 5.9f, 56.2f - shift, 17.9f, 0.125f, 0.125f, 0.875f, 0.875f};
                std::vector<uint32_t> images[2];
                for (bool scalar : {false, true}) {
                    ForceScalarSpans(scalar);
                    Background();
                    for (const Quad& q : {wide, inside}) {
                        const std::vector<TransformedVertex> v = Corners(q);
                        mRender->DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed, v.data(),
                                                      4, kQuadIndices, 6);
                    }
                    images[scalar] = Pixels();
                }
                ForceScalarSpans(false);
                EXPECT_EQ(images[0], images[1])
                    << "filter " << static_cast<int>(filter) << " address " << static_cast<int>(address) << " shift "
                    << shift << ": " << FirstDifference(images[0], images[1]);
            }
}

TEST_F(FastPathTest, NarrowUnitStepQuadsGiveTheirTrianglesPixels) {
    // Quads of at most 16 columns, one texel a pixel across, from textures at most 16 texels wide
    // (the particles' case, filtered in registers a row at a time): rows a part of a texel apart,
    // one apart and two apart, columns in and between whole registers, textures of two registers a row and less, edge
    // texels past the texture in every addressing mode, every blend, modulated or not.
    std::mt19937 random(4321);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int textureWidth : {16, 8, 4}) {
        // (Textures are powers of two; other widths, which the kernel also takes, from a plain surface.)
        const bool power = (textureWidth & (textureWidth - 1)) == 0;
        auto texture = Make(power ? SurfaceKind::Texture : SurfaceKind::Offscreen, textureWidth, 8, PixelFormat::A8R8G8B8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < textureWidth; ++x)
                texture->WriteArgb(x, y, (x + 2 * y) % 5 == 0 ? static_cast<uint32_t>(random()) & 0x00FFFFFFu
                                                              : static_cast<uint32_t>(random()));
        mRender->SetTexture(0, texture);
        for (const Blend& blend : kBlends)
            for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp, TextureAddress::Mirror}) {
                UseBlend(blend);
                UseSampling(TextureFilter::Linear, address);
                std::vector<Quad> quads;
                int i = 0;
                for (int columns : {3, 8, 11, 16})
                    for (float rowsPerTexel : {0.4f, 1.0f, 2.0f}) {
                        const float rows = 3 + 14 * unit(random);
                        Quad q{-3 + 60 * unit(random), -3 + 40 * unit(random), 0, 0, -0.3f + 0.6f * unit(random),
                               -0.5f + unit(random), 0, 0};
                        q.x1 = q.x0 + static_cast<float>(columns);
                        q.y1 = q.y0 + rows;
                        q.u1 = q.u0 + static_cast<float>(columns) / static_cast<float>(textureWidth);
                        q.v1 = q.v0 + rows / rowsPerTexel / 8.0f;
                        q.diffuse = i++ % 2 ? 0xFFFFFFFFu : static_cast<uint32_t>(random()) | 0x40000000u;
                        quads.push_back(q);
                    }
                EXPECT_TRUE(QuadsBothWays(quads, std::string(blend.name) + " texture width " +
                                                     std::to_string(textureWidth) + " address " +
                                                     std::to_string(static_cast<int>(address))));
            }
    }
}

TEST_F(FastPathTest, ListedQuadsInEveryCornerOrderGiveTheirTrianglesPixels) {
    // Listed screen-space quads reach the aligned-quad path as they are listed: the triangles
    // (a, b, c) and (b, d, c) with b and c the ends of either diagonal, each end first, and a and d
    // either way round; unscaled, v minified and magnified, scaled, and wider than the texture.
    auto texture = RandomTexture(41);
    mRender->SetTexture(0, texture);
    UseBlend(kBlends[1]);
    UseSampling(TextureFilter::Linear, TextureAddress::Wrap);
    const Quad shapes[] = {
        {7.3f, 5.6f, 23.3f, 21.6f, 0, 0, 1, 1},          {9.7f, 4.1f, 25.7f, 20.1f, 0, 0, 1, 3},
        {9.7f, 4.1f, 25.7f, 44.1f, 0, 0.25f, 1, 0.5f},  {5.1f, 6.9f, 41.8f, 19.4f, 0.1f, 0.2f, 0.8f, 0.9f},
        {-3.6f, 2.2f, 60.4f, 30.2f, 0.5f, 0, 4.5f, 1},
    };
    // Corners TL, TR, BL, BR; the diagonals TL-BR and TR-BL.
    const int diagonals[2][2] = {{0, 3}, {1, 2}}, others[2][2] = {{1, 2}, {0, 3}};
    for (const Quad& shape : shapes) {
        const std::vector<TransformedVertex> c = Corners(shape);
        for (int d = 0; d < 2; ++d)
            for (int endFirst = 0; endFirst < 2; ++endFirst)
                for (int otherFirst = 0; otherFirst < 2; ++otherFirst) {
                    const std::vector<TransformedVertex> listed = {
                        c[others[d][otherFirst]], c[diagonals[d][endFirst]], c[diagonals[d][1 - endFirst]],
                        c[others[d][1 - otherFirst]]};
                    std::vector<uint32_t> on, off;
                    const uint64_t before = mRender->AlignedQuadCount();
                    BothWays(
                        &RenderDevice::SetAlignedQuadsEnabled,
                        [&] {
                            ASSERT_EQ(mRender->DrawIndexedPrimitive(PrimitiveType::TriangleList,
                                                                    VertexFormat::Transformed, listed.data(), 4,
                                                                    kQuadIndices, 6),
                                      DisplayResult::Ok);
                        },
                        &on, &off);
                    const std::string what = "shape at " + std::to_string(shape.x0) + " diagonal " +
                                             std::to_string(d) + " order " + std::to_string(endFirst) +
                                             std::to_string(otherFirst);
                    EXPECT_EQ(on, off) << what << ": " << FirstDifference(on, off);
                    EXPECT_GT(mRender->AlignedQuadCount(), before) << what;
                }
    }
}

TEST_F(FastPathTest, UnitStepQuadsOnRoundingEdgesGiveTheirTrianglesPixels) {
    // One texel a pixel across: the rows' v and the right half's u are shown to step evenly from
    // the rectangle's ends when every position lies well inside its 1/256 texel step; near the
    // step's rounding edge each row is worked out. Positions at chosen distances from that edge
    // (in 1/65536 texel: 0 is a step's middle, 128 its edge), in u, in v and in both, with v one,
    // two and half a texel a row and a ratio that does not step evenly; then ranges that are no
    // exact number of texels (the halves' planes differ in their last bits) at random positions.
    std::mt19937 random(2718);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto texture = RandomTexture(57);
    mRender->SetTexture(0, texture);
    const float kStep = 1.0f / (16 * 65536);  // 1/65536 texel of the 16-texel texture
    const int offsets[] = {0, 64, 119, 120, 121, 127, 128, 129, 200, 255, -119, -121, -128, -129};
    const float rowsPerTexel[] = {1, 0.5f, 2, 0.37f};
    for (const Blend& blend : {kBlends[0], kBlends[1]})
        for (TextureAddress address : {TextureAddress::Wrap, TextureAddress::Clamp}) {
            UseBlend(blend);
            UseSampling(TextureFilter::Linear, address);
            // A step's middle is shown from the ends, its edge is not.
            for (int offset : {0, 128}) {
                const uint64_t before = EvenUnitStepQuads();
                EXPECT_TRUE(QuadBothWays({10.25f, 5.5f, 26.25f, 21.5f, offset * kStep, offset * kStep, 1 + offset * kStep,
                                          1 + offset * kStep},
                                         "offset " + std::to_string(offset)));
                EXPECT_EQ(EvenUnitStepQuads() - before, offset == 0 ? 1u : 0u) << "offset " << offset;
            }
            std::vector<Quad> quads;
            int i = 0;
            for (int offset : offsets)
                for (int axes = 1; axes <= 3; ++axes) {
                    const float rows = 16 * rowsPerTexel[i % 4];
                    Quad q{static_cast<float>(i % 5) * 11 + 0.25f + static_cast<float>(i % 7) / 256,
                           static_cast<float>(i % 4) * 9 - 3.5f + static_cast<float>(i % 3) / 256, 0, 0,
                           (axes & 1) ? offset * kStep : 0, (axes & 2) ? offset * kStep : 0, 0, 0};
                    q.x1 = q.x0 + 16;
                    q.y1 = q.y0 + rows;
                    q.u1 = q.u0 + 1;
                    q.v1 = q.v0 + 1;
                    q.diffuse = i++ % 2 ? 0xFFFFFFFFu : 0xC0FF8040u;
                    quads.push_back(q);
                }
            for (int k = 0; k < 60; ++k) {
                Quad q{-8 + 70 * unit(random), -8 + 50 * unit(random), 0, 0, unit(random) - 0.5f, unit(random) - 0.5f,
                       0, 0};
                q.x1 = q.x0 + 16;
                q.y1 = q.y0 + 16 * rowsPerTexel[k % 4];
                q.u1 = q.u0 + 1;  // rounded to float: a range a little off one whole texture
                q.v1 = q.v0 + (k % 3 == 0 ? 1.0f : 0.5f + unit(random));
                quads.push_back(q);
            }
            for (bool otherDiagonal : {false, true})
                EXPECT_TRUE(QuadsBothWays(quads,
                                          std::string(blend.name) + " address " +
                                              std::to_string(static_cast<int>(address)) + " other diagonal " +
                                              std::to_string(otherDiagonal),
                                          otherDiagonal));
        }
}

TEST_F(FastPathTest, ListedColoursDecideAsTheirChannels) {
    // Listed screen-space corners are compared as packed words: the specular's alpha, which
    // nothing reads, may differ and the quad is still one; any channel that is read may not.
    auto texture = RandomTexture(61);
    mRender->SetTexture(0, texture);
    UseBlend(kBlends[0]);
    UseSampling(TextureFilter::Linear, TextureAddress::Clamp);
    State(RenderState::SpecularEnable, 0u);
    struct Case {
        const char* name;
        uint32_t diffuse, specular;  // of the last corner; the others 0xC0806040 and 0x00000000
        bool aligned, blit;
    };
    const Case cases[] = {
        {"same colours", 0xC0806040u, 0x00000000u, true, true},
        {"specular alpha apart", 0xC0806040u, 0x7F000000u, true, true},
        {"specular blue apart", 0xC0806040u, 0x00000001u, false, true},  // specular off: no blit cares
        {"diffuse alpha apart", 0xC1806040u, 0x00000000u, false, false},
        {"diffuse blue apart", 0xC0806041u, 0x00000000u, false, false},
    };
    for (const Case& c : cases) {
        for (bool whole : {false, true}) {
            // At fractional positions the aligned-quad path, on pixel edges the blit path.
            const float x0 = whole ? 4.5f : 4.3f, y0 = whole ? 3.5f : 3.6f;
            std::vector<TransformedVertex> quad = Corners(Quad{x0, y0, x0 + 16, y0 + 16, 0, 0, 1, 1, 0xC0806040u});
            quad[3].diffuse = c.diffuse;
            quad[3].specular = c.specular;
            std::vector<uint32_t> on, off;
            const uint64_t aligned = mRender->AlignedQuadCount(), blits = mRender->FastQuadCount();
            BothWays(
                &RenderDevice::SetAlignedQuadsEnabled,
                [&] {
                    ASSERT_EQ(mRender->DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Transformed,
                                                            quad.data(), 4, kQuadIndices, 6),
                              DisplayResult::Ok);
                },
                &on, &off);
            EXPECT_EQ(on, off) << c.name << ": " << FirstDifference(on, off);
            if (whole)
                EXPECT_EQ(mRender->FastQuadCount() > blits, c.blit) << c.name;
            else
                EXPECT_EQ(mRender->AlignedQuadCount() > aligned, c.aligned) << c.name;
        }
    }
}

TEST_F(FastPathTest, SameSpriteOnTexturesOfOtherSizesBlitsOnlyWhereTexelsFit) {
    // One fan of 16x16 pixels on whole pixel edges, drawn again and again with the texture
    // changed under it: the answer kept from the last quad must not outlive its texture's size.
    const std::shared_ptr<Surface> sixteen = RandomTexture(71);
    const std::shared_ptr<Surface> eight = Make(SurfaceKind::Texture, 8, 8, PixelFormat::A8R8G8B8);
    const std::shared_ptr<Surface> wide = Make(SurfaceKind::Texture, 32, 16, PixelFormat::A8R8G8B8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (x < 8 && y < 8)
                eight->WriteArgb(x, y, 0x80000000u | static_cast<uint32_t>(x * 31 + y * 17) * 0x10101u);
            wide->WriteArgb(x, y, 0xC0000000u | static_cast<uint32_t>(x * 7 + y * 13) * 0x10203u);
        }
    UseBlend(kBlends[0]);
    UseSampling(TextureFilter::Linear, TextureAddress::Clamp);
    const std::vector<TransformedVertex> quad = Corners(Quad{4.5f, 3.5f, 20.5f, 19.5f, 0, 0, 1, 1});
    const std::vector<TransformedVertex> fan = {quad[0], quad[1], quad[3], quad[2]};
    struct Step {
        const std::shared_ptr<Surface>* texture;
        bool blit;  // 16 texels a row and column under 16 pixels
    };
    const Step steps[] = {{&sixteen, true}, {&eight, false}, {&sixteen, true}, {&wide, false}, {&sixteen, true}};
    for (const Step& step : steps) {
        mRender->SetTexture(0, *step.texture);
        std::vector<uint32_t> fast, general;
        const uint64_t blits = mRender->FastQuadCount();
        // A blit against the general path (which reads the same texels); any other quad against
        // its own triangles (the general path's filter rounds apart from the fast ones').
        BothWays(
            step.blit ? &RenderDevice::SetFastPathsEnabled : &RenderDevice::SetAlignedQuadsEnabled,
            [&] {
                ASSERT_EQ(mRender->DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Transformed, fan.data(), 4),
                          DisplayResult::Ok);
            },
            &fast, &general);
        const int width = (*step.texture)->Width();
        EXPECT_EQ(fast, general) << "texture " << width << ": " << FirstDifference(fast, general);
        EXPECT_EQ(mRender->FastQuadCount() > blits, step.blit) << "texture " << width;
    }
}

TEST_F(FastPathTest, OneColourRunsMatchTheLinePath) {
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Blend& blend : kBlends)
        for (bool flat : {false, true}) {
            UseBlend(blend);
            State(RenderState::ShadeMode, flat ? ShadeMode::Flat : ShadeMode::Gouraud);
            // Text-like runs (whole and quarter-pixel ends, one to forty pixels), runs drawn right to
            // left, runs off every edge, empty ones, and lines the run path must leave alone:
            // slanted, shaded from one colour to another, not numbers.
            std::vector<TransformedVertex> v;
            for (int i = 0; i < 300; ++i) {
                const float x = -10 + 80 * unit(random), y = std::floor(-4 + 56 * unit(random)) + (i % 5) * 0.25f;
                const float length = i % 7 == 0 ? 0.0f : (i % 3 ? 1 + std::floor(6 * unit(random)) : 40 * unit(random));
                const uint32_t colour = static_cast<uint32_t>(random());
                const bool backwards = i % 11 == 0;
                v.push_back(TV(backwards ? x + length : x, y, colour));
                v.push_back(TV(backwards ? x : x + length, i % 13 == 0 ? y + 3 : y,
                               i % 17 == 0 ? colour ^ 0x00FF00FFu : colour));
            }
            v.push_back(TV(NAN, 4, 0xFFFFFFFF));
            v.push_back(TV(8, 4, 0xFFFFFFFF));
            v.push_back(TV(2, INFINITY, 0xFFFFFFFF));
            v.push_back(TV(8, INFINITY, 0xFFFFFFFF));
            std::vector<uint32_t> on, off;
            BothWays(
                &RenderDevice::SetColourRunsEnabled,
                [&] {
                    ASSERT_EQ(mRender->DrawPrimitive(PrimitiveType::LineList, VertexFormat::Transformed, v.data(),
                                                     static_cast<uint32_t>(v.size())),
                              DisplayResult::Ok);
                },
                &on, &off);
            EXPECT_EQ(on, off) << blend.name << " flat " << flat << ": " << FirstDifference(on, off);
        }
    State(RenderState::ShadeMode, ShadeMode::Gouraud);
}

TEST_F(FastPathTest, TextRunsInFewColoursMatchTheLinePath) {
    // Text: three colours at sixteen coverage levels each, more colours than the run path keeps
    // shaded at once, so entries are reused and replaced; mostly one- and two-pixel runs, and
    // runs either side of the length the kernels take over at; several draw calls in a row. The
    // alpha test's reference equals one coverage level, and some runs carry a specular colour.
    std::vector<uint32_t> palette;
    for (uint32_t rgb : {0xFFFFCCu, 0x2080F0u, 0xFF8000u})
        for (uint32_t k = 0; k < 16; ++k)
            palette.push_back(((16 * (k + 1) * 255) / 256) << 24 | rgb);
    std::mt19937 random(31);
    std::vector<TransformedVertex> v;
    for (int i = 0; i < 600; ++i) {
        const int lengths[] = {1, 1, 1, 1, 2, 2, 3, 15, 16, 17, 40};
        const float x = static_cast<float>(static_cast<int>(random() % 70) - 4) + 0.25f;
        const float y = static_cast<float>(static_cast<int>(random() % 52) - 2) + 0.25f;
        const uint32_t colour = palette[random() % palette.size()];
        v.push_back(TV(x, y, colour));
        v.push_back(TV(x + static_cast<float>(lengths[random() % 11]), y, colour));
        if (i % 9 == 0)
            v[v.size() - 2].specular = 0xFF000000u | (static_cast<uint32_t>(random()) & 0xFFFFFFu);
    }
    // Short runs ending at the right edge of the last row, where the target's memory ends.
    for (int length = 1; length <= 4; ++length) {
        const float x = static_cast<float>(kWidth - length) + 0.25f, y = static_cast<float>(kHeight - 1) + 0.25f;
        v.push_back(TV(x, y, palette[static_cast<size_t>(15 + length)]));
        v.push_back(TV(x + static_cast<float>(length), y, palette[static_cast<size_t>(15 + length)]));
    }
    for (PixelFormat format : {PixelFormat::X8R8G8B8, PixelFormat::R5G6B5}) {
        mRender.reset();
        MakeRenderDevice(kWidth, kHeight, format);
        for (const Blend& blend : kBlends)
            for (uint32_t alphaRef : {1u, 0x5Fu})
                for (uint32_t specular : {0u, 1u}) {
                    UseBlend(blend);
                    State(RenderState::AlphaRef, alphaRef);
                    State(RenderState::SpecularEnable, specular);
                    std::vector<uint32_t> on, off;
                    BothWays(
                        &RenderDevice::SetColourRunsEnabled,
                        [&] {
                            for (size_t first = 0; first < v.size(); first += 256)
                                ASSERT_EQ(mRender->DrawPrimitive(
                                              PrimitiveType::LineList, VertexFormat::Transformed, v.data() + first,
                                              static_cast<uint32_t>(std::min<size_t>(256, v.size() - first))),
                                          DisplayResult::Ok);
                        },
                        &on, &off);
                    EXPECT_EQ(on, off) << "format " << static_cast<int>(format) << " " << blend.name << " alpha ref "
                                       << alphaRef << " specular " << specular << ": " << FirstDifference(on, off);
                }
    }
}

}  // namespace
}  // namespace tw::platform::testing
