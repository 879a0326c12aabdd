// The sound device: cursors, one-shots and loops, volume, resampling, mixing and lost buffers.
#include "platform/audio/sound_device.h"
#include <gtest/gtest.h>
#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace tw::platform;

namespace {

// Checks the sound device mainly through manual devices, where playback moves only when a test
// renders, so cursors and samples can be compared exactly. Tests fill a buffer through Lock and
// Unlock, play it, and look at the frames that RenderFrames returns. The last test instead opens
// real SDL output and has to wait for its audio thread.
const PcmFormat kStereo44{44100, 2, 16};

// Renders frames from a manual device and returns the interleaved stereo samples.
std::vector<int16_t> RenderFrames(SoundDevice& device, int frames) {
    std::vector<int16_t> out(size_t(frames) * 2, 0);
    device.Render(out.data(), frames);
    return out;
}

// Fills a whole buffer with frame-numbered samples: left = frame + 1, right = -(frame + 1).
void FillNumbered(SoundBuffer& buffer) {
    const uint32_t frames = buffer.GetSize() / uint32_t(buffer.GetFormat().BlockAlign());
    auto* data = reinterpret_cast<int16_t*>(buffer.Lock(0, buffer.GetSize()));
    ASSERT_NE(data, nullptr);
    for (uint32_t f = 0; f < frames; ++f) {
        // Numbering starts at 1 so that the first frame differs from silence, and the opposite
        // sign on the right shows swapped channels.
        data[2 * f] = int16_t(f + 1);
        data[2 * f + 1] = int16_t(-int(f + 1));
    }
    buffer.Unlock();
}

}  // namespace

TEST(SoundDevice, CursorsFollowTheMixAndTheWriteCursorLeadsByTenMilliseconds) {
    auto device = SoundDevice::CreateManual();
    auto buffer = device->CreateBuffer(kStereo44, 4 * 4410);  // 100 ms
    ASSERT_TRUE(buffer);
    // Starting from 1 proves that GetCursors really wrote the zeros.
    uint32_t play = 1, write = 1;
    buffer->GetCursors(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);  // stopped: both at the position

    ASSERT_TRUE(buffer->Play(true));
    buffer->GetCursors(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 441u * 4);
    RenderFrames(*device, 1000);
    buffer->GetCursors(&play, &write);
    EXPECT_EQ(play, 1000u * 4);
    EXPECT_EQ(write, 1441u * 4);
    // The play cursor reaches frame 4200; 441 more is 4641, which wraps to 231 in a buffer of 4410
    // frames.
    RenderFrames(*device, 3200);  // the write cursor wraps first
    buffer->GetCursors(&play, &write);
    EXPECT_EQ(play, 4200u * 4);
    EXPECT_EQ(write, (4200u + 441u - 4410u) * 4);
    // Frame 4500 wraps to 90.
    RenderFrames(*device, 300);  // then the play cursor
    buffer->GetCursors(&play, &write);
    EXPECT_EQ(play, 90u * 4);

    buffer->Stop();
    RenderFrames(*device, 100);
    buffer->GetCursors(&play, &write);
    EXPECT_EQ(play, 90u * 4);  // stopping keeps the position
    EXPECT_EQ(write, 90u * 4);
}

// Three output frames at half rate put the position at 1.5. The cursor drops the fraction before
// the lead is added, so both offsets stay on whole 2-byte frames.
TEST(SoundDevice, WriteCursorIsBlockAlignedAtOddRates) {
    auto device = SoundDevice::CreateManual();
    auto buffer = device->CreateBuffer(PcmFormat{22050, 1, 16}, 2 * 22050);
    ASSERT_TRUE(buffer);
    buffer->Play(true);
    RenderFrames(*device, 3);  // 1.5 source frames
    uint32_t play = 0, write = 0;
    buffer->GetCursors(&play, &write);
    EXPECT_EQ(play, 2u);                // frame 1
    EXPECT_EQ(write, (1u + 221u) * 2);  // 10 ms of 22050 is 220.5 frames, rounded up
}

TEST(SoundDevice, OneShotPlaysOnceAndRewindsWhileLoopingRepeats) {
    for (bool looping : {false, true}) {
        auto device = SoundDevice::CreateManual();
        auto buffer = device->CreateBuffer(kStereo44, 4 * 100);
        ASSERT_TRUE(buffer);
        FillNumbered(*buffer);
        buffer->Play(looping);
        const auto out = RenderFrames(*device, 250);
        for (int f = 0; f < 250; ++f) {
            // A one-shot gives 1 to 100 and then silence; a loop starts over, so frame 249 is 50
            // again.
            const int expected = looping || f < 100 ? f % 100 + 1 : 0;
            ASSERT_EQ(out[2 * f], expected) << "looping " << looping << " frame " << f;
            ASSERT_EQ(out[2 * f + 1], -expected) << "looping " << looping << " frame " << f;
        }
        uint32_t play = 1, write = 1;
        buffer->GetCursors(&play, &write);
        EXPECT_EQ(buffer->IsPlaying(), looping);
        if (!looping) {
            EXPECT_EQ(play, 0u);
            EXPECT_EQ(write, 0u);
        } else {
            // 250 frames are two full rounds of 100 and 50 more.
            EXPECT_EQ(play, 50u * 4);
        }
    }
}

