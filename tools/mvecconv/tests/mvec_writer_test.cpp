// The TrueType to vector-font converter against the committed fonts and golden picture.
#include "engine/graphics/texture.h"
#include "engine/ui/tests/text_fixture.h"
#include "engine/ui/text_block.h"
#include "tools/mvecconv/mvec_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>

namespace {

// Converts two installed fonts with ConvertFontToMvec and holds the result against committed
// images, byte for byte, then against what TVecFont reads back from it. Convert supplies the
// images and ReadBytes the committed files. The first two tests check glyph metrics at full width
// and at 70 percent, and the third checks that bad input is refused with a message. The last one
// sends a converted font through TTextBlock into a texture and compares the grey pixels with a
// stored PNG.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kComicNeue = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf";

// EXPECT rather than ASSERT, because ASSERT can only return from a void function. After a failed
// conversion the caller still gets the vector, and its own checks run on that.
std::vector<uint8_t> Convert(const char* path) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(ConvertFontToMvec(path, DefaultCodeRanges(), &image, &error)) << error;
    return image;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened yields an
    // empty vector, so a missing asset shows up as a failed comparison.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(MvecWriter, DejaVuConvertsToTheCommittedFonts) {
    const std::vector<uint8_t> image = Convert(kDejaVu);
    EXPECT_EQ(image, ReadBytes(TW_SOURCE_DIR "/assets/fonts/default.mvec")) << "the converter is deterministic";
    EXPECT_EQ(image, ReadBytes(TW_SOURCE_DIR "/assets/fonts/arial.mvec"));
    EXPECT_EQ(Convert(kComicNeue), ReadBytes(TW_SOURCE_DIR "/assets/fonts/kidprint.mvec"));

    TVecFont font;
    ASSERT_TRUE(font.Load(image));
    EXPECT_GT(font.GlyphCount(), 400);
    const int a = font.FindGlyph('A');
    ASSERT_GE(a, 0);
    EXPECT_LT(font.GlyphTop(a), 0.0f) << "y grows downward";
    // "A" stands on the baseline at 0, while "g" in the next check must reach below it, which is
    // positive here.
    EXPECT_NEAR(font.GlyphBottom(a), 0.0f, 0.01f);
    EXPECT_GT(font.GlyphBottom(font.FindGlyph('g')), 0.0f);
    // Ties the ascent to the top of "W", with the sign turned because tops are negative.
    EXPECT_NEAR(font.Ascent(), -font.GlyphTop(font.FindGlyph('W')), 1e-4f);
    // Every outline ends inside the file with the end command, after known commands only.
    for (int i = 0; i < font.GlyphCount(); ++i) {
        const TOutline o = font.GlyphOutlineBytes(i);
        ASSERT_FALSE(o.IsEmpty()) << i;
        const uint8_t* p = o.bytes;
        const uint8_t* end = o.bytes + o.size;
        // Operand bytes that follow a command, indexed by the command byte. Command 6 has 8
        // operands, so the walk steps 9 bytes to reach the next command.
        const int operands[9] = {0, 0, 1, 1, 4, 4, 8, 3, 0};
        while (p < end && *p != kOutlineEnd) {
            // Both range checks must stand before the table lookup: a byte outside 1 to 7 ends the
            // test instead of being used as an index or a step length.
            ASSERT_GE(*p, 1) << i;
            ASSERT_LE(*p, 7) << i;
            p += 1 + operands[*p];
        }
        ASSERT_LT(p, end) << "glyph " << i << " has its end command";
    }
}

// The week board's narrow kidprint: every glyph's advance and box narrowed to 70 %, heights and
// the line box kept.
TEST(MvecWriter, ANarrowedFontKeepsItsHeightsAndIsTheCommittedNarrowKidprint) {
    std::vector<uint8_t> narrowImage;
    std::string error;
    ASSERT_TRUE(ConvertFontToMvec(kComicNeue, DefaultCodeRanges(), &narrowImage, &error, 70)) << error;
    EXPECT_EQ(narrowImage, ReadBytes(TW_SOURCE_DIR "/assets/fonts/kidprint_narrow.mvec"));
    TVecFont regular, narrow;
    ASSERT_TRUE(regular.Load(Convert(kComicNeue)));
    ASSERT_TRUE(narrow.Load(narrowImage));
    // The width must not change which glyphs are converted, only their shape.
    ASSERT_EQ(narrow.GlyphCount(), regular.GlyphCount());
    EXPECT_FLOAT_EQ(narrow.Ascent(), regular.Ascent());
    EXPECT_FLOAT_EQ(narrow.Descent(), regular.Descent());
    for (const char* c = "0123456789?W"; *c; ++c) {
        // Glyph indices are looked up in each font separately, so the comparison does not rely on
        // both having the same order.
        const int r = regular.FindGlyph(uint32_t(*c)), n = narrow.FindGlyph(uint32_t(*c));
        ASSERT_GE(n, 0) << *c;
        // The slack is half a unit either way: an advance of 10 must come out between 6.5 and 7.5.
        EXPECT_NEAR(narrow.GlyphAdvance(n), regular.GlyphAdvance(r) * 0.7f, 0.5f) << *c;
        EXPECT_NEAR(narrow.GlyphRight(n) - narrow.GlyphLeft(n), (regular.GlyphRight(r) - regular.GlyphLeft(r)) * 0.7f,
                    0.5f)
            << *c;
        EXPECT_NEAR(narrow.GlyphTop(n), regular.GlyphTop(r), 0.5f) << *c;
        EXPECT_NEAR(narrow.GlyphBottom(n), regular.GlyphBottom(r), 0.5f) << *c;
    }
}

