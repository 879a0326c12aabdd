// Texture loading: committed pictures, deferred decoding, damaged files and restores.
#include "engine/core/path_map.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/image_file_decode.h"
#include "engine/graphics/tests/anim_fixtures.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"
#include "platform/display/display_device.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace tw::platform;

namespace {

// Where a PNG's first IDAT chunk keeps its data: [begin, end) in the file, the CRC after it.
struct ChunkSpan {
    size_t begin = 0, end = 0;
};

ChunkSpan FindIdat(const std::vector<uint8_t>& png) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            return {at + 8, at + 8 + length};
        at += 12 + length;
    }
    return {};
}

// Writes the CRC of the chunk whose data is `span` as it now stands.
void FixCrc(std::vector<uint8_t>& png, const ChunkSpan& span) {
    const uLong crc = crc32(0, &png[span.begin - 4], uInt(span.end - span.begin + 4));
    for (int i = 0; i < 4; ++i)
        png[span.end + i] = uint8_t(crc >> (24 - 8 * i));
}

class TextureLoaderTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
    }

    // Every byte of the texture's surface against the decoder's own padded square picture (what the
    // converting upload copies): equal, with the unused byte of an opaque format read as 0xFF.
    void ExpectSurfaceHoldsDecodedPicture(TTexture& texture, const std::string& file, const std::string& what) {
        uint8_t* pixels = nullptr;
        unsigned width = 0, height = 0, side = 0;
        bool alpha = false;
        ASSERT_TRUE(DecodePng(file.c_str(), &pixels, &width, &height, &side, &alpha)) << what;
        ExpectSurfaceHolds(texture, pixels, side, what);
        FreeDecodedImage(pixels);
    }

    void ExpectSurfaceHolds(TTexture& texture, const uint8_t* pixels, unsigned side, const std::string& what) {
        auto* data = dynamic_cast<TDxTextureData*>(texture.GetData());
        ASSERT_TRUE(data && data->GetSurface()) << what;
        const Surface& surface = *data->GetSurface();
        const bool opaque = surface.Format() == PixelFormat::X8R8G8B8;
        ASSERT_TRUE(opaque || surface.Format() == PixelFormat::A8R8G8B8) << what;
        // Row by row (a call per pixel costs minutes in a sanitised build); the first wrong pixel is named.
        const size_t rowBytes = size_t(surface.Width()) * 4;
        std::vector<uint8_t> expected(rowBytes);
        for (int y = 0; y < surface.Height(); ++y) {
            std::fill(expected.begin(), expected.end(), 0);
            if (unsigned(y) < side)
                std::memcpy(expected.data(), pixels + size_t(y) * side * 4, std::min(size_t(side) * 4, rowBytes));
            if (opaque)
                for (size_t at = 3; at < rowBytes; at += 4)
                    expected[at] = 0xFF;
            const uint8_t* row = surface.Row(y);
            if (std::memcmp(row, expected.data(), rowBytes) != 0) {
                size_t at = 0;
                while (row[at] == expected[at])
                    ++at;
                ADD_FAILURE() << what << ": pixel " << at / 4 << "," << y << " differs";
                break;
            }
        }
    }
};

}  // namespace

