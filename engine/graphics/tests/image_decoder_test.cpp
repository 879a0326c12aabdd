// PNG and JPEG decoding: formats, alpha, gamma, and damaged files.
#include "engine/graphics/image_decoder.h"
#include "engine/graphics/tests/image_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Feeds a decoder from memory, handing out at most `chunk` bytes a call, and keeps its log lines.
struct MemorySource {
    // The whole file as the decoder will see it. Once position reaches its end, Read returns 0,
    // which is how a cut file looks to the decoder.
    std::vector<uint8_t> bytes;
    size_t position = 0;
    // Small values force the decoder to loop over short reads; the tests set 5, 7 and 100 for
    // this.
    int chunk = 1000;
    bool sizeKnown = true;
    const tw_image_limits* limits = nullptr;
    std::vector<std::string> log;

    // Takes the size and the limits as they are now, so bytes and limits must be set before the
    // call. The result points back at this object, which has to stay in place until the decoder is
    // done.
    tw_image_source Source() {
        return {&MemorySource::Read, &MemorySource::Log, this, sizeKnown ? bytes.size() : 0, limits};
    }
    static int Read(void* context, unsigned char* buffer, int count) {
        auto* self = static_cast<MemorySource*>(context);
        // The smallest of the request, the chunk and the bytes left. With 10 bytes and a chunk of
        // 7, a request for 8 gets 7, the next one 3, and later ones 0.
        size_t n = std::min<size_t>({size_t(count), size_t(self->chunk), self->bytes.size() - self->position});
        std::copy_n(self->bytes.begin() + self->position, n, buffer);
        self->position += n;
        return int(n);
    }
    static void Log(void* context, const char* message) { static_cast<MemorySource*>(context)->log.push_back(message); }
};

// Owns the pixels of one decode and frees them at the end of the scope. Pass it by reference: a
// copy would free the same buffer a second time.
struct Decoded {
    bool ok = false;
    tw_decoded_image image{};
    // Also runs after a refused decode, when pixels is null.
    ~Decoded() { tw_free_decoded_pixels(image.pixels); }
    // Rows are side pixels apart, not width. In a 100 x 30 picture with side 128, pixel (0,1)
    // starts at byte 512. The four bytes are B, G, R, A.
    const uint8_t* Pixel(unsigned x, unsigned y) const { return image.pixels + (size_t(y) * image.side + x) * 4; }
};

void DecodePngBytes(MemorySource& source, Decoded& out) {
    // A named local, because the decoder takes the source by address.
    const tw_image_source s = source.Source();
    out.ok = tw_decode_png(&s, &out.image) != 0;
}

void DecodeJpegBytes(MemorySource& source, Decoded& out) {
    const tw_image_source s = source.Source();
    out.ok = tw_decode_jpeg(&s, &out.image) != 0;
}

// Every byte outside the picture must be zero (transparent black).
void ExpectZeroOutside(const Decoded& d) {
    // A failing ASSERT inside a helper leaves only the helper; the test that called it goes on
    // with its next statement.
    for (unsigned y = 0; y < d.image.side; ++y)
        for (unsigned x = 0; x < d.image.side; ++x)
            if (x >= d.image.width || y >= d.image.height) {
                const uint8_t* p = d.Pixel(x, y);
                ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << "pixel " << x << "," << y;
            }
}

// Each channel follows its own slope over x and y, so swapped channels, swapped axes or a wrong
// row step give wrong values instead of passing by chance.
PngFixture RgbGradient(int width, int height) {
    PngFixture f;
    f.width = width;
    f.height = height;
    f.colourType = 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pushed as R, G, B, the order PNG stores. The decoder hands out B, G, R, so the tests
            // compare p[2] with this value.
            f.samples.push_back(uint8_t(x * 2));
            f.samples.push_back(uint8_t(y * 7));
            f.samples.push_back(uint8_t(x + y));
        }
    return f;
}

}  // namespace