TEST(SoundDevice, VolumeIsHundredthsOfADecibel) {
    struct Case {
        int volume;
        int16_t expected;
    };
    // At -9999 the gain still rounds up to 1 of 65536, but 20000 × 1 shifted right by 16 is 0.
    const Case cases[] = {
        {0, 20000},     // unity passes samples unchanged
        {-600, 10024},  // 10^(-0.3) = 0.501
        {-2500, 1125},  // 10^(-1.25) = 0.0562
        {-9999, 0},     // nearly silent rounds to nothing at this level
        {-10000, 0},    // exactly silent
        {-20000, 0},    // clamped to silent
        {500, 20000},   // clamped to unity
    };
    for (const Case& c : cases) {
        auto device = SoundDevice::CreateManual();
        auto buffer = device->CreateBuffer(kStereo44, 4 * 10);
        auto* data = reinterpret_cast<int16_t*>(buffer->Lock(0, buffer->GetSize()));
        for (int i = 0; i < 20; ++i)
            data[i] = 20000;
        buffer->Unlock();
        buffer->SetVolume(c.volume);
        buffer->Play(true);
        const auto out = RenderFrames(*device, 4);
        // The mixer's shift rounds down, so -600 gives 10023 and -2500 gives 1124, each one below
        // the rounded figure in the table.
        EXPECT_NEAR(out[0], c.expected, 1) << "volume " << c.volume;
        EXPECT_EQ(out[0], out[1]);
    }
    EXPECT_NEAR(GainFromVolume(-2500), 0.0562, 0.0001);
    // Exact equality holds because silence returns early; the power formula alone would give
    // 0.00001.
    EXPECT_EQ(GainFromVolume(-10000), 0.0);
    EXPECT_EQ(GainFromVolume(0), 1.0);
}

TEST(SoundDevice, MonoAtHalfRateIsInterpolatedIntoBothSides) {
    auto device = SoundDevice::CreateManual();
    auto buffer = device->CreateBuffer(PcmFormat{22050, 1, 16}, 2 * 4);
    auto* data = reinterpret_cast<int16_t*>(buffer->Lock(0, 8));
    const int16_t ramp[4] = {0, 1000, 2000, 3000};
    std::copy(ramp, ramp + 4, data);
    buffer->Unlock();
    buffer->Play(false);
    const auto out = RenderFrames(*device, 10);
    // Each source frame lasts two output frames, with the midpoint in between. Output 7 lies at
    // 3.5, where a one-shot has no next frame and holds 3000; output 8 finds the end and stays
    // silent.
    const int16_t expected[10] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0};
    for (int f = 0; f < 10; ++f) {
        EXPECT_EQ(out[2 * f], expected[f]) << "frame " << f;
        EXPECT_EQ(out[2 * f + 1], expected[f]) << "frame " << f;
    }
    // Stopping took the ninth frame: after only eight, the position would rest at the end with the
    // buffer still playing.
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST(SoundDevice, BuffersAreSummedAndClamped) {
    auto device = SoundDevice::CreateManual();
    auto a = device->CreateBuffer(kStereo44, 4 * 4);
    auto b = device->CreateBuffer(kStereo44, 4 * 4);
    for (auto* buffer : {a.get(), b.get()}) {
        auto* data = reinterpret_cast<int16_t*>(buffer->Lock(0, 16));
        const int16_t values[8] = {20000, -20000, 100, -100, 20000, -20000, 1, 2};
        std::copy(values, values + 8, data);
        buffer->Unlock();
        buffer->Play(true);
    }
    const auto out = RenderFrames(*device, 4);
    // Both buffers hold the same values, so each sum is double: 40000 and -40000 hit the 16-bit
    // limits, and the small ones pass unchanged.
    const int16_t expected[8] = {32767, -32768, 200, -200, 32767, -32768, 2, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << "sample " << i;
    b.reset();  // a released buffer leaves the mix
    // The remaining buffer has played all 4 of its frames, so this one wraps to its first sample,
    // now heard alone and without clamping.
    const auto alone = RenderFrames(*device, 1);
    EXPECT_EQ(alone[0], 20000);
}

TEST(SoundDevice, LockHandsOutTheRegionAndWritesItBackAtUnlock) {
    auto device = SoundDevice::CreateManual();
    auto buffer = device->CreateBuffer(kStereo44, 4 * 8);
    FillNumbered(*buffer);
    EXPECT_EQ(buffer->Lock(4 * 8, 4), nullptr);   // past the end
    EXPECT_EQ(buffer->Lock(4 * 6, 12), nullptr);  // runs over the end
    EXPECT_EQ(buffer->Lock(0, 0), nullptr);
    // Byte 16 is the start of frame 4, whose left sample was numbered 5.
    auto* region = reinterpret_cast<int16_t*>(buffer->Lock(4 * 4, 8));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region[0], 5);                 // the current content
    EXPECT_EQ(buffer->Lock(0, 4), nullptr);  // one lock at a time
    buffer->Play(true);
    region[0] = 777;
    // Index 8 is the left sample of the fifth frame, the one changed in the locked copy. Playing
    // goes on during a lock and reads the stored samples.
    EXPECT_EQ(RenderFrames(*device, 5)[8], 5);  // not heard before Unlock
    buffer->Unlock();
    buffer->Stop();
    // A fresh lock copies from the stored samples, so finding 777 there shows that Unlock wrote it
    // back.
    auto* again = reinterpret_cast<int16_t*>(buffer->Lock(4 * 4, 4));
    EXPECT_EQ(again[0], 777);
    buffer->Unlock();
}

