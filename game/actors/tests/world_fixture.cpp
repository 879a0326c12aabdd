// The headless shop world of the actor tests.
#include "game/actors/tests/world_fixture.h"
#include "engine/core/path_map.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"

#include <filesystem>

// Gives each test a bare ShopWorld with four asset files copied under mRoot, plus helpers that
// write pictures, lay out obstacles and turn cells into text for comparison. SetUp copies the
// assets before it builds the world, and TearDown lets the world go before the base fixture. A
// helper that adds a file scans the asset folder again afterwards, so the file can be looked up by
// name. The fixed seed makes the world's random choices repeat from run to run.
void WorldTest::SetUp() {
    GraphicsTest::SetUp();
    ASSERT_TRUE(OpenDisplay(false));
    CopyAsset("layouts/obstacle_base.lay");
    CopyAsset("layouts/shop01.lay");
    CopyAsset("particles/ptcl_sparkles.lua");
    CopyAsset("particles/shiny.png");
    mWorld = std::make_unique<ShopWorld>(BareWorld{});
    mWorld->SeedRandom(1);
    mWorld->mShiftTimeLeft = 300;
    mWorld->mDoorCounter = 60;
}

void WorldTest::TearDown() {
    // The world's destructor has to run while the base fixture is still up.
    mWorld.reset();
    GraphicsTest::TearDown();
}

void WorldTest::CopyAsset(const std::string& name) {
    const std::filesystem::path target = std::filesystem::path(mRoot) / "assets" / name;
    // copy_file makes no folders, so the parent of a name such as layouts/shop01.lay must exist
    // first.
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(std::filesystem::path(TW_SOURCE_DIR) / "assets" / name, target,
                               std::filesystem::copy_options::overwrite_existing);
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
}

std::shared_ptr<TTexture> WorldTest::Picture(const std::string& name, int width, int height, bool clearLeftHalf) {
    return PictureWithLeftHalf(name, width, height, clearLeftHalf ? 0 : 255);
}

std::shared_ptr<TTexture> WorldTest::PictureWithLeftHalf(const std::string& name, int width, int height,
                                                         int leftAlpha) {
    PngFixture f;
    f.width = width;
    f.height = height;
    f.colourType = 6;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four bytes a pixel, alpha last. A width of 5 gives 5 / 2 = 2: columns 0 and 1 get
            // leftAlpha, columns 2 to 4 are opaque.
            f.samples.insert(f.samples.end(), {200, 120, 40});
            f.samples.push_back(uint8_t(x < width / 2 ? leftAlpha : 255));
        }
    WriteFile("assets/" + name, MakePng(f));
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    return TTexture::Get(name.c_str());
}

void WorldTest::SetObstacles(const std::vector<std::string>& rows) {
    FloorGrid& grid = mWorld->mFloor;
    // Cells past the end of a row keep what ClearMarks left in them.
    grid.ClearMarks();
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
            grid.CellAt(x, y).mObstacle = rows[size_t(y)][size_t(x)] == '#';
}

std::string CellsText(const std::vector<CellPos>& cells) {
    std::string text;
    for (const CellPos& c : cells) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(c.x);
        text += ',';
        text += std::to_string(c.y);
    }
    return text;
}

std::string WorldTest::PathText(FRTileActor& walker) {
    std::vector<CellPos> cells;
    // Action waypoints are listed too, and the queue is left as it was.
    for (const Waypoint& w : walker.GetPath())
        cells.push_back({w.mX, w.mY});
    return CellsText(cells);
}