// The side is the smallest power of two that holds the longer edge: 100 gives 128. The picture
// sits in the top left corner and the rest of the square stays zero.
TEST(ImageDecoder, PngRgbFillsTopLeftOfPowerOfTwoSquare) {
    MemorySource source;
    source.bytes = MakePng(RgbGradient(100, 30));
    source.chunk = 7;  // short reads must be stitched together
    Decoded d;
    DecodePngBytes(source, d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image.width, 100u);
    EXPECT_EQ(d.image.height, 30u);
    EXPECT_EQ(d.image.side, 128u);
    EXPECT_FALSE(d.image.has_alpha);
    for (unsigned y = 0; y < 30; ++y)
        for (unsigned x = 0; x < 100; ++x) {
            // Reads the gradient back in B, G, R order, with alpha at 255 because an RGB file
            // without tRNS is opaque.
            const uint8_t* p = d.Pixel(x, y);
            ASSERT_EQ(p[0], uint8_t(x + y));
            ASSERT_EQ(p[1], uint8_t(y * 7));
            ASSERT_EQ(p[2], uint8_t(x * 2));
            ASSERT_EQ(p[3], 255);
        }
    // Covers columns 100 to 127 of the picture's rows and all of rows 30 to 127.
    ExpectZeroOutside(d);
}