TEST(MvecWriter, UnreadableFontsAndWidthsOutsideAPercentAreRefused) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(ConvertFontToMvec("/nonexistent/font.ttf", DefaultCodeRanges(), &image, &error));
    EXPECT_FALSE(error.empty());
    // 101 lies just past the full width and 0 just below the smallest percentage; -70 shows that
    // the sign is not dropped.
    for (int width : {0, 101, -70}) {
        // Without this, the message left by the previous refusal would satisfy the check below.
        error.clear();
        EXPECT_FALSE(ConvertFontToMvec(kComicNeue, DefaultCodeRanges(), &image, &error, width)) << width;
        EXPECT_FALSE(error.empty()) << width;
    }
}

using MvecDrawing = TextTest;

// The golden picture was written by this test with TW_WRITE_GOLDEN=1 and looked at by eye.
TEST_F(MvecDrawing, ConvertedDejaVuDrawsAsTheGoldenPicture) {
    ASSERT_TRUE(OpenDisplay(false));
    WriteFont("fonts/dejavu.mvec", Convert(kDejaVu));
    const int width = 256, height = 64;
    std::shared_ptr<TTexture> texture = TTexture::Create(width, height, true);
    ASSERT_NE(texture, nullptr);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(texture->Lock(&pixels, &pitch));
    // Opaque black under white text makes a colour channel read as glyph coverage. The pitch
    // counts pixels, not bytes, since it indexes a uint32_t pointer.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * pitch + x] = 0xFF000000u;
    texture->Unlock();

    // The two escaped bytes are the UTF-8 form of an accented e, and the tags bring bold and
    // italic into the same picture.
    TTextBlock* block = TTextBlock::Create("Ag O&\xC3\xA9<b>B</b><i>j</i>", width, height, 0, "fonts/dejavu.mvec", 32,
                                           TVec4(1, 1, 1, 1));
    TTextDrawParams params;
    params.rect = TRect(0, 0, width, height);
    params.target = texture;
    block->Draw(params);
    TTextBlock::Destroy(block);

    std::vector<uint8_t> grey(size_t(width * height));
    // Locks again to fetch a current pointer and pitch, then packs the rows without pitch padding,
    // as the PNG calls with a row stride of 0 expect.
    ASSERT_TRUE(texture->Lock(&pixels, &pitch));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey[size_t(y * width + x)] = uint8_t(pixels[y * pitch + x] >> 8);
    texture->Unlock();

    const std::string golden = std::string(TW_TEST_DATA_DIR) + "/dejavu_golden.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    // In write mode the test goes on to read the new file back, so that run compares the picture
    // with itself.
    if (std::getenv("TW_WRITE_GOLDEN")) {
        ASSERT_TRUE(png_image_write_to_file(&image, golden.c_str(), 0, grey.data(), 0, nullptr));
    }

    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&read, golden.c_str())) << read.message;
    // Must follow the begin call, which fills in the file's own format. Setting grey here asks
    // libpng to convert, and PNG_IMAGE_SIZE below then counts one byte a pixel.
    read.format = PNG_FORMAT_GRAY;
    ASSERT_EQ(read.width, unsigned(width));
    ASSERT_EQ(read.height, unsigned(height));
    std::vector<uint8_t> expected(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, expected.data(), 0, nullptr));
    int different = 0, lit = 0;
    for (size_t i = 0; i < grey.size(); ++i) {
        // A difference of 8 grey levels still passes; 9 counts as a changed pixel.
        different += std::abs(int(grey[i]) - int(expected[i])) > 8;
        lit += grey[i] > 128;
    }
    EXPECT_EQ(different, 0);
    // Keeps a blank drawing from passing against an equally blank golden picture.
    EXPECT_GT(lit, 500);
    // The "O" (columns 46 to 63 on row 14) keeps its hole empty.
    EXPECT_EQ(grey[14 * width + 47], 255);
    EXPECT_EQ(grey[14 * width + 62], 255);
    for (int x = 50; x < 60; ++x)
        EXPECT_EQ(grey[size_t(14 * width + x)], 0) << x;
}
