// The span kernels and the colour runs' arithmetic against their scalar references: narrow
// unit-step span lists against the row path, mixed spans against mixing then blending, constant
// rectangles against the kernels, premultiplied adds against a plain sum, column tables against
// the scalar filter, the runs' Over blend and coordinate floors.
#include "platform/display/colour_runs.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/span_kernels.h"
#include "platform/display/texel_rows.h"
#include "platform/display/triangle_setup.h"
#include "platform/display/tests/display_test_support.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace tw::platform::testing {
namespace {

// Surfaces made through the display fixture (textures and plain surfaces for the kernels to read).
class SpanKernelTest : public DisplayFixture {};

TEST_F(SpanKernelTest, NarrowUnitStepSpansMatchTheRowPath) {
    // The narrow kernel straight on span lists, against the forced-scalar row path: rows drawn
    // whole, rows split into a left and a right part at different v (as where a quad's halves
    // round v apart), parts of rows (clipped quads); rows one texel apart, closer and further,
    // above and below the texture; texel rows of 16, 8, 12 and 5; every addressing mode,
    // edge columns past the texture; every blend, modulated or not, constant alpha, alpha tests.
    // Target rows are wider than the quad, and nothing outside the spans may change.
    std::mt19937 random(808);
    constexpr int kPitch = 24, kRows = 14, kLeft = 3;
    const TextureAddress modes[] = {TextureAddress::Wrap, TextureAddress::Mirror, TextureAddress::Clamp};
    const SpanBlend blends[] = {SpanBlend::None, SpanBlend::Over, SpanBlend::Add};
    int trial = 0;
    for (int textureWidth : {16, 8, 12, 5}) {
        // (Textures are powers of two; other widths, which the kernel also takes, from a plain surface.)
        const bool power = (textureWidth & (textureWidth - 1)) == 0;
        auto texture = Make(power ? SurfaceKind::Texture : SurfaceKind::Offscreen, textureWidth, 8, PixelFormat::A8R8G8B8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < textureWidth; ++x) {
                const uint32_t texel = static_cast<uint32_t>(random());
                texture->WriteArgb(x, y, (x + y) % 4 == 0 ? texel & 0x00FFFFFFu : (x + y) % 4 == 1 ? texel | 0xFF000000u : texel);
            }
        const NarrowUnitStep base{reinterpret_cast<const uint32_t*>(texture->Row(0)), texture->Pitch() / 4,
                                  textureWidth, 8, TextureAddress::Wrap, TextureAddress::Wrap, 0, 0, 0};
        for (int columns : {16, 13, 8, 6})
            for (int round = 0; round < 18; ++round, ++trial) {
                NarrowUnitStep t = base;
                t.addressU = modes[round % 3];
                t.addressV = modes[(round / 3) % 3];
                t.columns = columns;
                const int64_t ru = static_cast<int64_t>(random() % 2400) - 1200;  // x0 from -5 to 4
                t.x0 = static_cast<int>(ru >> 8);
                t.wx = static_cast<uint32_t>(ru & 255);
                SpanParams p;
                p.blend = blends[trial % 3];
                const bool modulate = round % 4 == 1;
                p.mulR = modulate ? random() & 0xFF : 255;
                p.mulG = modulate ? random() & 0xFF : 255;
                p.mulB = modulate ? random() & 0xFF : 255;
                p.alphaFromTexel = round % 5 != 4;
                p.mulA = p.alphaFromTexel && !modulate ? 255 : random() & 0xFF;
                p.alphaRef = round % 6 == 5 ? 128 : round % 2;
                std::vector<uint32_t> expected(kPitch * kRows);
                for (uint32_t& d : expected)
                    d = 0xFF000000u | (static_cast<uint32_t>(random()) & 0xFFFFFFu);
                std::vector<uint32_t> actual = expected;
                const int64_t step = round % 4 == 0 ? 256 : round % 4 == 1 ? 90 : round % 4 == 2 ? 700 : 256;
                int64_t rv = static_cast<int64_t>(random() % 1200) - 600;
                std::vector<UnitStepSpan> spans[2];
                for (int row = 0; row < kRows; ++row, rv += step) {
                    const int kind = static_cast<int>(random() % 4);
                    for (int k = 0; k < 2; ++k) {
                        uint32_t* dst = (k ? actual : expected).data() + row * kPitch + kLeft;
                        if (kind <= 1) {  // whole
                            spans[k].push_back(UnitStepSpan{dst, 0, columns, rv});
                        } else if (kind == 2) {  // split, the right part a little further down or up
                            const int at = 1 + (row * 5) % (columns - 1);
                            spans[k].push_back(UnitStepSpan{dst, 0, at, rv});
                            spans[k].push_back(UnitStepSpan{dst + at, at, columns - at, rv + (row % 2 ? 1 : -1)});
                        } else {  // a part
                            const int from = row % columns, n = 1 + (row * 7) % (columns - from);
                            spans[k].push_back(UnitStepSpan{dst + from, from, n, rv});
                        }
                    }
                }
                ForceScalarSpans(true);
                BlendUnitStepSpans(texture.get(), t.addressU, t.addressV, ru, columns, spans[0].data(),
                                   static_cast<int>(spans[0].size()), p);
                ForceScalarSpans(false);
                const bool taken =
                    BlendNarrowUnitStepSpans(t, spans[1].data(), static_cast<int>(spans[1].size()), p);
                EXPECT_EQ(taken, Avx2Available());
                if (!taken)
                    BlendUnitStepSpans(texture.get(), t.addressU, t.addressV, ru, columns, spans[1].data(),
                                       static_cast<int>(spans[1].size()), p);
                ASSERT_EQ(actual, expected) << "texture width " << textureWidth << " columns " << columns
                                            << " round " << round << " blend " << static_cast<int>(p.blend);
            }
    }
}

TEST(SpanKernels, MixedSpansMatchMixingThenBlending) {
    // Texels mixed down from two rows and blended in one pass must give what mixing them first
    // and blending the row gives: every blend, tails of every length, transparent and opaque
    // runs (the kernels' short cuts), alpha tests, constant alpha, modulation.
    std::mt19937 random(8);
    const SpanBlend blends[] = {SpanBlend::None, SpanBlend::Over, SpanBlend::Add, SpanBlend::Factors};
    for (bool scalar : {false, true})
        for (SpanBlend blend : blends)
            for (int trial = 0; trial < 60; ++trial) {
                ForceScalarSpans(scalar);
                SpanParams p;
                p.blend = blend;
                const bool modulate = trial % 2 == 0;
                p.mulR = modulate ? random() & 0xFF : 255;
                p.mulG = modulate ? random() & 0xFF : 255;
                p.mulB = modulate ? random() & 0xFF : 255;
                p.mulA = modulate ? random() & 0xFF : 255;
                p.alphaFromTexel = trial % 5 != 0;
                p.alphaRef = trial % 7 == 0 ? 150 : trial % 3;
                p.srcFactor = BlendFactor::SrcColor;
                p.dstFactor = BlendFactor::InvSrcAlpha;
                const int width = 1 + trial % 37;
                std::vector<uint32_t> top(width), bottom(width), target(static_cast<size_t>(width) * 2);
                for (int j = 0; j < width; ++j) {
                    top[j] = static_cast<uint32_t>(random());
                    bottom[j] = static_cast<uint32_t>(random());
                    if (trial % 4 == 1 && j < 16) {  // a transparent run, then an opaque one
                        top[j] &= 0x00FFFFFFu;
                        bottom[j] &= 0x00FFFFFFu;
                    } else if (trial % 4 == 3 && j < 16) {
                        top[j] |= 0xFF000000u;
                        bottom[j] |= 0xFF000000u;
                    }
                }
                for (uint32_t& d : target)
                    d = 0xFF000000u | (static_cast<uint32_t>(random()) & 0xFFFFFFu);
                std::vector<uint32_t> expected = target;
                // (All of the bottom row, 256, now and then: past the lerp's own weights.)
                const uint32_t weights[2] = {trial % 10 == 3 ? 256u : static_cast<uint32_t>(random() % 257), 0};
                for (int r = 0; r < 2; ++r) {
                    std::vector<uint32_t> row(width);
                    for (int j = 0; j < width; ++j)
                        row[j] = MixTexels(top[j], bottom[j], weights[r]);
                    BlendSpanScalar(expected.data() + r * width, row.data(), width, p);
                }
                const MixedSpan spans[2] = {{target.data(), top.data(), bottom.data(), width, weights[0]},
                                            {target.data() + width, top.data(), bottom.data(), width, weights[1]}};
                BlendMixedSpans(spans, 2, p);
                ForceScalarSpans(false);
                ASSERT_EQ(target, expected) << "scalar " << scalar << " blend " << static_cast<int>(blend) << " trial "
                                            << trial;
            }
}

TEST(SpanKernels, ConstantRectanglesMatchTheKernels) {
    // One texel over a whole rectangle: filled, shaded once for short runs, or through the
    // kernels; every way must give what the kernels give with a row of that texel.
    std::mt19937 random(5);
    const SpanBlend blends[] = {SpanBlend::None, SpanBlend::Over, SpanBlend::Add, SpanBlend::Factors};
    for (SpanBlend blend : blends)
        for (int width : {1, 3, 15, 16, 37})
            for (int trial = 0; trial < 40; ++trial) {
                SpanParams p;
                p.blend = blend;
                p.mulR = random() & 0xFF;
                p.mulG = random() & 0xFF;
                p.mulB = random() & 0xFF;
                p.mulA = trial % 4 == 0 ? 255 : random() & 0xFF;
                p.alphaFromTexel = trial % 3 != 0;
                p.alphaRef = trial % 5 == 0 ? 200 : trial % 2;
                p.srcFactor = BlendFactor::InvDestColor;
                p.dstFactor = BlendFactor::DestColor;
                const uint32_t texel = trial % 6 == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(random());
                const int height = 3;
                std::vector<uint32_t> expected(static_cast<size_t>(width) * height), actual;
                for (uint32_t& d : expected)
                    d = 0xFF000000u | (static_cast<uint32_t>(random()) & 0xFFFFFFu);
                actual = expected;
                const std::vector<uint32_t> row(static_cast<size_t>(width), texel);
                BlendRect(expected.data(), width, row.data(), 0, width, height, p);
                BlendConstantRect(actual.data(), width, texel, width, height, p);
                ASSERT_EQ(actual, expected)
                    << "blend " << static_cast<int>(blend) << " width " << width << " trial " << trial;
            }
}

TEST(SpanKernels, PremultipliedAddRectanglesSaturateEveryChannel) {
    // Premultiplied texels added to a target wider and taller than the rectangle: widths around
    // the eight-pixel groups (16 is the particles' own row kernel), heights either side of the
    // rows asked for ahead, with and without an alpha test. Channels saturate at 255, alpha is
    // 255, pixels below the reference and everything outside the rectangle are left alone.
    std::mt19937 random(33);
    constexpr int kPitch = 40, kTop = 2, kLeft = 3;
    for (int width : {1, 7, 8, 9, 15, 16, 17, 24, 33})
        for (int height : {1, 16, 33})
            for (uint32_t alphaRef : {0u, 1u, 128u}) {
                SpanParams p;
                p.blend = SpanBlend::Add;
                p.premultiplied = true;
                p.alphaRef = alphaRef;
                std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
                for (uint32_t& t : texels) {
                    // Premultiplied: no colour above its alpha (transparent texels add nothing).
                    const uint32_t a = random() & 0xFF;
                    t = a << 24 | (random() % (a + 1)) << 16 | (random() % (a + 1)) << 8 | random() % (a + 1);
                }
                std::vector<uint32_t> target(static_cast<size_t>(kPitch) * (height + 2 * kTop));
                for (uint32_t& d : target)
                    d = 0xFF000000u | (static_cast<uint32_t>(random()) & 0xFFFFFFu);
                std::vector<uint32_t> expected = target;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const uint32_t s = texels[static_cast<size_t>(y) * width + x];
                        uint32_t& d = expected[static_cast<size_t>(y + kTop) * kPitch + kLeft + x];
                        if ((s >> 24) < alphaRef)
                            continue;
                        uint32_t out = 0xFF000000u;
                        for (int shift = 0; shift < 24; shift += 8)
                            out |= std::min<uint32_t>(255, ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF)) << shift;
                        d = out;
                    }
                BlendRect(target.data() + kTop * kPitch + kLeft, kPitch, texels.data(), width, width, height, p);
                ASSERT_EQ(target, expected) << "width " << width << " height " << height << " reference " << alphaRef;
            }
}

