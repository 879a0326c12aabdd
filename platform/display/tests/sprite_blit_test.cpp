// Sprites repeating the blit before them, drawn from what it decided, against the general path:
// at every kind of position, and after each change that must end what was decided.
#include "platform/display/tests/display_test_support.h"
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tw::platform::testing {
namespace {

constexpr int kWidth = 40, kHeight = 32;

class SpriteBlitTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Start();
    }
    // A fresh target and device in the engine's 2D states: additive, alpha tested, bilinear,
    // the projection that puts model (x, y) on the pixel edge x, y.
    void Start() {
        MakeRenderDevice(kWidth, kHeight);
        State(RenderState::Clipping, 0);
        State(RenderState::AlphaBlendEnable, 1);
        State(RenderState::SourceBlend, BlendFactor::SrcAlpha);
        State(RenderState::DestBlend, BlendFactor::One);
        State(RenderState::AlphaTestEnable, 1);
        State(RenderState::AlphaRef, 1);
        State(RenderState::AlphaFunc, CompareFunc::GreaterEqual);
        Stage(TextureStageState::AlphaOp, TextureOp::Modulate);
        mRender->SetTextureStageState(0, TextureStageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Texture));
        mRender->SetTextureStageState(0, TextureStageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Diffuse));
        Stage(TextureStageState::MagFilter, TextureFilter::Linear);
        Stage(TextureStageState::MinFilter, TextureFilter::Linear);
        Stage(TextureStageState::AddressU, TextureAddress::Clamp);
        Stage(TextureStageState::AddressV, TextureAddress::Clamp);
        mRender->SetTransform(TransformKind::Projection, Projection(0));
        mTexture = RandomTexture(5);
        mRender->SetTexture(0, mTexture);
    }
    // The 2D projection with its -0.5 pixel offset, moved right by `shift` pixels.
    static Matrix4 Projection(float shift) {
        const float l = 0.5f - shift, r = kWidth + 0.5f - shift, t = 0.5f, b = kHeight + 0.5f;
        Matrix4 p;
        p.m[0][0] = 2 / (r - l);
        p.m[1][1] = 2 / (t - b);
        p.m[3][0] = (l + r) / (l - r);
        p.m[3][1] = (t + b) / (b - t);
        return p;
    }
    // 8 x 8 texels of every channel, alpha 0 in a few.
    std::shared_ptr<Surface> RandomTexture(uint32_t seed) {
        std::mt19937 random(seed);
        auto t = Make(SurfaceKind::Texture, 8, 8, PixelFormat::A8R8G8B8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                t->WriteArgb(x, y, (x + y) % 5 == 0 ? random() & 0x00FFFFFFu : random());
        return t;
    }
    void Background() {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                mTarget->WriteArgb(x, y, 0xFF000000u | (x * 6) << 16 | (y * 7) << 8 | ((x * y) & 0xFF));
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out.push_back(mTarget->ReadArgb(x, y));
        return out;
    }

    struct Sprite {
        float left, top;  // the pixel edges of its top-left corner
        float size = 8;
        uint32_t diffuse = 0xFFFFFFFFu;
        VertexFormat format = VertexFormat::Lit;
        PrimitiveType type = PrimitiveType::TriangleFan;
    };
    // The whole texture over size x size pixels, corners listed clockwise from the top left
    // (a fan) or top left, top right, bottom left, bottom right (a strip).
    void Draw(const Sprite& s) {
        const bool lit = s.format == VertexFormat::Lit;
        const float o = lit ? 0.0f : -0.5f;  // screen-space corners sit half a pixel up and left
        const float x0 = s.left + o, y0 = s.top + o, x1 = x0 + s.size, y1 = y0 + s.size;
        const bool fan = s.type == PrimitiveType::TriangleFan;
        const float corner[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
        const int order[4] = {0, 1, fan ? 2 : 3, fan ? 3 : 2};
        TransformedVertex v[4];
        for (int k = 0; k < 4; ++k) {
            const float* c = corner[order[k]];
            v[k] = TransformedVertex{c[0], c[1], lit ? 0.1f : 0.5f, lit ? 0.5f : 1.0f, s.diffuse, 0xFF000000u, c[2],
                                     c[3]};
        }
        // Both layouts keep the same words in the same places.
        ASSERT_EQ(mRender->DrawPrimitive(s.type, s.format, v, 4), DisplayResult::Ok);
    }
    std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i]) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel %zu,%zu: %08X against %08X", i % kWidth, i / kWidth, a[i],
                              b[i]);
                return text;
            }
        return "";
    }

    std::shared_ptr<Surface> mTexture;
};

