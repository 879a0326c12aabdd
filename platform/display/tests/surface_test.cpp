// Surfaces: formats at their true size, locks, converting and keyed blits, flip against blit,
// loss and restore, scripted failures of the device.
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/pixel_memory.h"
#include "platform/display/presenter.h"
#include "platform/display/tests/display_test_support.h"
#include "platform/display/window_presentation.h"
#include "platform/tests/temp_folder.h"
#include "platform/window/window.h"
#include <algorithm>
#include <png.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tw::platform::testing {
namespace {

// Checks each direction on its own: ToArgb is fed the table's `raw`, not the result of FromArgb,
// so a fault in one direction cannot hide a matching fault in the other. The two 32-bit values
// differ wherever a format drops bits.
TEST(PixelFormats, ConvertEachFormatBothWays) {
    struct Case {
        PixelFormat format;
        int bytes;
        uint32_t argb;
        uint32_t raw;
        uint32_t back;
    };
    // Narrowing cuts low bits and widening repeats the high ones. For R5G6B5, 0xFFFF8000 gives red
    // 31, green 0x80 >> 2 = 32 and blue 0, which pack to 0xFC00; on the way back green becomes 32
    // << 2 | 32 >> 4 = 0x82. The A1R5G5B5 rows sit on either side of the one-bit alpha threshold:
    // 0x80 sets the bit and 0x7F does not.
    const Case cases[] = {
        {PixelFormat::X8R8G8B8, 4, 0x12345678, 0xFF345678, 0xFF345678},  // X byte reads 0xFF
        {PixelFormat::A8R8G8B8, 4, 0x12345678, 0x12345678, 0x12345678},
        {PixelFormat::R8G8B8, 3, 0x80A0B0C0, 0x00A0B0C0, 0xFFA0B0C0},
        {PixelFormat::R5G6B5, 2, 0xFFFF8000, 0xFC00, 0xFFFF8200},  // 5/6 bits widen by replication
        {PixelFormat::R5G6B5, 2, 0xFF0000FF, 0x001F, 0xFF0000FF},
        {PixelFormat::X1R5G5B5, 2, 0x00FF0000, 0xFC00, 0xFFFF0000},  // unused top bit set
        {PixelFormat::A1R5G5B5, 2, 0x80FF0000, 0xFC00, 0xFFFF0000},
        {PixelFormat::A1R5G5B5, 2, 0x7F00FF00, 0x03E0, 0x0000FF00},
        {PixelFormat::A4R4G4B4, 2, 0x80FF4010, 0x8F41, 0x88FF4411},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeFormat(c.format).bytesPerPixel, c.bytes);
        EXPECT_EQ(FromArgb(c.format, c.argb), c.raw) << static_cast<int>(c.format);
        EXPECT_EQ(ToArgb(c.format, c.raw), c.back) << static_cast<int>(c.format);
    }
}

// Walks sizes just below, at and above 256 KB, 1.5 MB and 2 MB, because the way a store is
// obtained may change there while its promise must not: zero on arrival and writable to the last
// byte asked for.
TEST(PixelMemory, SmallAndLargeStoresComeZeroedAndWholeWritable) {
    // Either side of the sizes where stores are mapped whole and in huge pages, and sizes not a page multiple.
    const size_t sizes[] = {1,
                            4096,
                            (size_t(256) << 10) - 1,
                            size_t(256) << 10,
                            800 * 600 * 2 + 5,
                            (size_t(3) << 19) - 1,
                            size_t(3) << 19,
                            800 * 600 * 4,
                            (size_t(2) << 20) - 1,
                            size_t(2) << 20,
                            (size_t(4) << 20) + 3};
    for (size_t bytes : sizes) {
        auto* memory = static_cast<uint8_t*>(AllocatePixelMemory(bytes));
        ASSERT_NE(memory, nullptr) << bytes;
        // Counts zeros over the whole store rather than sampling, so one stale byte anywhere fails
        // the size named in the message.
        EXPECT_EQ(std::count(memory, memory + bytes, 0), std::ptrdiff_t(bytes)) << bytes;
        std::fill(memory, memory + bytes, 0x5A);
        EXPECT_EQ(memory[bytes - 1], 0x5A) << bytes;
        FreePixelMemory(memory, bytes);
    }
    // A large surface whose allocator leaves the zeros alone still reads transparent black everywhere.
    std::vector<uint8_t, PixelAllocator<uint8_t>> pixels;
    // Growing the vector goes through PixelAllocator's own element construction, so this covers
    // the allocator as containers use it, beyond the bare calls above.
    pixels.resize(size_t(4) << 20);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), std::ptrdiff_t(pixels.size()));
}