// Runs each colour type through the full decode and through the header-only size call, since both
// have to give the same answer about alpha.
TEST(ImageDecoder, PngFormatsAndAlpha) {
    struct Case {
        const char* name;
        PngFixture fixture;
        bool hasAlpha;
        std::vector<uint8_t> firstPixels;  // B, G, R, A of the first pixels
    };
    PngFixture palette;
    palette.width = 2;
    palette.colourType = 3;
    palette.palette = {255, 0, 0, 0, 0, 255};
    // One alpha for two palette entries. PNG treats entries without an alpha as opaque, so red
    // gets 128 and blue gets 255.
    palette.transparency = {128};
    palette.samples = {0, 1};
    PngFixture paletteOpaque = palette;
    paletteOpaque.transparency.clear();
    PngFixture rgbKey;
    rgbKey.width = 2;
    rgbKey.samples = {1, 2, 3, 9, 9, 9};
    // The key equals the first pixel's colour, which therefore turns transparent. The second
    // pixel, 9 9 9, differs and keeps alpha 255.
    rgbKey.transparency = {1, 2, 3};
    PngFixture grey;
    grey.width = 2;
    grey.colourType = 0;
    grey.samples = {10, 200};
    PngFixture greyAlpha;
    greyAlpha.width = 2;
    greyAlpha.colourType = 4;
    greyAlpha.samples = {10, 20, 30, 40};
    PngFixture rgba16;
    rgba16.width = 1;
    rgba16.colourType = 6;
    rgba16.bitDepth = 16;
    // PNG stores 16-bit samples high byte first, so red is 0x1234 and stripping keeps 0x12. The
    // same goes for green 0x56, blue 0x9A and alpha 0xDE.
    rgba16.samples = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    PngFixture grey1Bit;
    grey1Bit.width = 2;
    grey1Bit.colourType = 0;
    grey1Bit.bitDepth = 1;
    // 1-bit samples are packed from the top bit down: the first pixel is 1 and becomes 255, the
    // second is 0 and stays black.
    grey1Bit.samples = {0x80};
    const Case cases[] = {
        {"palette with tRNS", palette, true, {0, 0, 255, 128, 255, 0, 0, 255}},
        {"palette without tRNS", paletteOpaque, false, {0, 0, 255, 255, 255, 0, 0, 255}},
        {"rgb with tRNS key keeps the key's transparency but reports no alpha",
         rgbKey,
         false,
         {3, 2, 1, 0, 9, 9, 9, 255}},
        {"grey becomes rgb", grey, false, {10, 10, 10, 255, 200, 200, 200, 255}},
        {"grey with alpha", greyAlpha, true, {10, 10, 10, 20, 30, 30, 30, 40}},
        {"16-bit channels are stripped", rgba16, true, {0x9A, 0x56, 0x12, 0xDE}},
        {"1-bit grey expands", grey1Bit, false, {255, 255, 255, 255, 0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        MemorySource source;
        source.bytes = MakePng(c.fixture);
        Decoded d;
        DecodePngBytes(source, d);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(bool(d.image.has_alpha), c.hasAlpha) << c.name;
        // A second source over the same bytes, because the decode has already moved the first
        // one's position forward.
        MemorySource header;
        header.bytes = source.bytes;
        const tw_image_source h = header.Source();
        tw_decoded_image size{};
        ASSERT_TRUE(tw_read_png_size(&h, &size)) << c.name;
        EXPECT_EQ(bool(size.has_alpha), c.hasAlpha) << c.name << ": the header tells as the decoder does";
        // Keeps the range below inside the buffer. For a two-pixel picture the side is 2, so there
        // are 16 bytes, of which 8 are compared.
        ASSERT_LE(c.firstPixels.size(), size_t(d.image.side) * d.image.side * 4) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(d.image.pixels, d.image.pixels + c.firstPixels.size()), c.firstPixels) << c.name;
    }
}

// Decodes the same file twice, once into a buffer of the decoder's own and once into rows the
// caller owns, and holds the second result against the first.
TEST(ImageDecoder, PngIntoRowsWritesOnlyThePicture) {
    const std::vector<uint8_t> png = MakePng(RgbGradient(5, 3));
    MemorySource square;
    square.bytes = png;
    Decoded reference;
    DecodePngBytes(square, reference);
    ASSERT_TRUE(reference.ok);

    constexpr size_t kPitch = 8 * 4 + 3;  // any pitch, not only whole pixels
    // One row more than the picture has, and 15 spare bytes in each row, all filled with a marker
    // value. Writing past the 20 picture bytes of a row or into the fourth row would disturb it.
    std::vector<uint8_t> rows(kPitch * 4, 0xAB);
    MemorySource source;
    source.bytes = png;
    source.chunk = 5;
    const tw_image_source s = source.Source();
    tw_decoded_image out{};
    ASSERT_TRUE(tw_decode_png_into(&s, rows.data(), kPitch, 5, 3, &out));
    EXPECT_EQ(out.width, 5u);
    EXPECT_EQ(out.height, 3u);
    // The caller keeps ownership of the rows, so there is nothing here to free.
    EXPECT_EQ(out.pixels, nullptr);
    for (size_t y = 0; y < 4; ++y)
        for (size_t i = 0; i < kPitch; ++i) {
            const bool picture = y < 3 && i < 5 * 4;
            // The two buffers step differently: the reference moves 8 * 4 = 32 bytes a row, the
            // caller's rows move 35. The offset i counts bytes within a row, not pixels.
            const uint8_t expected = picture ? reference.image.pixels[y * reference.image.side * 4 + i] : 0xAB;
            ASSERT_EQ(rows[y * kPitch + i], expected) << "row " << y << " byte " << i;
        }

    struct Case {
        const char* name;
        unsigned maxWidth, maxHeight;
        size_t pitch;
    };
    // Each case misses by exactly one: a width of 4 for 5 pixels, a height of 2 for 3 rows, and a
    // pitch of 19 for a 20-byte row.
    const Case refused[] = {
        {"too narrow", 4, 3, kPitch},
        {"too short", 5, 2, kPitch},
        {"pitch shorter than a row", 5, 3, 5 * 4 - 1},
    };
    for (const Case& c : refused) {
        MemorySource again;
        again.bytes = png;
        const tw_image_source a = again.Source();
        // A refusal has to come before the first row is written, so the whole buffer must still
        // hold the marker.
        std::vector<uint8_t> untouched(kPitch * 4, 0xAB);
        EXPECT_FALSE(tw_decode_png_into(&a, untouched.data(), c.pitch, c.maxWidth, c.maxHeight, &out)) << c.name;
        EXPECT_EQ(untouched, std::vector<uint8_t>(kPitch * 4, 0xAB)) << c.name;
        ASSERT_FALSE(again.log.empty()) << c.name;
        EXPECT_EQ(again.log.back(), "Picture larger than its surface") << c.name;
    }
}

// The lower edge of the rounding: 1 is already a power of two, so the side must not grow to 2.
TEST(ImageDecoder, PngOnePixelHasSideOne) {
    MemorySource source;
    source.bytes = MakePng(RgbGradient(1, 1));
    Decoded d;
    DecodePngBytes(source, d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image.side, 1u);
}

TEST(ImageDecoder, PngGammaCorrectsOnlyForeignGamma) {
    PngFixture f;
    f.width = 1;
    f.samples = {128, 64, 255};
    // The gamma of the display itself. Samples stored for it need no correction and have to come
    // through unchanged.
    f.gamma = 1 / 2.2;
    MemorySource display;
    display.bytes = MakePng(f);
    Decoded same;
    DecodePngBytes(display, same);
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.Pixel(0, 0)[2], 128);
    EXPECT_EQ(same.Pixel(0, 0)[1], 64);

    // A gamma of 1 means linear samples, which are brightened for the display. Red 128 becomes 255
    // * (128 / 255) ^ (1 / 2.2), about 186.
    f.gamma = 1.0;
    MemorySource linear;
    linear.bytes = MakePng(f);
    Decoded corrected;
    DecodePngBytes(linear, corrected);
    ASSERT_TRUE(corrected.ok);
    const double expected = 255 * std::pow(128 / 255.0, 1 / 2.2);
    // One step of tolerance leaves room for the rounding of the correction.
    EXPECT_NEAR(corrected.Pixel(0, 0)[2], expected, 1.0);
    // Blue is 255, and full intensity maps to itself under any gamma.
    EXPECT_EQ(corrected.Pixel(0, 0)[0], 255);
}

