// The particle renderer: quads, alpha, capacity, pictures and animations.
#include "engine/core/path_map.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/particle_renderer.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/anim_fixtures.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>

namespace {

// A picture of one colour; opaque RGB.
std::vector<uint8_t> SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    PngFixture f;
    f.width = width;
    f.height = height;
    for (int i = 0; i < width * height; ++i) {
        f.samples.push_back(r);
        f.samples.push_back(g);
        f.samples.push_back(b);
    }
    return MakePng(f);
}

struct Particle {
    // The floats in the order the renderer reads them: position, up vector, scale, colour with
    // alpha, frame. The default up (0, -1) is upright, as y grows downwards.
    float f[kParticleRendererStride];
    Particle(float x, float y, float upX = 0, float upY = -1, float scale = 1, float alpha = 1, float frame = 0)
        : f{x, y, upX, upY, scale, 1, 1, 1, alpha, frame} {}
};

}  // namespace

class ParticleRendererTest : public GraphicsTest {
protected:
    // A failed ASSERT here also keeps the test body from running, so no test draws without a
    // display.
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
    }
    // Draws the particles on a black frame with point sampling.
    void DrawFrame(T2dParticleRenderer& renderer, std::list<Particle>& particles, const TVec3& origin,
                   float alphaFactor = 1, int capacity = -1) {
        // The renderer gets pointers to the particles' own floats; they stay valid because the
        // list outlives the draw.
        std::list<float*> active;
        for (Particle& p : particles)
            active.push_back(p.f);
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        ASSERT_TRUE(Facade().Begin2d());
        Facade().SetFilter(0);
        // A negative capacity stands for the number of particles; 0 is passed on as it is, to test
        // a renderer without room.
        renderer.Draw(origin, alphaFactor, active, capacity < 0 ? int(particles.size()) : capacity);
        Facade().End2d();
        Facade().EndDraw(true);
    }
    // The lit pixels' bounding box "left top right bottom" (right and bottom exclusive) and count.
    std::string LitBox(int* count) {
        // The box starts inside out, so the first lit pixel sets all four sides; with none lit the
        // text is "800 600 0 0" and only the count is useful.
        int left = 800, top = 600, right = 0, bottom = 0;
        *count = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                if (Pixel(x, y) == 0xFF000000u)
                    continue;
                ++*count;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
               std::to_string(bottom);
    }
};

TEST_F(ParticleRendererTest, QuadsAreCentredScaledAndTurnedByTheUpVector) {
    WriteAsset("white.png", SolidPng(16, 16, 255, 255, 255));
    WriteAsset("wide.png", SolidPng(16, 8, 255, 255, 255));
    T2dParticleRenderer renderer;
    renderer.SetTexture(TTexture::Get("white.png"));
    // The centre is (100, 100) plus the origin (10, 20), and a scale of 2 makes 16 pixels 32, that
    // is 16 to each side of (110, 120).
    std::list<Particle> particles = {Particle(100, 100, 0, -1, 2)};
    DrawFrame(renderer, particles, TVec3(10, 20, 0));
    // Covers x 93.5 to 125.5 and y 103.5 to 135.5: pixel centres 94..125 and 104..135.
    int count = 0;
    EXPECT_EQ(LitBox(&count), "94 104 126 136");
    EXPECT_EQ(count, 32 * 32);
    EXPECT_EQ(Pixel(100, 110), 0xFFFFFFFFu);

    // Up (1, 0): the 16 x 8 picture stands 16 pixels tall and 8 wide.
    renderer.SetTexture(TTexture::Get("wide.png"));
    EXPECT_EQ(renderer.GetImageSize().x, 16);
    EXPECT_EQ(renderer.GetImageSize().y, 8);
    particles = {Particle(200, 200, 1, 0)};
    DrawFrame(renderer, particles, TVec3(0, 0, 0));
    // Turned about (200, 200), the height of 8 now lies along x, 196 to 204, and the width of 16
    // along y, 192 to 208.
    EXPECT_EQ(LitBox(&count), "196 192 204 208");
    EXPECT_EQ(count, 8 * 16);
}

