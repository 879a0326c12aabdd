// A shop world on the headless display with the committed floor layouts, seeded, with its
// shift running and its door open, and helpers for walkers and test pictures.
#pragma once
#include "engine/graphics/tests/graphics_fixture.h"
#include "game/core/shop_world.h"

#include <memory>
#include <string>
#include <vector>

class TTexture;

// Cells as "x,y x,y ...".
std::string CellsText(const std::vector<CellPos>& cells);

class WorldTest : public GraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies a committed file of assets/ into the test's asset folder.
    void CopyAsset(const std::string& name);
    // A picture of the given size: opaque, with its left half clear when asked.
    std::shared_ptr<TTexture> Picture(const std::string& name, int width, int height, bool clearLeftHalf);
    // The same with its left half of the given opacity (0..255), as a soft edge draws.
    std::shared_ptr<TTexture> PictureWithLeftHalf(const std::string& name, int width, int height, int leftAlpha);
    // A grid with a cell map: '#' obstacle, '.' free, one row per y; rows shorter than 19 fill free.
    void SetObstacles(const std::vector<std::string>& rows);
    std::string PathText(FRTileActor& walker);

    std::unique_ptr<ShopWorld> mWorld;
};