TEST(SpanKernels, ColumnTablesFilterAsTheScalarReference) {
    // A scaled quad's columns filtered across a row by the chosen filter (windows of 16 texels
    // where a group's texels fit in them, gathers where not) against the scalar one: magnified,
    // unscaled, minified up to and past two texels a column (a group's eight columns spanning 16
    // texels, then more); starts before, inside and near the end of the row, where a window must
    // start further left to stay in it; rows narrower than a window; every addressing mode;
    // tables filled from a later group on top of an older table (a shifted run's). The row is
    // the end of its allocation, so a read past it is a sanitizer report.
    std::mt19937 random(44);
    const TextureAddress modes[] = {TextureAddress::Wrap, TextureAddress::Mirror, TextureAddress::Clamp};
    const int64_t steps[] = {20000, 65536, 100000, 131072, 140000, 300000};
    int windows = 0;
    for (int textureWidth : {8, 16, 17, 64})
        for (TextureAddress mode : modes)
            for (int64_t step : steps)
                for (int trial = 0; trial < 6; ++trial) {
                    std::vector<uint32_t> row(static_cast<size_t>(textureWidth));
                    for (uint32_t& t : row)
                        t = static_cast<uint32_t>(random());
                    const int columns = 1 + static_cast<int>(random() % 40);
                    const int64_t start = static_cast<int64_t>(random() % (textureWidth * 65536 + 131072)) - 65536;
                    const int from = trial % 3 == 2 ? 8 * static_cast<int>(random() % ((columns + 7) / 8)) : 0;
                    ColumnTable table;
                    if (from > 0)  // an older table underneath, of other columns
                        FillColumnTable(&table, start / 2, step * 2, 0, columns, textureWidth, mode);
                    FillColumnTable(&table, start, step, from, columns, textureWidth, mode);
                    const int end = (columns + 7) & ~7;
                    for (int g = from / 8; g < end / 8; ++g)
                        windows += table.window[static_cast<size_t>(g)] >= 0;
                    std::vector<uint32_t> expected(static_cast<size_t>(end)), actual(expected.size());
                    ForceScalarSpans(true);
                    ChooseTexelRowFilter()(row.data(), table, from, end, expected.data());
                    ForceScalarSpans(false);
                    ChooseTexelRowFilter()(row.data(), table, from, end, actual.data());
                    for (int c = from; c < columns; ++c) {
                        // The reference's own texels: the rounded position's pair, addressed.
                        const int64_t ru = (start + step * c + 128) >> 8;
                        const int x0 = static_cast<int>(ru >> 8);
                        const uint32_t want = MixTexels(row[static_cast<size_t>(AddressTexel(x0, textureWidth, mode))],
                                                        row[static_cast<size_t>(AddressTexel(x0 + 1, textureWidth, mode))],
                                                        static_cast<uint32_t>(ru & 255));
                        ASSERT_EQ(expected[static_cast<size_t>(c)], want) << "column " << c;
                    }
                    ASSERT_TRUE(std::equal(actual.begin() + from, actual.end(), expected.begin() + from))
                        << "width " << textureWidth << " mode " << static_cast<int>(mode) << " step " << step
                        << " start " << start << " columns " << columns << " from " << from;
                }
    EXPECT_GT(windows, 0);  // the window path was taken
}