TEST_F(ParticleRendererTest, AlphaFactorScalesTheVertexAlpha) {
    WriteAsset("white.png", SolidPng(16, 16, 255, 255, 255));
    T2dParticleRenderer renderer;
    renderer.SetTexture(TTexture::Get("white.png"));
    std::list<Particle> particles = {Particle(50, 50)};
    DrawFrame(renderer, particles, TVec3(0, 0, 0), 0.5f);
    // Alpha byte 255 x 0.5 truncates to 127: white over black at 127/255.
    EXPECT_EQ(Pixel(50, 50) & 0xFFu, 127u);
}

TEST_F(ParticleRendererTest, NothingIsDrawnWithoutCapacityAndTheBlendModeIsNormalAfterwards) {
    WriteAsset("white.png", SolidPng(16, 16, 255, 255, 255));
    T2dParticleRenderer renderer;
    renderer.SetTexture(TTexture::Get("white.png"));
    const float additive = 2;
    renderer.SetOption("blendmode", &additive);
    // A name the renderer does not know must leave the blend mode as it was.
    renderer.SetOption("other", &additive);
    EXPECT_EQ(renderer.GetBlendMode(), kBlendAdditive);
    std::list<Particle> particles = {Particle(50, 50)};
    DrawFrame(renderer, particles, TVec3(0, 0, 0), 1, 0);
    int count = 0;
    LitBox(&count);
    EXPECT_EQ(count, 0);
    DrawFrame(renderer, particles, TVec3(0, 0, 0));
    LitBox(&count);
    EXPECT_EQ(count, 16 * 16);
    // The device is back at normal blending after the draw, while the particle renderer keeps its
    // own mode for the next one.
    EXPECT_EQ(Renderer().GetBlendMode(), kBlendNormal);
    EXPECT_EQ(renderer.GetBlendMode(), kBlendAdditive);
}

TEST_F(ParticleRendererTest, APictureThatIsNoPowerOfTwoFillsTheWholeQuad) {
    WriteAsset("odd.png", SolidPng(12, 12, 255, 0, 0));
    T2dParticleRenderer renderer;
    renderer.SetTexture(TTexture::Get("odd.png"));
    std::list<Particle> particles = {Particle(100, 100)};
    DrawFrame(renderer, particles, TVec3(0, 0, 0));
    int red = 0;
    // The window is wider than the quad, and only pure red counts. Were the whole 16 x 16 surface
    // stretched over the 12 pixels, about 9 x 9 = 81 of them would be red.
    for (int y = 80; y < 120; ++y)
        for (int x = 80; x < 120; ++x)
            red += Pixel(x, y) == 0xFFFF0000u;
    EXPECT_EQ(red, 12 * 12);  // the padding of its 16 x 16 surface is never shown
}

TEST_F(ParticleRendererTest, AnAnimationShowsTheParticlesFrame) {
    WriteAsset("anims/sheet.png", MakeSheetPng(16, 4));
    const std::string xml =
        "<sequence name=\"s\"><img name=\"sheet.png\" w=\"16\" h=\"4\"/><framelist>"
        "<frame name=\"a\" x=\"0\" y=\"0\" w=\"4\" h=\"4\"/><frame name=\"b\" x=\"4\" y=\"0\" w=\"4\" h=\"4\"/>"
        "<frame name=\"c\" x=\"8\" y=\"0\" w=\"4\" h=\"4\"/></framelist></sequence>";
    WriteAsset("anims/spark.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
    T2dParticleRenderer renderer;
    renderer.SetTexture(TAnimatedTexture::Get("anims/spark.xml"));
    ASSERT_TRUE(renderer.GetTexture());
    // The size is that of a frame, not of the 16-pixel sheet.
    EXPECT_EQ(renderer.GetImageSize().x, 4);
    // Frame 2.9 is cut to 2 and not rounded to 3: the third frame, which starts at column 8 of the
    // sheet.
    std::list<Particle> particles = {Particle(300, 300, 0, -1, 1, 1, 2.9f)};
    DrawFrame(renderer, particles, TVec3(0, 0, 0));
    // 4 x 4 pixels from 298 to 301, texel for texel from column 8 on.
    EXPECT_EQ(Pixel(298, 298), SheetColour(8, 0));
    EXPECT_EQ(Pixel(301, 301), SheetColour(11, 3));
    EXPECT_EQ(Pixel(297, 298), 0xFF000000u);
}