// Ownership is shown by value: each store is filled with its own number, and a last sweep expects
// each to hold that number still. Two stores sharing bytes would leave the earlier one showing the
// later one's number.
TEST(PixelMemory, FreedStoresComeBackZeroedAndLiveOnesNeverShare) {
    // More stores of one size than a chunk holds, each written full, then half of them freed and
    // asked for again: every store handed out reads zero, and no two live ones overlap.
    for (size_t bytes : {size_t(64) << 10, (size_t(256) << 10) + 1, size_t(800) * 600 * 2, size_t(2) << 20,
                         (size_t(4) << 20) + 3}) {
        std::vector<uint8_t*> stores;
        for (int i = 0; i < 40; ++i) {
            auto* memory = static_cast<uint8_t*>(AllocatePixelMemory(bytes));
            ASSERT_NE(memory, nullptr) << bytes;
            EXPECT_EQ(std::count(memory, memory + bytes, 0), std::ptrdiff_t(bytes)) << bytes << " #" << i;
            // The fill is i + 1, so 1 to 40 and never 0. A recycled store that was not cleared
            // therefore cannot pass for a fresh one.
            std::fill(memory, memory + bytes, uint8_t(i + 1));
            stores.push_back(memory);
        }
        // Frees the even indices and leaves their odd neighbours live, so the stores asked for
        // next have to fit around memory that is still in use.
        for (size_t i = 0; i < stores.size(); i += 2)
            FreePixelMemory(stores[i], bytes);
        for (size_t i = 0; i < stores.size(); i += 2) {
            stores[i] = static_cast<uint8_t*>(AllocatePixelMemory(bytes));
            ASSERT_NE(stores[i], nullptr) << bytes;
            EXPECT_EQ(std::count(stores[i], stores[i] + bytes, 0), std::ptrdiff_t(bytes)) << bytes << " again #" << i;
            // Refilled with the same i + 1 as the first time, which lets the final sweep use one
            // formula for kept and replaced stores alike.
            std::fill(stores[i], stores[i] + bytes, uint8_t(i + 1));
        }
        // Runs after the last allocation and fill, since an overlap shows up only once both stores
        // have been written.
        for (size_t i = 0; i < stores.size(); ++i)
            EXPECT_EQ(std::count(stores[i], stores[i] + bytes, uint8_t(i + 1)), std::ptrdiff_t(bytes)) << bytes << " #" << i;
        for (uint8_t* memory : stores)
            FreePixelMemory(memory, bytes);
    }
}

// Resident bytes of this process.
size_t ResidentBytes() {
    // The second number in /proc/self/statm is the resident size, counted in pages, so it is
    // multiplied by the page size. A file that cannot be opened or parsed gives 0; as the `full`
    // reading below, 0 fails the comparison rather than passing it.
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

TEST(PixelMemory, FreedStoresBeyondTheKeptAmountLeaveTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test, so the resident sizes are not compared here. The macro
    // tested above is the one GCC sets; Clang is asked through __has_feature, in a nested #if
    // because a compiler without that feature test could not parse it.
    GTEST_SKIP() << "sanitised builds keep every store on the checked heap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "sanitised builds keep every store on the checked heap";
#endif
#endif
    // About 160 MB of pictures of three pooled sizes and one mapped size, written full, then freed in an
    // order that leaves every chunk partly used for a while: at most the few kept MB stay resident.
    std::vector<std::pair<uint8_t*, size_t>> stores;
    // One round takes 0.25 + 1 + 1.5 + 4 = 6.75 MB, and 24 rounds about 162 MB.
    for (int i = 0; i < 24; ++i)
        for (size_t bytes : {size_t(256) << 10, size_t(1) << 20, (size_t(3) << 19) + 5, size_t(4) << 20}) {
            auto* memory = static_cast<uint8_t*>(AllocatePixelMemory(bytes));
            ASSERT_NE(memory, nullptr);
            // Writing is what makes the pages resident. Without it the first reading would miss
            // most of the memory and there would be nothing to see leaving.
            std::fill(memory, memory + bytes, uint8_t(0x77));
            stores.emplace_back(memory, bytes);
        }
    const size_t full = ResidentBytes();
    // Frees even indices first, then odd ones. With four sizes in a round, the first pass takes
    // the 256 KB and 1.5 MB stores and the second the 1 MB and 4 MB ones.
    for (size_t pass : {0u, 1u})
        for (size_t i = pass; i < stores.size(); i += 2)
            FreePixelMemory(stores[i].first, stores[i].second);
    const size_t after = ResidentBytes();
    // Compares two readings of the same process, so whatever else it holds cancels out. The 64 MB
    // margin is far below the 162 MB written, which leaves room for memory the allocator keeps for
    // reuse.
    EXPECT_LT(after + (size_t(64) << 20), full) << "resident " << (full >> 20) << " MB, then " << (after >> 20) << " MB";
    // And what is handed out again still reads zero.
    auto* again = static_cast<uint8_t*>(AllocatePixelMemory(size_t(1) << 20));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::count(again, again + (size_t(1) << 20), 0), std::ptrdiff_t(size_t(1) << 20));
    FreePixelMemory(again, size_t(1) << 20);
}

// Adds to the shared display fixture a primary surface that has already shown a frame, for the
// tests about captures. The caller owns the returned surface, and when it lets go of it matters to
// the test of a closing display.
class SurfaceTest : public DisplayFixture {
protected:
    // A headless 4 x 3 primary surface that has shown one presented frame.
    std::shared_ptr<Surface> PresentOneFrame() {
        SurfaceDesc d;
        d.kind = SurfaceKind::Primary;
        d.width = 4;
        d.height = 3;
        std::shared_ptr<Surface> primary;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one. On failure the pointer comes back null, so callers
        // assert it before use.
        EXPECT_EQ(mDevice->CreateSurface(d, &primary), DisplayResult::Ok);
        if (primary) {
            auto drawing = Make(SurfaceKind::Offscreen, 4, 3, PixelFormat::X8R8G8B8);
            primary->Blit(nullptr, drawing.get(), nullptr, kBlitPresent);
        }
        return primary;
    }
};