TEST(SoundDevice, LostBuffersPlayNothingUntilRestored) {
    auto device = SoundDevice::CreateManual();
    auto buffer = device->CreateBuffer(kStereo44, 4 * 8);
    FillNumbered(*buffer);
    buffer->Play(true);
    // Moves the position off 0, so that the cursor check after Restore can tell a rewind from a
    // buffer that never moved.
    RenderFrames(*device, 3);
    device->LoseAllBuffers();
    EXPECT_TRUE(buffer->IsLost());
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_FALSE(buffer->Play(true));
    EXPECT_EQ(buffer->Lock(0, 4), nullptr);
    // Render still writes its output when it skips a buffer, so the result is zeros and not
    // leftovers.
    EXPECT_EQ(RenderFrames(*device, 2)[0], 0);
    buffer->Restore();
    EXPECT_FALSE(buffer->IsLost());
    uint32_t play = 1;
    buffer->GetCursors(&play, nullptr);
    EXPECT_EQ(play, 0u);
    ASSERT_TRUE(buffer->Play(true));
    // The old content would give 1 here, the first numbered sample.
    EXPECT_EQ(RenderFrames(*device, 1)[0], 0);  // restored memory is silent
}

TEST(SoundDevice, RefusesFormatsItCannotPlay) {
    auto device = SoundDevice::CreateManual();
    EXPECT_FALSE(device->CreateBuffer(PcmFormat{44100, 2, 8}, 1000));
    EXPECT_FALSE(device->CreateBuffer(PcmFormat{44100, 0, 16}, 1000));
    EXPECT_FALSE(device->CreateBuffer(PcmFormat{0, 2, 16}, 1000));
    // Two bytes are half a stereo frame, the next size is one byte over the upper limit, and 4
    // bytes are the smallest stereo buffer accepted.
    EXPECT_FALSE(device->CreateBuffer(kStereo44, 2));
    EXPECT_FALSE(device->CreateBuffer(kStereo44, 0x10000000));
    EXPECT_TRUE(device->CreateBuffer(kStereo44, 4));
}

TEST(SoundDevice, HeadlessHasNoDeviceAndSdlPlaysThroughItsAudioThread) {
    ASSERT_EQ(setenv("TW_PLATFORM", "headless", 1), 0);
    std::string error;
    EXPECT_EQ(SoundDevice::Open(&error), nullptr);
    EXPECT_FALSE(error.empty());

    // SDL's dummy driver consumes audio in real time without hardware.
    ASSERT_EQ(setenv("TW_PLATFORM", "sdl", 1), 0);
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    auto device = SoundDevice::Open(&error);
    // Set back before the possible skip below, so later tests in this process see the headless
    // platform on either path.
    setenv("TW_PLATFORM", "headless", 1);
    if (!device)
        GTEST_SKIP() << "SDL audio unavailable: " << error;
    EXPECT_FALSE(device->IsManual());
    auto buffer = device->CreateBuffer(kStereo44, 4 * 44100);
    buffer->Play(true);
    uint32_t play = 0;
    // Polls for up to about two seconds and ends as soon as the cursor has moved, since the audio
    // thread starts at a time of its own.
    for (int i = 0; i < 200 && play == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer->GetCursors(&play, nullptr);
    }
    EXPECT_GT(play, 0u);
}
