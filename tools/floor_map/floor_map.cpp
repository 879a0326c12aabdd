// Draws the shop floor as the game sees it into a PNG: every cell coloured by who may walk on
// it, the fixed spots marked, and a visitor's and the keeper's planned walks.
//   floor_map OUT.png [ASSET_FOLDER]
// Colours: grey free, dark brown obstacle, blue behind the counter (keeper only), orange the
// door cells (visitors only), yellow the counter spots, green the back row; white dots are
// drop spots; the red line is a visitor walking in to a counter, the cyan line the keeper
// walking to the far shelf; the white frame is the 1024 x 600 shop picture.
#include "engine/core/path_map.h"
#include "game/actors/customer.h"
#include "game/actors/shop_keeper.h"
#include "game/core/shop_world.h"
#include "platform/display/png_writer.h"


#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr float kScale = 0.6f;
constexpr float kLeft = -320.0f, kTop = -20.0f;
constexpr int kWidth = int(1820 * kScale), kHeight = int(820 * kScale);

struct Image {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(kWidth * kHeight * 3), 24);
    void Put(int x, int y, uint32_t colour) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return;
        uint8_t* p = &rgb[size_t((y * kWidth + x) * 3)];
        p[0] = uint8_t(colour >> 16);
        p[1] = uint8_t(colour >> 8);
        p[2] = uint8_t(colour);
    }
    void Dot(const TVec2& at, int radius, uint32_t colour) {
        const int cx = int((at.x - kLeft) * kScale), cy = int((at.y - kTop) * kScale);
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x)
                if (x * x + y * y <= radius * radius)
                    Put(cx + x, cy + y, colour);
    }
    void Line(const TVec2& a, const TVec2& b, uint32_t colour) {
        const int steps = int((b - a).Length() * kScale) + 1;
        for (int i = 0; i <= steps; ++i)
            Dot(a + (b - a) * (float(i) / float(steps)), 2, colour);
    }
};

uint32_t CellColour(const FloorCell& cell) {
    if (cell.mObstacle)
        return 0x5a3a22;
    if (cell.mFixedA)
        return 0x3d6fd6;
    if (cell.mFixedB)
        return 0xe08a2c;
    if (cell.mFixedC)
        return 0xe6d23a;
    return 0xb8b8b8;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor_map OUT.png [ASSET_FOLDER]\n");
        return 2;
    }
    const TString assets = argc > 2 ? TString(argv[2]) : TString(TW_SOURCE_DIR "/assets");
    SetAssetFolder(assets);
    ScanAssetFolder(assets, "");
    ShopWorld world{BareWorld{}};
    world.SeedRandom(1);
    world.mShiftTimeLeft = 300;
    world.mDoorCounter = 60;
    FloorGrid& grid = world.mFloor;

    Image image;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const float wx = float(px) / kScale + kLeft, wy = float(py) / kScale + kTop;
            const float dx = wx - 653.5f, dy = wy - 190.27f;
            const int cx = int(std::lround((dy / 17.0f - dx / 50.0f) / 2.0f));
            const int cy = int(std::lround((dy / 17.0f + dx / 50.0f) / 2.0f));
            auto inside = [&](const TVec2& centre) {
                return std::fabs(wx - centre.x) / 50.0f + std::fabs(wy - centre.y) / 17.0f <= 0.94f;
            };
            if (FloorGrid::IsOnFloor(cx, cy) && inside(grid.CellAt(cx, cy).mPoint))
                image.Put(px, py, CellColour(grid.CellAt(cx, cy)));
            for (int i = 0; i < kBackRowCells; ++i)
                if (inside(grid.CellAt(i, -1).mPoint))
                    image.Put(px, py, 0x4f9a5a);
            const bool frame = (std::fabs(wx) < 1.5f || std::fabs(wx - 1024) < 1.5f) && wy >= 0 && wy <= 600;
            const bool frameRow = (std::fabs(wy) < 1.5f || std::fabs(wy - 600) < 1.5f) && wx >= 0 && wx <= 1024;
            if (frame || frameRow)
                image.Put(px, py, 0xffffff);
        }
    for (int i = 0; i < 6; ++i) {
        const CellPos drop = grid.GetDropSpot(i);
        image.Dot(grid.CellAt(drop.x, drop.y).mPoint, 4, 0xffffff);
    }

    FRCustomer visitor(&grid, &world, 2.0f);
    visitor.WalkTo(5, 4, false);
    FRShopKeeper keeper(&grid, &world, 9.0f, 3, 2);
    keeper.WalkTo(14, 4, false);
    struct Walk {
        FRTileActor* walker;
        uint32_t colour;
    };
    for (const Walk& walk : {Walk{&visitor, 0xe0303a}, Walk{&keeper, 0x38d0e0}}) {
        CellPos at = walk.walker->GetOccupiedCell();
        for (const Waypoint& w : walk.walker->GetPath()) {
            image.Line(grid.CellAt(at.x, at.y).mPoint, grid.CellAt(w.mX, w.mY).mPoint, walk.colour);
            at = {w.mX, w.mY};
        }
        std::printf("%s:", ActorKindName(walk.walker->GetKind()));
        for (const Waypoint& w : walk.walker->GetPath())
            std::printf(" %d,%d", w.mX, w.mY);
        std::printf("\n");
    }
    const tw::platform::PngLayout layout{kWidth, kHeight, false, tw::platform::PngPacking::kDefault};
    if (!tw::platform::WritePngFile(argv[1], layout, tw::platform::PackedRows(image.rgb.data(), layout))) {
        std::fprintf(stderr, "floor_map: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