// Covers storage and the lock rules together: a second lock is refused while the first is held, an
// unlock without a lock is refused, and a rectangle that leaves the surface is an error instead of
// being clipped.
TEST_F(SurfaceTest, StoredAtTrueSizeAndUnusedBitsReadSet) {
    auto rgb = Make(SurfaceKind::Offscreen, 5, 2, PixelFormat::R8G8B8);
    EXPECT_EQ(rgb->Pitch(), 16);  // 5 x 3 bytes, rows kept 4-byte aligned
    auto x8 = Make(SurfaceKind::Offscreen, 4, 4, PixelFormat::X8R8G8B8);
    LockedArea area;
    ASSERT_EQ(x8->Lock(nullptr, &area), DisplayResult::Ok);
    EXPECT_EQ(x8->Lock(nullptr, &area), DisplayResult::AlreadyLocked);
    // Zeroes the unused top bytes too. The raw read that follows must still give 0xFF there, so
    // the set bits come from the read or the unlock and not from what the caller stored.
    std::fill(area.bits, area.bits + area.pitch * 4, 0);
    ASSERT_EQ(x8->Unlock(), DisplayResult::Ok);
    EXPECT_EQ(x8->ReadRaw(3, 3), 0xFF000000u);
    EXPECT_EQ(x8->Unlock(), DisplayResult::NotLocked);
    // Right edge 5 lies past the width of 4. The surface is unlocked by now, so the refusal can
    // come from the rectangle alone.
    Rect outside{2, 2, 5, 3};
    EXPECT_EQ(x8->Lock(&outside, &area), DisplayResult::InvalidParams);
}

// Takes two pixels through a 16-bit surface and back, then tries the source key against full
// 32-bit values. The red pixel starts at alpha 0x80 and comes back opaque, since R5G6B5 has
// nowhere to keep alpha.
TEST_F(SurfaceTest, BlitsConvertFillAndHonourTheSourceKey) {
    auto src = Make(SurfaceKind::Offscreen, 2, 1, PixelFormat::A8R8G8B8);
    src->WriteArgb(0, 0, 0x80FF0000);
    src->WriteArgb(1, 0, 0xFFFF00FF);  // magenta: the key
    auto mid = Make(SurfaceKind::Offscreen, 2, 1, PixelFormat::R5G6B5);
    ASSERT_EQ(mid->Blit(nullptr, src.get(), nullptr, kBlitWait), DisplayResult::Ok);
    EXPECT_EQ(mid->ReadRaw(0, 0), 0xF800u);
    auto dst = Make(SurfaceKind::Offscreen, 2, 1, PixelFormat::X8R8G8B8);
    ASSERT_EQ(dst->Blit(nullptr, mid.get(), nullptr, 0), DisplayResult::Ok);
    EXPECT_EQ(dst->ReadArgb(0, 0), 0xFFFF0000u);
    EXPECT_EQ(dst->ReadArgb(1, 0), 0xFFFF00FFu);

    ASSERT_EQ(dst->ColorFill(nullptr, 0x00123456), DisplayResult::Ok);
    EXPECT_EQ(dst->ReadRaw(1, 0), 0xFF123456u);
    src->SetSourceColorKey(0x00FF00FF);  // compared on colour and alpha bits: 0xFFFF00FF is not it
    ASSERT_EQ(dst->BlitFast(0, 0, src.get(), nullptr, kBlitSourceKey), DisplayResult::Ok);
    EXPECT_EQ(dst->ReadArgb(1, 0), 0xFFFF00FFu);
    // The blit before this left magenta in pixel 1. Filling again makes a skipped pixel
    // (0xFF123456) distinguishable from a copied one.
    dst->ColorFill(nullptr, 0x00123456);
    src->SetSourceColorKey(0xFFFF00FF);
    ASSERT_EQ(dst->BlitFast(0, 0, src.get(), nullptr, kBlitSourceKey), DisplayResult::Ok);
    EXPECT_EQ(dst->ReadArgb(0, 0), 0xFFFF0000u);
    EXPECT_EQ(dst->ReadArgb(1, 0), 0xFF123456u);  // keyed pixel left alone
    // Three pixels wide on a surface of two: the blit is refused, not cut down to fit.
    Rect tooWide{0, 0, 3, 1};
    EXPECT_EQ(dst->Blit(&tooWide, src.get(), nullptr, 0), DisplayResult::InvalidParams);
}