TEST_F(TextureLoaderTest, CommittedPicturesLoadAsTheDecoderGivesThem) {
    // Straight into the surface (with and without alpha, library and explicit surfaces) and through
    // the converting upload (mip levels): each must hold exactly the decoder's picture and padding.
    const std::filesystem::path assets = std::filesystem::path(TW_SOURCE_DIR) / "assets";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets))
        if (entry.is_regular_file() && entry.path().extension() == ".png") {
            std::string name = std::filesystem::relative(entry.path(), assets).string();
            WriteFile("assets/" + name, ReadBytes(entry.path().string()));
            names.push_back(name);
        }
    ASSERT_GE(names.size(), 16u) << "the start-up pictures at least";
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    for (const std::string& name : names) {
        const std::string& file = name;
        const TString asset(name.c_str());
        unsigned width = 0, height = 0, side = 0;
        ASSERT_TRUE(ReadImageSize(file.c_str(), true, &width, &height)) << name;
        if (width > 1024 || height > 1024)
            continue;
        // The decoder's picture once, against which every way of loading it is held.
        uint8_t* decoded = nullptr;
        bool alpha = false;
        ASSERT_TRUE(DecodePng(file.c_str(), &decoded, &width, &height, &side, &alpha)) << name;
        const std::unique_ptr<uint8_t, void (*)(uint8_t*)> owned(decoded, [](uint8_t* p) { FreeDecodedImage(p); });
        struct Way {
            const char* what;
            std::shared_ptr<TTexture> texture;
            bool straight;
        };
        const Way ways[] = {
            {"alpha from the file", TTexture::Get(asset), true},
            {"opaque", TTexture::Get(asset, kTextureGetNoAlpha), true},
            {"simple", TTexture::GetSimple(asset), true},
            {"mip levels", TTexture::Get(asset, kTextureGetMipmap), false},
        };
        for (const Way& way : ways) {
            const std::string what = name + " (" + way.what + ")";
            ASSERT_TRUE(way.texture) << what;
            EXPECT_EQ(way.texture->GetWidth(), int(width)) << what;
            EXPECT_EQ(way.texture->GetHeight(), int(height)) << what;
            ExpectSurfaceHolds(*way.texture, decoded, side, what);
            uint8_t* rows = nullptr;
            size_t pitch = 0;
            unsigned rowsWidth = 0, rowsHeight = 0;
            const bool straight = way.texture->GetData()->LockBgraRows(&rows, &pitch, &rowsWidth, &rowsHeight);
            if (straight)
                way.texture->GetData()->Unlock();
            EXPECT_EQ(straight, way.straight) << what << ": which way the pixels went";
        }
    }
}

// A deferred picture holds no pixels until first used, then exactly what an eager load holds; one
// damaged past its header draws nothing, logged once; loads after the scope are eager again.
TEST_F(TextureLoaderTest, DeferredPicturesAreDecodedWhenFirstUsed) {
    WriteAsset("pic.png", MakeSheetPng(40, 30, -1));
    std::vector<uint8_t> cut = MakeSheetPng(40, 30, -1);
    cut.resize(cut.size() - 30);
    WriteAsset("cut.png", cut);
    std::shared_ptr<TTexture> picture, damaged;
    {
        const TDeferredTextureDecoding deferred;
        picture = TTexture::Get("pic.png");
        damaged = TTexture::Get("cut.png");
    }
    ASSERT_TRUE(picture && damaged) << "only the header is read";
    EXPECT_TRUE(picture->GetData()->IsDeferred());
    EXPECT_EQ(CountLogged("DecodePng: cut.png:"), 0);
    // What texture coordinates need comes from the header, before any pixel.
    EXPECT_EQ(picture->GetWidth(), 40);
    EXPECT_EQ(picture->GetHeight(), 30);
    EXPECT_EQ(picture->GetData()->mSurfaceWidth, 64u);
    EXPECT_EQ(picture->GetData()->mSurfaceHeight, 32u);
    EXPECT_TRUE(picture->HasAlpha());
    // A lost device takes nothing from it and restores nothing.
    picture->ReleaseDeviceData();
    EXPECT_TRUE(picture->GetData()->Restore());
    EXPECT_TRUE(picture->GetData()->IsDeferred());

    ExpectSurfaceHoldsDecodedPicture(*picture, "pic.png", "deferred pic.png");
    EXPECT_FALSE(picture->GetData()->IsDeferred());
    EXPECT_EQ(picture->GetData()->mSurfaceWidth, 64u);
    EXPECT_EQ(picture->GetData()->mSurfaceHeight, 32u);

    EXPECT_FALSE(damaged->GetData()->HasSurface());
    EXPECT_FALSE(damaged->GetData()->HasSurface());
    EXPECT_EQ(CountLogged("DecodePng: cut.png:"), 1) << "tried once, logged once";
    uint32_t* pixels = nullptr;
    int pitch = 0;
    EXPECT_FALSE(damaged->GetData()->Lock(&pixels, &pitch));

    WriteAsset("later.png", MakeSheetPng(40, 30, -1));
    const std::shared_ptr<TTexture> later = TTexture::Get("later.png");
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->GetData()->IsDeferred()) << "decoded at once outside the scope";
    damaged.reset();
    EXPECT_FALSE(TTexture::Get("cut.png")) << "and refused when damaged";
}

