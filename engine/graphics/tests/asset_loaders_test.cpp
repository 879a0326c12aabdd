/*
 * Opens a windowed display, registers the graphics loaders and checks that an asset map turns the
 * names added to it into textures of the right size.
 */
#include "engine/core/asset_map.h"
#include "engine/core/path_map.h"
#include "engine/graphics/cursor_link.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"

#include <gtest/gtest.h>

class GraphicsAssetLoaderTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
        RegisterGraphicsAssetLoaders();
    }
    // The registration is not tied to this fixture object, so a null loader is set for these
    // extensions to keep them out of later tests; the base class then takes down the rest.
    void TearDown() override {
        for (const char* extension : {"png", "jpg", "xml", "anm", "mesh"})
            RegisterAssetLoader(extension, nullptr);
        GraphicsTest::TearDown();
    }
};

TEST_F(GraphicsAssetLoaderTest, AnAssetMapLoadsPictures) {
    PngFixture png;
    png.width = 3;
    png.height = 2;
    // Three samples for each of the 3 x 2 pixels, 18 in all.
    png.samples.assign(3 * 2 * 3, 200);
    WriteAsset("images/plain.png", MakePng(png));
    WriteAsset("images/photo.jpg", MakeJpeg(4, 4, std::vector<uint8_t>(4 * 4 * 3, 90)));

    TAssetMap map;
    map.AddAsset("images/plain.png");
    map.AddAsset("images/photo");  // the extension is found
    const std::shared_ptr<TTexture> plain = map.GetTexture("images/plain.png");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetWidth(), 3);
    EXPECT_EQ(plain->GetHeight(), 2);
    ASSERT_TRUE(map.GetTexture("images/photo"));
    EXPECT_EQ(map.GetTexture("images/photo")->GetWidth(), 4);
    EXPECT_EQ(plain, TTexture::Get("images/plain.png"));  // shared with direct loads
}