// Between the two 32-bit formats a copy keeps each colour and makes the top byte 0xFF; pixels
// outside the rectangle stay as they were.
TEST_F(SurfaceTest, CopiesBetweenX8AndA8KeepColoursAndMakeThemOpaque) {
    struct Case {
        PixelFormat from, to;
    };
    const Case cases[] = {{PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8},
                          {PixelFormat::X8R8G8B8, PixelFormat::A8R8G8B8}};
    for (const Case& c : cases) {
        auto src = Make(SurfaceKind::Offscreen, 5, 2, c.from);
        auto dst = Make(SurfaceKind::Offscreen, 5, 2, c.to);
        for (int x = 0; x < 5; ++x) {
            src->WriteArgb(x, 0, 0x10203040u * uint32_t(x + 1));  // alpha 0x10, 0x20 ... where kept
            dst->WriteArgb(x, 0, 0x7F010203u);
        }
        Rect from{1, 0, 4, 1}, to{2, 0, 5, 1};
        ASSERT_EQ(dst->Blit(&to, src.get(), &from, 0), DisplayResult::Ok);
        // Both pixels were written with the same value and neither is in the target rectangle.
        // Comparing them with each other avoids the top byte, which reads 0x7F in A8R8G8B8 but
        // 0xFF in X8R8G8B8.
        EXPECT_EQ(dst->ReadArgb(1, 0), dst->ReadArgb(0, 0)) << "left of the rectangle untouched";
        // The copy moves source columns 1 to 3 to columns 2 to 4, so target x holds source x - 1,
        // which was written with factor x. At x = 2 that is 0x20406080, expected as 0xFF406080.
        for (int x = 2; x < 5; ++x)
            EXPECT_EQ(dst->ReadRaw(x, 0), (0x10203040u * uint32_t(x)) | 0xFF000000u)
                << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to) << " at " << x;
    }
}

// First copies a surface onto itself one pixel to the right, then stretches two of its pixels over
// a larger surface. The second half depends on what the first left behind.
TEST_F(SurfaceTest, StretchAndOverlappingCopies) {
    auto s = Make(SurfaceKind::Offscreen, 4, 1, PixelFormat::X8R8G8B8);
    for (int x = 0; x < 4; ++x)
        s->WriteArgb(x, 0, 0xFF000000u + x);
    Rect from{0, 0, 3, 1}, to{1, 0, 4, 1};
    // Starting from 0, 1, 2, 3, a plain left-to-right copy would read pixels it had just
    // overwritten and smear 0 across the row. The result must be 0, 0, 1, 2.
    ASSERT_EQ(s->Blit(&to, s.get(), &from, 0), DisplayResult::Ok);
    EXPECT_EQ(s->ReadArgb(3, 0), 0xFF000002u);  // read before written
    auto big = Make(SurfaceKind::Offscreen, 4, 2, PixelFormat::X8R8G8B8);
    Rect one{0, 0, 2, 1};
    // Two columns widen to four and one row to two, so target x 1 comes from source 0 and target x
    // 2 from source 1. Both hold 0xFF000000 by now; 0xFF000001 at x 2 would mean source column 2
    // was read, outside the rectangle.
    ASSERT_EQ(big->Blit(nullptr, s.get(), &one, 0), DisplayResult::Ok);
    EXPECT_EQ(big->ReadArgb(1, 1), 0xFF000000u);
    EXPECT_EQ(big->ReadArgb(2, 1), 0xFF000000u);  // s now holds 0,0,1,2
}

// Stands in for the screen: it keeps the top-left pixel of each presented frame, in order, and
// counts changes to the front made between frames. One pixel is enough because the frames in its
// test are single-colour fills.
class RecordingPresenter : public Presenter {
public:
    void FramePresented(const Surface& front) override { frames.push_back(front.ReadArgb(0, 0)); }
    void FrontChanged(const Surface&) override { ++changes; }
    void CaptureNextFrame(const std::string&) override {}
    std::vector<uint32_t> frames;
    int changes = 0;
};