TEST_F(TextureLoaderTest, DamagedPngsAreRefusedAndLogged) {
    const std::vector<uint8_t> good = MakeSheetPng(40, 30, -1);
    const ChunkSpan idat = FindIdat(good);
    ASSERT_GT(idat.end, idat.begin + 8);
    std::vector<uint8_t> cut(good.begin(), good.end() - 30);
    std::vector<uint8_t> flipped = good;
    flipped[(idat.begin + idat.end) / 2] ^= 0x10;
    std::vector<uint8_t> checksum = good;  // zlib's own check value: the last 4 bytes of the data
    checksum[idat.end - 1] ^= 0x01;
    std::vector<uint8_t> checksumUnderCrc = checksum;
    FixCrc(checksumUnderCrc, idat);
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 33);
    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
    };
    const Case cases[] = {
        {"cut.png", cut},
        {"flipped.png", flipped},
        {"checksum.png", checksum},
        {"checksum_under_crc.png", checksumUnderCrc},
        {"header_only.png", headerOnly},
    };
    for (const Case& c : cases) {
        WriteAsset(c.name, c.bytes);
        for (int flags : {0, int(kTextureGetMipmap)}) {
            const int before = CountLogged(std::string("DecodePng: ") + c.name + ":");
            EXPECT_FALSE(TTexture::Get(c.name, flags)) << c.name << " flags " << flags;
            EXPECT_GT(CountLogged(std::string("DecodePng: ") + c.name + ":"), before) << c.name << " flags " << flags;
        }
    }
    WriteAsset("good.png", good);
    EXPECT_TRUE(TTexture::Get("good.png")) << "loading goes on after damaged files";
}

TEST_F(TextureLoaderTest, FileDamagedBeforeARestoreLeavesTheTextureEmptyButSized) {
    WriteAsset("pic.png", MakeSheetPng(40, 30, -1));
    std::shared_ptr<TTexture> texture = TTexture::Get("pic.png");
    ASSERT_TRUE(texture);
    std::vector<uint8_t> cut = MakeSheetPng(40, 30, -1);
    cut.resize(cut.size() - 30);
    WriteAsset("pic.png", cut);
    texture->ReleaseDeviceData();
    EXPECT_TRUE(texture->GetData()->Restore()) << "the file is there: tried again later";
    EXPECT_TRUE(Logged("TDxTextureData::Restore: Failed to restore from file pic.png."));
    EXPECT_FALSE(texture->GetData()->HasSurface());
    EXPECT_EQ(texture->GetWidth(), 40);
    EXPECT_EQ(texture->GetHeight(), 30);
    EXPECT_EQ(texture->GetData()->mSurfaceWidth, 64u);
    EXPECT_TRUE(texture->HasAlpha());
}

namespace {

std::vector<uint8_t> SurfaceBytes(TTexture& texture) {
    auto* data = dynamic_cast<TDxTextureData*>(texture.GetData());
    if (!data || !data->GetSurface())
        return {};
    const Surface& surface = *data->GetSurface();
    std::vector<uint8_t> bytes;
    for (int y = 0; y < surface.Height(); ++y)
        bytes.insert(bytes.end(), surface.Row(y), surface.Row(y) + surface.Pitch());
    return bytes;
}

// The allowance and idle frames of one test, put back after it.
struct PixelAllowance {
    PixelAllowance(size_t bytes, unsigned idleFrames) { TTextureData::SetPixelAllowance(bytes, idleFrames); }
    ~PixelAllowance() { TTextureData::SetPixelAllowance(size_t(24) << 20, 50); }
};

}  // namespace

