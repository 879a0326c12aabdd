// The asset map: loading by extension, failures logged, look-ups with and without loading.
#include "engine/core/asset_map.h"

#include "engine/core/log.h"
#include "engine/core/memory_file.h"
#include "engine/core/path_map.h"
#include "engine/core/tests/test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Stand-ins for the graphics and sound classes, which this layer never sees.
class TTexture : public TAsset {
public:
    // Keeps the exact name the loader received, so a test can tell it from the name the map was
    // asked for.
    explicit TTexture(std::string name) : mName(std::move(name)) {}
    static void ClassId() {}
    bool IsKindOf(TAssetClassId id) const override { return id == &TTexture::ClassId || TAsset::IsKindOf(id); }
    std::string mName;
};

class TSound : public TAsset {
public:
    static void ClassId() {}
    bool IsKindOf(TAssetClassId id) const override { return id == &TSound::ClassId || TAsset::IsKindOf(id); }
};

namespace {

// One byte is enough content: the loaders below look only at names, and the files exist just to be
// found.
const char kByte[] = "x";

// Gives each test a fresh folder for the log, a small set of memory files and recording loaders.
// The loaders live in a global registry while the fixture does not, so TearDown has to undo what
// SetUp registers.
class AssetMap : public testing::Test {
protected:
    void SetUp() override {
        mFolder = MakeTestFolder();
        SetLogFolder(mFolder.c_str());
        // Starts from an empty name map, so files registered by other tests cannot satisfy a
        // look-up here.
        ClearAssetNameMap();
        for (const char* name :
             {"images/logo.png", "images/pic.png", "sounds/click.ogg", "shout.PNG", "anims/walk.anm", "readme.txt"})
            RegisterMemoryFile(name, kByte, 1);
        // Captures this and writes to mLoaded, so the loader must not stay registered once the
        // fixture is gone.
        auto texture = [this](const TString& name) -> std::shared_ptr<TAsset> {
            mLoaded.push_back(std::string("texture ") + name.CStr());
            return std::make_shared<TTexture>(name.CStr());
        };
        RegisterAssetLoader("png", texture);
        RegisterAssetLoader("anm", texture);
        RegisterAssetLoader("ogg", [this](const TString& name) -> std::shared_ptr<TAsset> {
            mLoaded.push_back(std::string("sound ") + name.CStr());
            return std::make_shared<TSound>();
        });
        RegisterAssetLoader("xml", [](const TString&) { return std::shared_ptr<TAsset>(); });  // a failing load
    }
    void TearDown() override {
        // Replaces each loader from SetUp with null; the png, anm and ogg ones would otherwise
        // keep a pointer to the destroyed fixture.
        for (const char* extension : {"png", "anm", "ogg", "xml"})
            RegisterAssetLoader(extension, nullptr);
        ClearAssetNameMap();
        SetLogFolder(nullptr);
    }
    // Reads the whole file anew on each call, so later messages are seen. A missing file gives an
    // empty string, which fails a check for a message but passes a check for its absence.
    std::string Log() const {
        std::ifstream in(mFolder + "/logfile.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string mFolder;
    // One entry per loader call, in order, which lets tests check both what was loaded and how
    // often.
    std::vector<std::string> mLoaded;
};

}  // namespace

TEST_F(AssetMap, LoadsByExtensionUnderTheRequestedName) {
    TAssetMap map;
    map.AddAsset("images\\logo");  // backslashes become slashes; ".png" is found
    // The part from "?" on is ignored when the extension is picked but still reaches the loader as
    // part of the name.
    map.AddAsset("images/pic.png?mipmap");
    map.AddAsset("sounds/click");
    map.AddAsset("anims/walk");
    EXPECT_EQ(mLoaded, (std::vector<std::string>{"texture images/logo.png", "texture images/pic.png?mipmap",
                                                 "sound sounds/click.ogg", "texture anims/walk.anm"}));
    // The asset is stored under the name asked for, without extension, while its mName carries the
    // resolved "images/logo.png".
    ASSERT_TRUE(map.GetTexture("images/logo"));
    EXPECT_EQ(map.GetTexture("images\\logo")->mName, "images/logo.png");
    EXPECT_EQ(map.GetTexture("images/pic.png?mipmap")->mName, "images/pic.png?mipmap");
    EXPECT_TRUE(map.GetSound("sounds/click"));
    EXPECT_FALSE(map.GetSound("images/logo"));  // a texture is no sound, and no message
    EXPECT_TRUE(AssetToTexture(map.Find("images/logo")));
    EXPECT_FALSE(AssetToSound(map.Find("images/logo")));
    EXPECT_EQ(Log().find("images/logo"), std::string::npos);
}

TEST_F(AssetMap, FailuresAreLoggedAndStoreNothing) {
    struct Case {
        const char* name;
        const char* message;
    };
    // Three ways to fail: no file under any tried extension, an extension whose case matches no
    // loader, and a file that exists but whose extension "txt" has no loader.
    const Case cases[] = {
        {"missing/thing", "TAssetMap::AddAsset: Failed to find asset missing/thing with any standard extension"},
        {"shout.PNG", "TAssetMap::AddAsset: Error loading shout.PNG"},  // extensions compare exactly
        {"readme.txt?x", "TAssetMap::AddAsset: Error loading readme.txt?x"},
    };
    TAssetMap map;
    for (const Case& c : cases) {
        map.AddAsset(c.name);
        EXPECT_FALSE(map.Find(c.name)) << c.name;
        // The log grows from case to case, but each message ends in or contains its own asset
        // name, so an earlier case cannot satisfy a later one.
        EXPECT_NE(Log().find(c.message), std::string::npos) << c.message;
    }
    // This file is found and has a loader, but the loader returns null; the message then names the
    // resolved "broken.xml", not the requested "broken".
    RegisterMemoryFile("broken.xml", kByte, 1);
    map.AddAsset("broken");
    EXPECT_NE(Log().find("TAssetMap::AddAsset: Error loading broken.xml"), std::string::npos);
}

TEST_F(AssetMap, LookupsWithAndWithoutAutoLoad) {
    TAssetMap map;
    // A new map does not load on look-up: the miss is logged and no loader runs, as the empty
    // mLoaded confirms below.
    EXPECT_FALSE(map.GetTexture("images/logo"));
    EXPECT_NE(Log().find("Texture asset not found: images/logo (auto load set to false)"), std::string::npos);
    EXPECT_FALSE(map.GetSound("sounds/click"));
    EXPECT_NE(Log().find("Sound asset not found: sounds/click"), std::string::npos);
    EXPECT_TRUE(mLoaded.empty());

    map.SetAutoLoad(true);
    EXPECT_TRUE(map.GetTexture("images/logo"));
    EXPECT_TRUE(map.GetTexture("images/logo"));  // loaded once, then found
    EXPECT_EQ(mLoaded.size(), 1u);
    // With auto load on, a name that resolves to no file still gives a null result.
    EXPECT_FALSE(map.GetTexture("missing/thing"));
}

TEST_F(AssetMap, GivenAssetsAndListsAndOwnership) {
    std::weak_ptr<TAsset> watch;
    {
        TAssetMap map;
        auto mine = std::make_shared<TTexture>("made");
        // Watches the asset without owning it, so the test can see when the map lets go.
        watch = mine;
        // A ready-made asset is stored without any loader, and its key has its backslashes turned
        // to slashes too.
        map.AddAsset("made\\here", mine);
        mine.reset();
        EXPECT_EQ(map.GetTexture("made/here")->mName, "made");

        // The list is passed without a length, so the null entry is what ends it.
        const char* names[] = {"images/pic", "sounds/click", nullptr};
        map.AddAssets(names);
        EXPECT_TRUE(map.GetTexture("images/pic"));
        EXPECT_TRUE(map.GetSound("sounds/click"));
        EXPECT_FALSE(watch.expired());  // the map keeps its assets alive
    }
    EXPECT_TRUE(watch.expired());  // and lets them go with itself
}