// Sets the two ways of showing a frame side by side. A flip exchanges the contents of front and
// back, while a blit to a windowed primary copies and leaves its source as it was.
TEST_F(SurfaceTest, FullScreenFlipSwapsWhileWindowBlitKeepsTheBackBuffer) {
    auto presenter = std::make_shared<RecordingPresenter>();
    DisplaySystem::Get().SetPresenter(presenter);
    ASSERT_EQ(mDevice->SetCooperativeLevel(CooperativeLevel::ExclusiveFullScreen), DisplayResult::Ok);
    ASSERT_EQ(mDevice->SetDisplayMode(800, 600, 32), DisplayResult::Ok);
    // No width or height is given for the full-screen primary; it takes them from the display
    // mode, so the mode must be set first.
    SurfaceDesc d;
    d.kind = SurfaceKind::Primary;
    d.backBufferCount = 1;
    std::shared_ptr<Surface> primary;
    ASSERT_EQ(mDevice->CreateSurface(d, &primary), DisplayResult::Ok);
    ASSERT_EQ(primary->Width(), 800);
    auto back = primary->GetBackBuffer();
    back->ColorFill(nullptr, 0x111111);
    ASSERT_EQ(primary->Flip(), DisplayResult::Ok);
    // `back` still names the back buffer after a flip; its contents are what was exchanged. The
    // first flip puts 0x111111 in front, the second brings it back here. A presentation that
    // copied would leave 0x222222 in both.
    back->ColorFill(nullptr, 0x222222);
    ASSERT_EQ(primary->Flip(), DisplayResult::Ok);
    EXPECT_EQ(primary->ReadArgb(5, 5), 0xFF222222u);
    EXPECT_EQ(back->ReadArgb(5, 5), 0xFF111111u);  // the frame before last
    EXPECT_EQ(presenter->frames, (std::vector<uint32_t>{0xFF111111u, 0xFF222222u}));
    EXPECT_EQ(mDevice->PresentedFrameCount(), 2);

    // Both references into the full-screen chain are dropped before the device returns to the
    // normal level, and the same pointer and description then serve the windowed primary.
    primary.reset();
    back.reset();
    ASSERT_EQ(mDevice->SetCooperativeLevel(CooperativeLevel::Normal), DisplayResult::Ok);
    d.backBufferCount = 0;
    d.width = 320;
    d.height = 200;
    ASSERT_EQ(mDevice->CreateSurface(d, &primary), DisplayResult::Ok);
    EXPECT_EQ(primary->Width(), 320);
    auto drawing = Make(SurfaceKind::Offscreen, 320, 200, PixelFormat::X8R8G8B8);
    drawing->ColorFill(nullptr, 0x333333);
    ASSERT_EQ(primary->Blit(nullptr, drawing.get(), nullptr, kBlitWait | kBlitPresent), DisplayResult::Ok);
    EXPECT_EQ(drawing->ReadArgb(0, 0), 0xFF333333u);
    EXPECT_EQ(presenter->frames.back(), 0xFF333333u);
    // A fill on the primary is not a presented frame. The count of exactly 1 also shows that the
    // two flips and the presenting blit were not reported as changes.
    primary->ColorFill(nullptr, 0);  // a cursor-like change between frames
    EXPECT_EQ(presenter->changes, 1);
    EXPECT_EQ(primary->Flip(), DisplayResult::InvalidParams);  // no flip chain in a window
    // The presenter belongs to the DisplaySystem reached through Get(), not to this test's
    // surfaces, so the recorder is replaced once the test is done with it.
    DisplaySystem::Get().SetPresenter(std::make_shared<HeadlessPresenter>());
}

// Loss strikes the first surface and spares the one in system memory. A blit between them is still
// refused, because its source is lost.
TEST_F(SurfaceTest, LossRefusesEverythingUntilRestored) {
    auto s = Make(SurfaceKind::Offscreen, 4, 4, PixelFormat::X8R8G8B8);
    SurfaceDesc sys;
    sys.width = sys.height = 4;
    sys.memory = MemoryKind::System;
    std::shared_ptr<Surface> inSystem;
    ASSERT_EQ(mDevice->CreateSurface(sys, &inSystem), DisplayResult::Ok);
    s->ColorFill(nullptr, 0x445566);
    mDevice->LoseSurfaces();
    LockedArea area;
    EXPECT_EQ(s->Lock(nullptr, &area), DisplayResult::SurfaceLost);
    EXPECT_EQ(s->ColorFill(nullptr, 0), DisplayResult::SurfaceLost);
    EXPECT_EQ(inSystem->Blit(nullptr, s.get(), nullptr, 0), DisplayResult::SurfaceLost);
    EXPECT_FALSE(inSystem->IsLost());
    // Scripts one failing restore. The surface has to stay lost after it, and the next call, with
    // nothing scripted, succeeds.
    DisplaySystem::Get().TestControl().restoreResults = {DisplayResult::WrongMode};
    EXPECT_EQ(mDevice->RestoreAllSurfaces(), DisplayResult::WrongMode);
    EXPECT_TRUE(s->IsLost());
    EXPECT_EQ(mDevice->RestoreAllSurfaces(), DisplayResult::Ok);
    EXPECT_FALSE(s->IsLost());
    EXPECT_EQ(s->ReadArgb(0, 0), 0xFF000000u);  // content does not survive
}