// Pictures from files that nothing used for the idle frames go back to their deferred state while
// over the allowance, and come back with the same pixels (masked, eager or deferred alike) at their
// next use; pictures in use, written into, or made by the game are kept.
TEST_F(TextureLoaderTest, UnusedFilePicturesAreGivenBackAndDecodedAgainWhenUsed) {
    WriteAsset("pic.png", MakeSheetPng(40, 30, -1));
    WriteAsset("other.png", MakeSheetPng(20, 70, -1));
    WriteAsset("mask.png", MakeSheetPng(40, 30, -1));
    const PixelAllowance allowance(0, 3);
    std::shared_ptr<TTexture> eager = TTexture::Get("pic.png");
    std::shared_ptr<TTexture> masked = TTexture::GetWithAlphaMask("other.png", "mask.png");
    std::shared_ptr<TTexture> deferred;
    {
        const TDeferredTextureDecoding scope;
        deferred = TTexture::Get("other.png", kTextureGetMipmap);
    }
    std::shared_ptr<TTexture> drawnEveryFrame = TTexture::Get("mask.png");
    std::shared_ptr<TTexture> written = TTexture::Get("pic.png", kTextureGetAlpha);
    std::shared_ptr<TTexture> made = TTexture::Create(32, 32, true);
    ASSERT_TRUE(eager && masked && deferred && drawnEveryFrame && written && made);
    struct Case {
        const char* what;
        TTexture& texture;
        std::vector<uint8_t> bytes;
        unsigned surfaceWidth, surfaceHeight;
    };
    ASSERT_TRUE(deferred->GetData()->HasSurface());
    Case given[] = {{"eager", *eager, SurfaceBytes(*eager), 64, 32},
                    {"masked", *masked, SurfaceBytes(*masked), 32, 128},
                    {"deferred", *deferred, SurfaceBytes(*deferred), 32, 128}};
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(written->Lock(&pixels, &pitch));
    pixels[0] = 0xFF123456u;
    written->Unlock();
    const std::vector<uint8_t> writtenBytes = SurfaceBytes(*written);
    const std::vector<uint8_t> madeBytes = SurfaceBytes(*made);

    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(drawnEveryFrame->GetData()->HasSurface());
        TTextureData::EndFrame();
    }
    for (Case& c : given)
        EXPECT_FALSE(c.texture.GetData()->IsDeferred()) << c.what << ": not idle for long enough yet";
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(drawnEveryFrame->GetData()->HasSurface());
        TTextureData::EndFrame();
    }
    for (Case& c : given) {
        EXPECT_TRUE(c.texture.GetData()->IsDeferred()) << c.what;
        // Texture coordinates are taken from the sizes meanwhile.
        EXPECT_EQ(c.texture.GetData()->mSurfaceWidth, c.surfaceWidth) << c.what;
        EXPECT_EQ(c.texture.GetData()->mSurfaceHeight, c.surfaceHeight) << c.what;
    }
    EXPECT_FALSE(drawnEveryFrame->GetData()->IsDeferred());
    EXPECT_EQ(SurfaceBytes(*written), writtenBytes) << "written pixels are not the file's";
    EXPECT_EQ(SurfaceBytes(*made), madeBytes);
    for (Case& c : given)
        EXPECT_EQ(SurfaceBytes(c.texture), c.bytes) << c.what << ": decoded again as first loaded";

    // Under the allowance nothing goes, however long unused.
    TTextureData::SetPixelAllowance(TTextureData::GetReloadableBytes(), 1);
    for (int frame = 0; frame < 3; ++frame)
        TTextureData::EndFrame();
    for (Case& c : given)
        EXPECT_FALSE(c.texture.GetData()->IsDeferred()) << c.what;
}