// Whatever stage a decode fails at, it must return false and leave pixels null, so that the caller
// has nothing to free.
TEST(ImageDecoder, BrokenPngsFailWithoutBuffer) {
    const std::vector<uint8_t> good = MakePng(RgbGradient(20, 20));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    std::vector<uint8_t> badSignature = good;
    badSignature[1] = 'X';
    std::vector<uint8_t> corrupt = good;
    // The signature and the header chunk take the first 33 bytes and stay intact, so the header
    // still reads and the failure comes after it. The end chunk, the last 12 bytes, is left alone
    // as well.
    for (size_t i = 40; i < corrupt.size() - 20; ++i)
        corrupt[i] ^= 0x5A;
    // 20 bytes stop right after the width field. Taking 30 off the end goes past the 12-byte end
    // chunk into the compressed pixels.
    const Case cases[] = {
        {"empty", {}, nullptr},
        {"bad signature", badSignature, nullptr},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "Read Error"},
        {"cut in the pixels", std::vector<uint8_t>(good.begin(), good.end() - 30), "Read Error"},
        {"corrupt data", corrupt, ""},
    };
    for (const Case& c : cases) {
        MemorySource source;
        source.bytes = c.bytes;
        Decoded d;
        DecodePngBytes(source, d);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_EQ(d.image.pixels, nullptr) << c.name;
        // Only the cases that name a message have their last log line compared; the others just
        // have to fail.
        if (c.logged && *c.logged) {
            ASSERT_FALSE(source.log.empty()) << c.name;
            EXPECT_EQ(source.log.back(), c.logged) << c.name;
        }
    }
}