// Scripted results are used up one per call and in order; once the list is empty the device
// answers for itself again, as the third cooperative-level call shows. Later steps reuse `d`,
// `second` and the changed device settings, so their order matters.
TEST_F(SurfaceTest, ScriptedResultsAndLimits) {
    DisplayTestControl& control = DisplaySystem::Get().TestControl();
    control.testCooperativeResults = {DisplayResult::NoExclusiveMode, DisplayResult::WrongMode};
    EXPECT_EQ(mDevice->TestCooperativeLevel(), DisplayResult::NoExclusiveMode);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), DisplayResult::WrongMode);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), DisplayResult::Ok);
    control.cooperativeLevelResults = {DisplayResult::ExclusiveModeAlreadySet};
    EXPECT_EQ(mDevice->SetCooperativeLevel(CooperativeLevel::ExclusiveFullScreen),
              DisplayResult::ExclusiveModeAlreadySet);
    // The refused request above must not leave the device exclusive, so setting a mode fails for
    // that reason first. Once the level is granted, 800 x 601 fails for a different one: no such
    // mode.
    EXPECT_EQ(mDevice->SetDisplayMode(800, 600, 32), DisplayResult::NoExclusiveMode);
    ASSERT_EQ(mDevice->SetCooperativeLevel(CooperativeLevel::ExclusiveFullScreen), DisplayResult::Ok);
    EXPECT_EQ(mDevice->SetDisplayMode(800, 601, 32), DisplayResult::UnsupportedMode);

    // Video memory runs out; system memory does not count.
    control.videoMemory = 100 * 100 * 4;
    std::shared_ptr<Surface> s;
    SurfaceDesc d;
    d.width = d.height = 100;
    d.format = PixelFormat::X8R8G8B8;
    ASSERT_EQ(mDevice->CreateSurface(d, &s), DisplayResult::Ok);
    std::shared_ptr<Surface> second;
    EXPECT_EQ(mDevice->CreateSurface(d, &second), DisplayResult::OutOfVideoMemory);
    d.memory = MemoryKind::System;
    EXPECT_EQ(mDevice->CreateSurface(d, &second), DisplayResult::Ok);
    s.reset();
    EXPECT_EQ(mDevice->GetFreeVideoMemory(), 100u * 100 * 4);

    // Textures: power-of-two sizes, square-only when the device says so, mip chains.
    std::shared_ptr<Surface> tex;
    d.kind = SurfaceKind::Texture;
    d.memory = MemoryKind::System;
    d.width = 48;
    EXPECT_EQ(mDevice->CreateSurface(d, &tex), DisplayResult::InvalidParams);
    d.width = 64;
    d.height = 16;
    // Zero levels asks for the full chain. The width runs 64, 32, 16, 8, 4, 2, 1, which makes 7
    // levels, while the height reaches 1 at level 4 and stays there.
    d.mipLevels = 0;
    ASSERT_EQ(mDevice->CreateSurface(d, &tex), DisplayResult::Ok);
    EXPECT_EQ(tex->MipLevelCount(), 7);
    EXPECT_EQ(tex->MipLevel(6)->Width(), 1);
    EXPECT_EQ(tex->MipLevel(6)->Height(), 1);
    // The same 64 x 16 description that was just accepted is now refused, so the square rule alone
    // makes the difference.
    control.renderDevices[0].squareTexturesOnly = true;
    EXPECT_EQ(mDevice->CreateSurface(d, &tex), DisplayResult::InvalidParams);

    // Flips held pending.
    mDevice->HoldFlipPending(true);
    EXPECT_EQ(second->GetFlipStatus(), DisplayResult::StillDrawing);
    mDevice->HoldFlipPending(false);
    EXPECT_EQ(second->GetFlipStatus(), DisplayResult::Ok);
}

// Separates an adapter that exists but fails (0, scripted) from one that does not exist (3, where
// valid indices are 0 to 2), then works through the ways a render device can be refused.
TEST_F(SurfaceTest, DeviceCreationFailures) {
    DisplayTestControl& control = DisplaySystem::Get().TestControl();
    control.adapterCount = 3;
    control.failingAdapters = {0, 1};
    std::shared_ptr<DisplayDevice> device;
    EXPECT_EQ(DisplaySystem::Get().CreateDevice(0, &device), DisplayResult::Failed);
    EXPECT_EQ(DisplaySystem::Get().CreateDevice(3, &device), DisplayResult::NotFound);
    EXPECT_EQ(DisplaySystem::Get().CreateDevice(2, &device), DisplayResult::Ok);
    EXPECT_EQ(device->AdapterIndex(), 2);

    auto target = Make(SurfaceKind::Offscreen, 8, 8, PixelFormat::X8R8G8B8);
    std::unique_ptr<RenderDevice> render;
    control.createRenderDeviceResults = {DisplayResult::NotInVideoMemory, DisplayResult::NoPaletteAttached};
    EXPECT_EQ(mDevice->CreateRenderDevice(0, target, &render), DisplayResult::NotInVideoMemory);
    EXPECT_EQ(mDevice->CreateRenderDevice(0, target, &render), DisplayResult::NoPaletteAttached);
    // With 16 as the one depth listed, a render device for this 32-bit target is refused. The
    // check after it shows that none of the three failures left anything in the output pointer.
    control.renderDevices[0].renderDepths = {16};
    EXPECT_EQ(mDevice->CreateRenderDevice(0, target, &render), DisplayResult::UnsupportedMode);
    EXPECT_FALSE(render);
    EXPECT_EQ(DisplaySystem::Get().GetDesktop().ColorCount(), -1);
    // Four bits a pixel give 2^4 = 16 colours.
    control.desktop.bitsPerPixel = 4;
    EXPECT_EQ(DisplaySystem::Get().GetDesktop().ColorCount(), 16);
}

// Looks at bytes 1 to 3 of the signature. The buffer starts zeroed, so a missing or empty file
// gives false, which lets the tests use this as a check that the file exists as well.
bool IsPngFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    return std::string(signature + 1, 3) == "PNG";
}