TEST(ColourRunCoordinates, FloorsOfHalfStepsMatchTheLinePath) {
    // The run path's floors of s - 0.5 and s + 0.5 against the line path's, on halves and
    // integers and the floats either side of them, values too small to matter, the ends of the
    // coordinate range, and random bit patterns of every exponent.
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1e-30f,
                                 -1e-30f,
                                 1e-45f,
                                 -1e-45f,
                                 0.00390625f,
                                 -0.00390625f,
                                 static_cast<float>(kMaxCoord) - 0.0625f,
                                 -static_cast<float>(kMaxCoord) + 0.0625f};
    for (float base = -2048.0f; base <= 2048.0f; base += 0.25f)
        for (float v : {base, std::nextafter(base, -INFINITY), std::nextafter(base, INFINITY)})
            values.push_back(v);
    for (float big : {524287.5f, 1048575.5f, -1048575.5f, 1048575.0f, 700000.25f})
        for (float v : {big, std::nextafter(big, -INFINITY), std::nextafter(big, INFINITY)})
            values.push_back(v);
    std::mt19937 random(9);
    while (values.size() < 400000) {
        const uint32_t bits = static_cast<uint32_t>(random());
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::fabs(v) < kMaxCoord)
            values.push_back(v);
    }
    for (float v : values) {
        ASSERT_EQ(FloorMinusHalf(v), FloorToInt(static_cast<double>(v) - 0.5)) << std::hexfloat << v;
        ASSERT_EQ(FloorPlusHalf(v), FloorToInt(static_cast<double>(v) + 0.5)) << std::hexfloat << v;
    }
}

TEST(SpanKernels, OverBlendInLanesMatchesTheKernels) {
    // Every alpha, source channel and destination channel (each channel of the pixel different),
    // pixel by pixel and as a run.
    std::vector<uint32_t> pixels(256), run(256);
    for (uint32_t d = 0; d < 256; ++d)
        pixels[d] = (d ^ 0xC3u) << 24 | d << 16 | (255 - d) << 8 | ((d * 7) & 0xFF);
    SpanParams p;
    p.blend = SpanBlend::Over;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) {
            const ShadedTexel s{c, 255 - c, c ^ 0x5Au, a};
            const uint64_t source = OverSource(s);
            run = pixels;
            BlendOverRun(run.data(), 256, source, 255 - a);
            for (uint32_t d = 0; d < 256; ++d) {
                const uint32_t expected = BlendShaded(s, pixels[d], p);
                ASSERT_EQ(BlendOverSpread(pixels[d], source, 255 - a), expected)
                    << "alpha " << a << " colour " << c << " pixel " << std::hex << pixels[d];
                ASSERT_EQ(run[d], expected)
                    << "run: alpha " << a << " colour " << c << " pixel " << std::hex << pixels[d];
            }
        }
}

}  // namespace
}  // namespace tw::platform::testing
