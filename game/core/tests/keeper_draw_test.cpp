// The keeper drawn in a built shop with the committed art: a bagged fish and a supply at the
// hands of the carrying picture, nothing at the hands while it cheers, and the order numbers
// of its queued tasks. Writes build/previews/keeper_carrying.png for a look.
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "engine/ui/asset_loaders.h"
#include "engine/ui/text_block.h"
#include "game/core/tests/built_world.h"

#include <png.h>

#include <filesystem>

namespace {

struct CommittedAssets {
    CommittedAssets() {
        RegisterEngineAssetLoaders();
        const std::string assets = std::string(TW_SOURCE_DIR) + "/assets";
        SetAssetFolder(assets.c_str());
        ScanAssetFolder(TString(assets.c_str()), "");
    }
    ~CommittedAssets() {
        for (const char* const* extension = kEngineAssetExtensions; *extension; ++extension)
            RegisterAssetLoader(*extension, nullptr);
    }
};

class KeeperDrawTest : public BuiltWorldTest {
protected:
    void Frame() {
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        ASSERT_TRUE(Facade().Begin2d());
        mWorld->Draw();
        Facade().End2d();
        Facade().EndDraw(true);
    }
    // The frame's pixels around a screen point, to tell two frames apart there.
    std::vector<uint32_t> Patch(const TVec2& at, int half) {
        std::vector<uint32_t> pixels;
        for (int y = int(at.y) - half; y <= int(at.y) + half; ++y)
            for (int x = int(at.x) - half; x <= int(at.x) + half; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    void WritePreview(const std::string& file) {
        std::vector<uint8_t> rgba(size_t(800 * 600 * 4));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const uint32_t argb = Pixel(x, y);
                uint8_t* p = &rgba[size_t(y * 800 + x) * 4];
                p[0] = uint8_t(argb >> 16), p[1] = uint8_t(argb >> 8), p[2] = uint8_t(argb), p[3] = 255;
            }
        const std::string folder = std::string(TW_SOURCE_DIR) + "/build/previews";
        std::filesystem::create_directories(folder);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 800;
        image.height = 600;
        image.format = PNG_FORMAT_RGBA;
        EXPECT_TRUE(png_image_write_to_file(&image, (folder + "/" + file).c_str(), 0, rgba.data(), 0, nullptr));
    }
};

}  // namespace

TEST_F(KeeperDrawTest, CarriedItemsAreDrawnAtTheHandsUnlessCheering) {
    CommittedAssets loaders;
    ShopWorld& w = StoryWeek(1);
    FRShopKeeper& keeper = w.GetShopKeeper();
    ASSERT_TRUE(keeper.GetAnimation(2)) << "the committed keeper art loads";
    keeper.PlaceOnCell(9, 9);
    w.mTicks = 5;
    w.mViewOffset = TVec2(-100.0f, 0.0f);
    keeper.Update();
    Frame();
    const TVec2 view = w.GetViewOffset();
    const TVec2 figure = keeper.GetFigurePoint() + view;
    ASSERT_TRUE(w.GetBagTexture());

    ASSERT_TRUE(keeper.PickUp(&w.mSalePets[0], false));  // a red fish: drawn in its bag
    ASSERT_TRUE(keeper.PickUp(w.GetSupplyByKind(0), false));
    keeper.Update();
    const std::vector<uint32_t> emptyFirst = Patch(figure + keeper.GetFirstHandPosition() + TVec2(0, -10), 3);
    const std::vector<uint32_t> emptySecond = Patch(figure + keeper.GetSecondHandPosition(), 3);
    Frame();
    WritePreview("keeper_carrying.png");
    EXPECT_NE(Patch(figure + keeper.GetFirstHandPosition() + TVec2(0, -10), 3), emptyFirst)
        << "the bag at the first hand";
    EXPECT_NE(Patch(figure + keeper.GetSecondHandPosition(), 3), emptySecond) << "the supply at the second hand";

    // A cheering keeper's hands are up: the frame is the same with the items or without them.
    keeper.StartCheerAction();
    keeper.Update();
    Frame();
    const TVec2 hand = keeper.GetFigurePoint() + view + keeper.GetSecondHandPosition();
    const std::vector<uint32_t> carrying = Patch(hand, 6);
    keeper.Drop(&w.mSalePets[0]);
    keeper.Drop(w.GetSupplyByKind(0));
    Frame();
    EXPECT_EQ(Patch(hand, 6), carrying);
}

TEST_F(KeeperDrawTest, TaskNumbersAreKeptPerOrderAndTooManyAreFlagged) {
    CommittedAssets loaders;
    ShopWorld& w = StoryWeek(1);
    w.mTicks = 5;
    for (int i = 0; i < 5; ++i)
        w.QueueKeeperTask(&w.mCages[0], 10, 10);
    Frame();
    EXPECT_EQ(w.mTaskLabels.size(), 5u);
    EXPECT_FALSE(w.mTooManyTasks);
    w.QueueKeeperTask(&w.mCages[1], 10, 10);
    Frame();
    EXPECT_EQ(w.mTaskLabels.size(), 6u);
    ASSERT_TRUE(w.mTaskLabels[5]);
    EXPECT_EQ(w.mTaskLabels[5]->GetText(), "<outline color='ffffff' size=1>6</outline>");
    EXPECT_TRUE(w.mTooManyTasks);
    w.KeeperStop();
    Frame();
    EXPECT_FALSE(w.mTooManyTasks);
}
