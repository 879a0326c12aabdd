// The sparkles effect: emission while active, particle lifetimes and the golden picture.
#include "engine/core/path_map.h"
#include "engine/graphics/image_file_decode.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/script/script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Runs a particle script in steps of 20 ms and turns its emission on and off by setting the
// script's kActive. One test counts live particles before, during and after emission; the other
// seeds the random numbers, draws over black and compares the screen with a stored PNG. Setup
// opens the display and writes the script and its picture as assets before either test loads the
// system.
constexpr int kSide = 128;        // the golden picture's size
const TVec3 kOrigin(64, 100, 0);  // where the effect is drawn inside it
const std::string kGolden = std::string(TW_TEST_DATA_DIR) + "/sparkles.png";

}  // namespace

// The game's sparkles effect, run from its shipped script and picture.
class SparklesTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
        for (const char* file : {"ptcl_sparkles.lua", "shiny.png"})
            WriteAsset(std::string("particles/") + file,
                       ReadBytes(std::string(TW_SOURCE_DIR) + "/assets/particles/" + file));
    }
    void Run(TLuaParticleSystem& system, int ticks) {
        for (int i = 0; i < ticks; i++)
            system.Update(20);
    }
};

TEST_F(SparklesTest, EmitsOnlyWhileActiveAndEveryParticleEndsInTime) {
    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load("particles/ptcl_sparkles.lua"));
    // kActive has not been touched yet, so this also checks that the script starts out idle.
    Run(system, 20);
    EXPECT_EQ(system.GetLiveCount(), 0);
    system.GetScript()->DoLuaString("kActive = 1;");
    Run(system, 50);
    EXPECT_GT(system.GetLiveCount(), 30);
    // Emission has stopped, so the count reaches 0 only if the longest-lived particle ends within
    // 55 * 20 = 1100 ms.
    system.GetScript()->DoLuaString("kActive = 0;");
    Run(system, 55);  // 1.1 s
    EXPECT_EQ(system.GetLiveCount(), 0);
    EXPECT_EQ(CountLogged("Lua error"), 0);
}

TEST_F(SparklesTest, SeededEffectMatchesTheGoldenPicture) {
    TLuaParticleSystem system;
    // Seeded before the load, so that random numbers drawn while loading would repeat as well.
    TLuaParticleSystem::SeedRandom(2026);
    ASSERT_TRUE(system.Load("particles/ptcl_sparkles.lua"));
    system.GetScript()->DoLuaString("kActive = 1;");
    Run(system, 40);

    ASSERT_TRUE(DrawOverBlack([&] { system.Draw(kOrigin); }));

    // After rewriting the picture the test carries on, reading the new file back and comparing it
    // with the same screen.
    if (std::getenv("TW_UPDATE_GOLDEN") != nullptr) {
        PngFixture png;
        png.width = png.height = kSide;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int shift : {16, 8, 0})
                    png.samples.push_back(uint8_t(Pixel(x, y) >> shift));
        ASSERT_TRUE(WriteBytes(kGolden, MakePng(png)));
    }
    uint8_t* golden = nullptr;
    unsigned width = 0, height = 0, side = 0;
    bool alpha = false;
    ASSERT_TRUE(DecodePng(("::" + kGolden).c_str(), &golden, &width, &height, &side, &alpha)) << kGolden;
    ASSERT_EQ(width, unsigned(kSide));
    int lit = 0, differing = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Rows are side pixels apart, not width: with a side of 128, pixel (3, 2) starts at
            // byte (2 * 128 + 3) * 4 = 1036.
            const uint8_t* expected = golden + (size_t(y) * side + size_t(x)) * 4;  // blue, green, red, alpha
            const uint32_t pixel = Pixel(x, y);
            lit += (pixel & 0xFFFFFFu) != 0;
            // Counts channels, not pixels; a difference of 2 passes and 3 counts.
            for (int c = 0; c < 3; ++c)
                differing += std::abs(int((pixel >> (8 * c)) & 0xFF) - int(expected[c])) > 2;
        }
    FreeDecodedImage(golden);
    // Without this, a black screen would match a black golden picture.
    EXPECT_GT(lit, 500);
    EXPECT_EQ(differing, 0);
    // Nothing is drawn outside the picture around the origin.
    for (int x = kSide; x < 800; x += 7)
        ASSERT_EQ(Pixel(x, 50) & 0xFFFFFFu, 0u) << x;
}