// JPEG is lossy, so the decoded pixels can't be compared with the samples that went in. The test
// compares with what libjpeg itself makes of the same file.
TEST(ImageDecoder, JpegMatchesLibjpegByteForByte) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            rgb.push_back(uint8_t(x * 6));
            rgb.push_back(uint8_t(y * 10));
            rgb.push_back(uint8_t(255 - x * 3));
        }
    MemorySource source;
    source.bytes = MakeJpeg(40, 24, rgb);
    source.chunk = 100;
    Decoded d;
    DecodeJpegBytes(source, d);
    ASSERT_TRUE(d.ok);
    int width = 0, height = 0;
    const std::vector<uint8_t> reference = DecodeJpegReference(source.bytes, &width, &height);
    ASSERT_EQ(d.image.width, unsigned(width));
    ASSERT_EQ(d.image.height, unsigned(height));
    EXPECT_EQ(d.image.side, 64u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = d.Pixel(x, y);
            // The reference is packed, with width * 3 bytes a row in R, G, B order, while the
            // decoded image steps by its side and holds B, G, R, A.
            const uint8_t* r = &reference[(size_t(y) * width + x) * 3];
            ASSERT_EQ(p[0], r[2]);
            ASSERT_EQ(p[1], r[1]);
            ASSERT_EQ(p[2], r[0]);
            ASSERT_EQ(p[3], 255);
        }
    ExpectZeroOutside(d);
}

TEST(ImageDecoder, JpegCutShortDecodesWhatLibjpegMakesOfIt) {
    std::vector<uint8_t> rgb(64 * 64 * 3);
    // Neighbouring samples differ sharply, which makes the coded data long compared with the
    // headers, so half of the file still ends inside the picture data.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 31 % 251);
    std::vector<uint8_t> full = MakeJpeg(64, 64, rgb, 95);
    std::vector<uint8_t> cut(full.begin(), full.begin() + full.size() / 2);
    MemorySource source;
    source.bytes = cut;
    Decoded d;
    DecodeJpegBytes(source, d);
    // Unlike a cut PNG, a cut JPEG counts as decoded: libjpeg warns and fills in the part it has
    // no data for.
    ASSERT_TRUE(d.ok);
    EXPECT_FALSE(source.log.empty());  // the premature end is reported as a warning
    int width = 0, height = 0;
    const std::vector<uint8_t> reference = DecodeJpegReference(cut, &width, &height);
    // One channel is enough to show that the filled-in part matches too; the channel order is
    // covered by the byte-for-byte test.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(d.Pixel(x, y)[2], reference[(size_t(y) * width + x) * 3]) << x << "," << y;
}

// The standard libjpeg error handler ends the process. The decoder has to return false instead,
// and reaching the next case is the proof.
TEST(ImageDecoder, BrokenJpegsFailAndTheProcessGoesOn) {
    const std::vector<uint8_t> good = MakeJpeg(8, 8, std::vector<uint8_t>(8 * 8 * 3, 77));
    std::vector<uint8_t> notJpeg = {'h', 'e', 'l', 'l', 'o'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The 30-byte case holds the start marker and the 20-byte opening, then stops inside the next
    // segment, before any frame size is known.
    const Case cases[] = {
        {"empty file", {}},
        {"not a jpeg", notJpeg},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"only the start marker", {0xFF, 0xD8}},
    };
    for (const Case& c : cases) {
        MemorySource source;
        source.bytes = c.bytes;
        Decoded d;
        DecodeJpegBytes(source, d);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_EQ(d.image.pixels, nullptr) << c.name;
        EXPECT_FALSE(source.log.empty()) << c.name;
    }
}

namespace {

// The PNG with other sides written into its header (and the header's checksum made to match).
std::vector<uint8_t> WithPngSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    // Width and height follow the 8-byte signature, the chunk length and the chunk type, at
    // offsets 16 and 20, high byte first. 16384 is written as 0, 0, 64, 0.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // The checksum covers the 4-byte type and the 13 header bytes, 17 from offset 12, and is
    // stored right behind them at 29. With the old checksum the file would be refused as damaged
    // before its size was looked at.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

}  // namespace