TEST_F(SurfaceTest, HeadlessPresenterWritesRequestedAndNumberedFrames) {
    const std::string dir = MakeTempFolder("display_capture");
    AttachDisplayToWindow(nullptr);  // no window: headless presentation
    // The cast confirms that attaching no window installed a headless presenter, and gives access
    // to its capture folder.
    auto presenter = std::dynamic_pointer_cast<HeadlessPresenter>(DisplaySystem::Get().GetPresenter());
    ASSERT_TRUE(presenter);
    presenter->SetCaptureDir(dir);
    // Asked for before any frame was shown, so the request waits for the first present. That frame
    // is written twice, as next.png and as frame 1; the missing frame 3 further down shows that a
    // requested file uses up no number.
    ASSERT_TRUE(RequestFrameCapture(dir + "/next.png"));  // the input script's "capture"

    std::shared_ptr<Surface> primary = PresentOneFrame();
    ASSERT_TRUE(primary);
    auto drawing = Make(SurfaceKind::Offscreen, 4, 3, PixelFormat::X8R8G8B8);
    primary->Blit(nullptr, drawing.get(), nullptr, kBlitPresent);
    for (const char* name : {"/next.png", "/frame-000001.png", "/frame-000002.png"})
        EXPECT_TRUE(IsPngFile(dir + name)) << name;
    std::ifstream third(dir + "/frame-000003.png");
    EXPECT_FALSE(third.good());
    DisplaySystem::Get().SetPresenter(std::make_shared<HeadlessPresenter>());
}

// A PNG file's pixels as 0xAARRGGBB (alpha 0xFF where the file has none), row after row.
std::vector<uint32_t> ReadPngArgb(const std::string& path, unsigned* width = nullptr) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // libpng needs the structure zeroed and its version set before this call. Either read failure
    // gives an empty vector, which callers catch by checking emptiness or the pixel count.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_BGRA;  // the bytes of 0xAARRGGBB in memory
    // PNG_IMAGE_SIZE counts bytes and depends on the format, so the format has to be chosen first;
    // four bytes make one pixel.
    std::vector<uint32_t> pixels(PNG_IMAGE_SIZE(image) / 4);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    if (width)
        *width = image.width;
    return pixels;
}

