// One file of each kind the engine keeps as an asset, loaded through an asset map after the one
// start-up registration: each extension reaches the loader of its own class.
#include "engine/ui/asset_loaders.h"
#include "engine/core/asset_map.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/model.h"
#include "engine/graphics/tests/anim_fixtures.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"
#include "engine/script/script_code.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/tests/ogg_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Runs its test with an open display and the engine's loaders registered, and takes the
// registrations back afterwards. The test writes small files built from fixture bytes, adds their
// names to an asset map one at a time and looks each of them up again. The results are judged
// through a TAsset pointer, so the helpers below tell the kinds apart by dynamic casts.
class EngineAssetLoadersTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
        RegisterEngineAssetLoaders();
    }
    void TearDown() override {
        // The extension list ends in a null pointer, which stops the loop. A null loader replaces
        // the registered one, so the registrations don't carry over into other tests of the same
        // program.
        for (const char* const* extension = kEngineAssetExtensions; *extension; ++extension)
            RegisterAssetLoader(*extension, nullptr);
        GraphicsTest::TearDown();
    }
    void WriteText(const std::string& name, const std::string& text) {
        WriteAsset(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

// Three vertices of eight 16-bit values and one triangle (0, 1, 2).
std::vector<uint8_t> TriangleMesh() {
    std::vector<uint8_t> bytes = {'T', 'R', 'I', 'S'};
    const int values[] = {3, 1,                                        // vertices, triangles
                          1500, -250, 0, 0, 0, 1000, 0, 1000,         //
                          32767, -32768, 1, 0, 1000, 0, 1000, 0,      //
                          0, 0, 0, 0, 0, 0, 500, 500,                  //
                          0, 1, 2};
    // Writes the low byte first: 1500 (0x05DC) becomes DC 05 and -250 becomes 06 FF. The 29 values
    // give 58 bytes after the four-letter tag, 62 in all.
    for (int value : values)
        for (int shift : {0, 8})
            bytes.push_back(uint8_t(value >> shift));
    return bytes;
}

template <class T>
std::shared_ptr<T> As(const std::shared_ptr<TAsset>& asset) {
    return std::dynamic_pointer_cast<T>(asset);
}

// A picture, not an animation, of that width.
bool IsPicture(const std::shared_ptr<TAsset>& asset, int width) {
    // The second cast turns away an animation that would also pass as a TTexture. The width is
    // read last, once the first cast is known to have succeeded.
    return As<TTexture>(asset) && !As<TAnimatedTexture>(asset) && As<TTexture>(asset)->GetWidth() == width;
}

bool IsOneFrameAnimation(const std::shared_ptr<TAsset>& asset) {
    return As<TAnimatedTexture>(asset) && As<TAnimatedTexture>(asset)->GetFrameCount() == 1;
}

}  // namespace

TEST_F(EngineAssetLoadersTest, EveryExtensionLoadsItsOwnKindOfAsset) {
    PngFixture png;
    png.width = 3;
    png.height = 2;
    png.samples.assign(3 * 2 * 3, 200);
    WriteAsset("pictures/plain.png", MakePng(png));
    WriteAsset("pictures/photo.jpg", MakeJpeg(4, 4, std::vector<uint8_t>(4 * 4 * 3, 90)));
    // Both walk.xml and run.anm below name this picture, without its folder, so it has to be
    // written before they are loaded.
    WriteAsset("anims/sheet.png", MakeSheetPng(8, 4));
    WriteText("anims/walk.xml",
              "<sequence><img name=\"sheet.png\"/><framelist><frame x=\"0\" y=\"0\" w=\"4\" h=\"4\"/>"
              "</framelist></sequence>");
    AnmBytes anm;
    anm.Header(2, "sheet.png", "", 1).Frame(2, 0, 0, 4, 0, 4, 4, 1.0f, {}, "step");
    WriteAsset("anims/run.anm", anm.bytes);
    WriteAsset("meshes/tri.mesh", TriangleMesh());
    WriteAsset("sounds/beep.ogg", EncodeTone(0.1, 22050, 1, 1));
    WriteText("scripts/m.lua", "x = 1");

    struct Case {
        const char* name;
        std::function<bool(const std::shared_ptr<TAsset>&)> isItsKind;
    };
    const Case cases[] = {
        {"pictures/plain.png", [](auto a) { return IsPicture(a, 3); }},
        {"pictures/photo", [](auto a) { return IsPicture(a, 4); }},  // the extension is found
        {"anims/walk.xml", IsOneFrameAnimation},
        {"anims/run.anm", IsOneFrameAnimation},
        {"meshes/tri.mesh", [](auto a) { return As<TModel>(a) != nullptr; }},
        // Sounds of an asset map are decoded at load, in the group of sounds without one.
        {"sounds/beep.ogg",
         [](auto a) {
             // A failed cast gives null, and the && below then answers false before GetData is
             // reached.
             auto sound = As<TSound>(a);
             return sound && sound->GetData()->mGroup == -1 && sound->GetData()->IsDecoded();
         }},
        {"scripts/m.lua", [](auto a) { return TScriptCode::FromAsset(a) != nullptr; }},
    };
    TAssetMap map;
    for (const Case& c : cases) {
        map.AddAsset(c.name);
        EXPECT_TRUE(c.isItsKind(map.Find(c.name))) << c.name;
    }
    // Compares the pointers, so an equal second copy of the picture would not pass: the map and a
    // direct Get must share one object.
    EXPECT_EQ(map.GetTexture("pictures/plain.png"), TTexture::Get("pictures/plain.png")) << "shared with direct loads";
}