// A few header bytes can ask for a huge buffer. The decoder therefore compares the claimed size
// with the data at hand and with the caller's limits before it allocates.
TEST(ImageDecoder, ClaimedSizesAreCheckedBeforeTheBufferIsMade) {
    std::vector<uint8_t> rgb(40 * 24 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 13 % 256);
    const std::vector<uint8_t> jpeg = MakeJpeg(40, 24, rgb);
    const std::vector<uint8_t> progressive = MakeJpeg(40, 24, rgb, 90, true);
    // 17 x 4104 would get an 8192-pixel square (256 MB); cut after its header it is about 600 bytes.
    std::vector<uint8_t> tall = MakeJpeg(17, 4104, std::vector<uint8_t>(17 * 4104 * 3, 0x80));
    // Leaves 8 bytes of picture data behind the scan header, the number the expected message
    // quotes.
    tall.resize(EndOfFirstScanHeader(tall) + 8);
    // A progressive file whose first scan holds AC coefficients, which can claim any size in a few bytes.
    std::vector<uint8_t> acFirst = progressive;
    // A scan header ends with Ss, Se and one byte of approximation bits, so both fields are
    // reached by stepping back from its end. A DC scan has Ss 0; the range 1 to 5 holds AC
    // coefficients only.
    const size_t scan = EndOfFirstScanHeader(acFirst);
    acFirst[scan - 3] = 1;  // Ss
    acFirst[scan - 2] = 5;  // Se
    const std::vector<uint8_t> png = MakePng(RgbGradient(100, 30));
    // 16384 x 16384 (a 1 GB buffer) with the data of a 100 x 30 picture.
    const std::vector<uint8_t> hugePng = WithPngSize(png, 16384, 16384);
    // The first member bounds the picture's edges and the second the buffer's bytes. A zero leaves
    // that bound out, as the cases that set just one of them and still decode show.
    const tw_image_limits side32{32, 0}, side40{40, 0}, side100{100, 0};
    // A 40 x 24 picture gets a square of side 64, which is 64 * 64 * 4 = 16384 bytes. The pair
    // puts the limit one byte below that and exactly on it.
    const tw_image_limits justUnder{0, 64 * 64 * 4 - 1}, exactly{0, 64 * 64 * 4};
    struct Case {
        const char* name;
        // A reference, so the files are not copied into the table; the vectors above have to
        // outlive it.
        const std::vector<uint8_t>& bytes;
        bool png;
        const tw_image_limits* limits;
        bool decoded;
        const char* logged;  // part of the last log line when refused
    };
    const Case cases[] = {
        {"baseline JPEG with all its data", jpeg, false, nullptr, true, nullptr},
        {"progressive JPEG with all its data", progressive, false, nullptr, true, nullptr},
        {"tall JPEG cut after its header", tall, false, nullptr, false, "needs at least 642 bytes of data, the file holds 8 after its header"},
        {"progressive JPEG starting with AC", acFirst, false, nullptr, false, "does not start with its DC scan"},
        {"JPEG wider than the caller allows", jpeg, false, &side32, false, "40 x 24 is outside 1..32"},
        {"JPEG as wide as the caller allows", jpeg, false, &side40, true, nullptr},
        {"JPEG buffer one byte over the limit", jpeg, false, &justUnder, false, "more than the 16383 allowed"},
        {"JPEG buffer at the limit", jpeg, false, &exactly, true, nullptr},
        {"PNG claiming 16384 x 16384", hugePng, true, nullptr, false, "16384 x 16384 needs at least"},
        {"PNG wider than the caller allows", png, true, &side32, false, "100 x 30 is outside 1..32"},
        {"PNG as wide as the caller allows", png, true, &side100, true, nullptr},
    };
    for (const Case& c : cases) {
        MemorySource source;
        source.bytes = c.bytes;
        source.limits = c.limits;
        Decoded d;
        (c.png ? DecodePngBytes : DecodeJpegBytes)(source, d);
        EXPECT_EQ(d.ok, c.decoded) << c.name;
        // A buffer exists exactly when the decode succeeded.
        EXPECT_EQ(d.image.pixels != nullptr, c.decoded) << c.name;
        if (c.logged) {
            ASSERT_FALSE(source.log.empty()) << c.name;
            // Looks for a part of the line, because the message carries more text around the
            // numbers that matter here.
            EXPECT_NE(source.log.back().find(c.logged), std::string::npos) << c.name << ": " << source.log.back();
        }
    }
}