// Every presented frame is written with its own picture (one encoding serves the requested file
// and the numbered one): a changed pixel, a return to an earlier picture, another size.
TEST_F(SurfaceTest, EachPresentedFrameIsWrittenWithItsOwnPicture) {
    const std::string dir = MakeTempFolder("display_repeat");
    // A presenter of the test's own, handed surfaces directly, so no device or primary takes part
    // and each call is exactly one frame.
    HeadlessPresenter presenter;
    presenter.SetCaptureDir(dir);
    auto screen = Make(SurfaceKind::Offscreen, 6, 4, PixelFormat::X8R8G8B8);
    auto wider = Make(SurfaceKind::Offscreen, 8, 3, PixelFormat::X8R8G8B8);
    screen->ColorFill(nullptr, 0x203040);
    wider->ColorFill(nullptr, 0x203040);
    presenter.FramePresented(*screen);
    presenter.FramePresented(*screen);
    screen->WriteArgb(5, 3, 0xFFFF0000u);
    // Asked between frames 2 and 3, so asked.png must match frame 3 with its red corner.
    presenter.CaptureNextFrame(dir + "/asked.png");
    presenter.FramePresented(*screen);
    screen->WriteArgb(5, 3, 0xFF203040u);
    // The same picture as frames 1 and 2 but not as the frame just before. Any reuse of an earlier
    // encoding has to compare contents, or frame 4 would show the red corner.
    presenter.FramePresented(*screen);
    // 8 x 3 and 6 x 4 are both 24 pixels of one colour, so the pixel data matches and only the
    // dimensions tell this frame from the last.
    presenter.FramePresented(*wider);

    const auto bytes = [&](const char* name) {
        std::ifstream file(dir + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    // Two missing files would also compare equal, so the first must be shown to have content.
    ASSERT_FALSE(bytes("/frame-000001.png").empty());
    EXPECT_EQ(bytes("/frame-000002.png"), bytes("/frame-000001.png")) << "equal frames, equal files";
    struct Case {
        const char* file;
        unsigned width;
        uint32_t corner;
    };
    const Case cases[] = {{"/frame-000001.png", 6, 0xFF203040u}, {"/frame-000002.png", 6, 0xFF203040u},
                          {"/frame-000003.png", 6, 0xFFFF0000u}, {"/asked.png", 6, 0xFFFF0000u},
                          {"/frame-000004.png", 6, 0xFF203040u}, {"/frame-000005.png", 8, 0xFF203040u}};
    for (const Case& c : cases) {
        unsigned width = 0;
        const std::vector<uint32_t> pixels = ReadPngArgb(dir + c.file, &width);
        ASSERT_FALSE(pixels.empty()) << c.file;
        EXPECT_EQ(width, c.width) << c.file;
        // The last pixel is (5, 3) on the 6 x 4 surface, the one that was changed; the first was
        // never touched and guards against a shifted or flipped picture.
        EXPECT_EQ(pixels.back(), c.corner) << c.file;
        EXPECT_EQ(pixels.front(), 0xFF203040u) << c.file;
    }
}

// A written frame decodes to the surface's own colours in every format, through the straight
// 32-bit path and the converting one alike.
TEST_F(SurfaceTest, WrittenPngHoldsTheSurfaceColoursInEveryFormat) {
    const std::string dir = MakeTempFolder("display_png");
    const PixelFormat formats[] = {PixelFormat::X8R8G8B8, PixelFormat::A8R8G8B8, PixelFormat::R8G8B8,
                                   PixelFormat::R5G6B5,   PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4};
    for (PixelFormat format : formats) {
        auto surface = Make(SurfaceKind::Offscreen, 7, 3, format);
        ASSERT_TRUE(surface);
        LockedArea area;
        ASSERT_EQ(surface->Lock(nullptr, &area), DisplayResult::Ok);
        const int bpp = DescribeFormat(format).bytesPerPixel;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                StorePixel(static_cast<uint8_t*>(area.bits) + y * area.pitch + x * bpp, bpp,
                           FromArgb(format, 0x10000000u * uint32_t(x * 2 + 1) + 0x00C05020u + uint32_t(y * 0x0A1B03)));
        // Alpha climbs from 0x10 to 0xD0 in steps of 0x20, crossing the one-bit threshold between
        // x = 3 (0x70) and x = 4 (0x90). The row term changes the colour without carrying into
        // alpha: row 2 adds 0x143606 to 0xC05020, giving 0xD48626.
        ASSERT_EQ(surface->Unlock(), DisplayResult::Ok);

        const std::string path = dir + "/surface.png";
        ASSERT_TRUE(WriteSurfacePng(*surface, path)) << static_cast<int>(format);
        const std::vector<uint32_t> read = ReadPngArgb(path);
        ASSERT_EQ(read.size(), 21u);
        // Expected values are read back from the surface instead of taken from the formula,
        // because the narrower formats have already dropped bits.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(read[y * 7 + x], surface->ReadArgb(x, y))
                    << static_cast<int>(format) << " at " << x << "," << y;
    }
}

// A capture still waiting for a next frame when the display closes takes the last one; with no
// frame ever presented there is nothing to take, and the end says so.
TEST_F(SurfaceTest, CaptureStillWaitingWhenTheDisplayClosesTakesTheLastFrame) {
    const std::string dir = MakeTempFolder("display_last");
    AttachDisplayToWindow(nullptr);
    std::shared_ptr<Surface> primary = PresentOneFrame();
    ASSERT_TRUE(primary);
    // This call waits for the next frame even though one has been shown, unlike
    // RequestFrameCapture, which writes the current front at once.
    DisplaySystem::Get().CaptureNextFrame(dir + "/last.png");  // then the program ends
    EXPECT_FALSE(IsPngFile(dir + "/last.png"));
    // Letting go of the last reference to the primary is what closes the display here, and the
    // waiting capture is written during that release.
    primary.reset();
    EXPECT_TRUE(IsPngFile(dir + "/last.png"));

    ::testing::internal::CaptureStderr();
    {
        // The inner scope ends the presenter's life while stderr is still being captured, since
        // its message is printed on destruction.
        HeadlessPresenter presenter;
        presenter.CaptureNextFrame(dir + "/never.png");
    }
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("capture " + dir + "/never.png not taken"),
              std::string::npos);
}

// The input script's capture writes the front as it stands when the command runs: the frame
// shown last with what the cursor drew on it since, not a frame presented later. Before any
// frame was shown it takes the first one.
TEST_F(SurfaceTest, CaptureWritesTheFrontAsItStandsWhenAsked) {
    // Two requests made at different times: the first has no front to write and is held for the
    // first frame, the second is written during the call.
    const std::string dir = MakeTempFolder("display_now");
    AttachDisplayToWindow(nullptr);
    ASSERT_TRUE(RequestFrameCapture(dir + "/first.png"));
    EXPECT_FALSE(IsPngFile(dir + "/first.png")) << "nothing shown yet";
    SurfaceDesc d;
    d.kind = SurfaceKind::Primary;
    d.width = 4;
    d.height = 3;
    std::shared_ptr<Surface> primary;
    ASSERT_EQ(mDevice->CreateSurface(d, &primary), DisplayResult::Ok);
    auto drawing = Make(SurfaceKind::Offscreen, 4, 3, PixelFormat::X8R8G8B8);
    auto present = [&](uint32_t colour) {
        drawing->ColorFill(nullptr, colour);
        primary->Blit(nullptr, drawing.get(), nullptr, kBlitPresent);
    };
    present(0x00FF0000u);
    present(0x0000FF00u);
    // Pixel (3, 2) is the last of the 12, so the pixel list's front shows the presented frame and
    // its back shows what was drawn over it.
    primary->WriteArgb(3, 2, 0xFF0000FFu);  // the cursor, between frames
    ASSERT_TRUE(RequestFrameCapture(dir + "/now.png"));
    EXPECT_TRUE(IsPngFile(dir + "/now.png")) << "written when asked";
    // A later yellow frame. If now.png had been put off until the next present, both of its
    // checked pixels would be yellow instead of green and blue.
    present(0x00FFFF00u);
    struct Case {
        const char* file;
        uint32_t first, last;
    };
    const Case cases[] = {{"/first.png", 0xFFFF0000u, 0xFFFF0000u}, {"/now.png", 0xFF00FF00u, 0xFF0000FFu}};
    for (const Case& c : cases) {
        const std::vector<uint32_t> pixels = ReadPngArgb(dir + c.file);
        ASSERT_EQ(pixels.size(), 12u) << c.file;
        EXPECT_EQ(pixels.front(), c.first) << c.file;
        EXPECT_EQ(pixels.back(), c.last) << c.file;
    }
}

}  // namespace
}  // namespace tw::platform::testing