TEST_F(SpriteBlitTest, RepeatedSpritesAnywhereGiveTheGeneralPathsPixels) {
    // Runs of one sprite at whole, half and odd positions, over every edge and off the target,
    // in each vertex layout and listing; each run also once tinted and once over.
    std::mt19937 random(77);
    std::vector<Sprite> sprites;
    int blits = 0;
    for (VertexFormat format : {VertexFormat::Lit, VertexFormat::Transformed})
        for (PrimitiveType type : {PrimitiveType::TriangleFan, PrimitiveType::TriangleStrip})
            for (int i = 0; i < 60; ++i) {
                Sprite s{static_cast<float>(static_cast<int>(random() % 60) - 14),
                         static_cast<float>(static_cast<int>(random() % 52) - 14)};
                s.format = format;
                s.type = type;
                const bool whole = i % 6 != 5;
                if (!whole)
                    s.left += i % 12 == 5 ? 0.5f : 0.3f;
                if (i == 20)
                    s.diffuse = 0xC0FF8040u;
                blits += whole;
                sprites.push_back(s);
            }
    std::vector<uint32_t> pictures[2];
    for (bool fast : {true, false}) {
        mRender->SetFastPathsEnabled(fast);
        Background();
        const uint64_t fastBefore = mRender->FastQuadCount(), repeatedBefore = mRender->RepeatedBlitCount();
        for (size_t i = 0; i < sprites.size(); ++i) {
            // The second half of each run blended over.
            const bool over = i % 60 >= 30;
            State(RenderState::DestBlend, over ? BlendFactor::InvSrcAlpha : BlendFactor::One);
            Draw(sprites[i]);
        }
        pictures[fast] = Pixels();
        if (fast) {
            EXPECT_EQ(mRender->FastQuadCount() - fastBefore, static_cast<uint64_t>(blits));
            EXPECT_GT(mRender->RepeatedBlitCount() - repeatedBefore, static_cast<uint64_t>(blits / 2));
        }
    }
    EXPECT_EQ(pictures[1], pictures[0]) << FirstDifference(pictures[1], pictures[0]);
}

TEST_F(SpriteBlitTest, WhatTheBlitDecidedEndsWithWhatDecidedIt) {
    // The same sprite drawn twice with a change between: the second must show the change, as it
    // is drawn when the first was no blit (drawn with the short cuts off; its pixels are the
    // same). "nothing" shows the second one is drawn from the first's decisions.
    struct Case {
        const char* change;
        std::function<void(Sprite*)> apply;
        bool repeats;
    };
    const Case cases[] = {
        {"nothing", [](Sprite*) {}, true},
        {"a texel written", [this](Sprite*) { mTexture->WriteArgb(3, 3, 0xFF00FF00u); }, false},
        {"texels written through a lock",
         [this](Sprite*) {
             LockedArea area;
             ASSERT_EQ(mTexture->Lock(nullptr, &area), DisplayResult::Ok);
             for (int x = 0; x < 8; ++x)
                 StorePixel(area.bits + area.pitch * 2 + 4 * x, 4, 0xFF0000FFu);
             ASSERT_EQ(mTexture->Unlock(), DisplayResult::Ok);
         },
         false},
        {"another texture of the size",
         [this](Sprite*) { mRender->SetTexture(0, RandomTexture(6)); }, false},
        {"the blend", [this](Sprite*) { State(RenderState::DestBlend, BlendFactor::InvSrcAlpha); },
         false},
        {"the alpha reference", [this](Sprite*) { State(RenderState::AlphaRef, 200); }, false},
        {"the viewport",
         [this](Sprite*) {
             ASSERT_EQ(mRender->SetViewport(Viewport{0, 0, 24, 14, 0, 1}), DisplayResult::Ok);
         },
         false},
        {"the projection",
         [this](Sprite*) { mRender->SetTransform(TransformKind::Projection, Projection(3)); }, false},
        {"a depth buffer attached",
         [this](Sprite*) {
             ASSERT_EQ(mTarget->AttachDepthBuffer(mDepth), DisplayResult::Ok);
             ASSERT_EQ(mRender->Clear(kClearDepth, 0, 0.0f), DisplayResult::Ok);  // nearer than the sprite
         },
         false},
        {"the colour", [](Sprite* s) { s->diffuse = 0x80FFFF00u; }, false},
        {"listed as a strip", [](Sprite* s) { s->type = PrimitiveType::TriangleStrip; }, false},
        {"a size the texels do not fit", [](Sprite* s) { s->size = 10; }, false},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pictures[2];
        for (bool fast : {true, false}) {
            Start();
            // Depth tested from the start, with no depth buffer until a case attaches one.
            ASSERT_EQ(mTarget->DetachDepthBuffer(), DisplayResult::Ok);
            State(RenderState::ZEnable, 1);
            mRender->SetFastPathsEnabled(fast);
            Background();
            Sprite s{3, 4};
            Draw(s);
            mRender->SetFastPathsEnabled(true);
            const uint64_t repeated = mRender->RepeatedBlitCount();
            c.apply(&s);
            s.left = 17;
            s.top = 9;
            Draw(s);
            pictures[fast] = Pixels();
            if (fast) {
                EXPECT_EQ(mRender->RepeatedBlitCount() > repeated, c.repeats) << c.change;
            }
        }
        EXPECT_EQ(pictures[1], pictures[0]) << c.change << ": " << FirstDifference(pictures[1], pictures[0]);
    }
}

}  // namespace
}  // namespace tw::platform::testing
