// Sound streams: refilling halves, one-shots, loops and queued sources.
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_stream.h"
#include "engine/sound/stream_spooler.h"
#include "engine/sound/tests/ogg_fixture.h"
#include <gtest/gtest.h>
#include <cstring>

using tw::platform::SoundBuffer;

namespace {

// Every read fills its bytes with the read's number, so a test sees which half was refilled.
class CountingSpooler : public TStreamSpooler {
public:
    // The counter goes up before the fill, so the first read writes 1, the second 2, and a
    // refilled half starts with a number not seen before.
    bool Read(int count, uint8_t* out, int* written, bool) override {
        ++mReads;
        auto* samples = reinterpret_cast<int16_t*>(out);
        for (int i = 0; i < count / 2; ++i)
            samples[i] = int16_t(mReads);
        *written = count;
        return true;
    }
    void Seek(float) override {}
    double GetLength() override { return 100.0; }
    int mReads = 0;
};

// Locks one stereo frame of four bytes and returns its left sample. A failed lock gives -1, which
// the counting source does not write in these tests.
int16_t FirstSampleAt(SoundBuffer& buffer, uint32_t offset) {
    auto* data = reinterpret_cast<int16_t*>(buffer.Lock(offset, 4));
    const int16_t value = data ? data[0] : int16_t(-1);
    buffer.Unlock();
    return value;
}

std::shared_ptr<TSoundData> LoadData(const std::vector<uint8_t>& image) {
    auto data = std::make_shared<TSoundData>();
    EXPECT_TRUE(data->LoadOggImage(image));
    return data;
}

// Starts the data with a two-second buffer in its own rate and channels. The data is passed a
// second time as the stream's notify target.
std::shared_ptr<TSoundStream> PlayData(SoundRig& rig, const std::shared_ptr<TSoundData>& data, bool loop) {
    auto stream = TSoundStream::Create(&rig.Manager(), std::make_unique<TMemSpooler>(data), loop, 0, data);
    EXPECT_TRUE(stream->CreateBuffer(data->GetRate(), data->GetChannels(), 16, 2.0f));
    // A sound that fits the two-second buffer and does not loop is a one-shot: 1.5 s qualifies,
    // 3.2 s needs refilling, and a loop is refilled whatever its length.
    stream->Play(!loop && 2.0 > data->GetDuration());
    return stream;
}

// Frames of stereo output from frame `from` on, compared with the reference samples.
::testing::AssertionResult OutputMatches(const std::vector<int16_t>& out, size_t fromSample,
                                         const std::vector<int16_t>& expected) {
    // An empty reference would match any output, so a failed decode has to count as a failure.
    if (expected.empty())
        return ::testing::AssertionFailure() << "no reference samples";
    // Keeps the comparison inside the output. `fromSample` counts single samples, not frames: the
    // second lap of a 1.5 s stereo sound starts near 1.5 * 44100 * 2 = 132300.
    if (out.size() < fromSample + expected.size())
        return ::testing::AssertionFailure() << "output too short: " << out.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (out[fromSample + i] != expected[i])
            return ::testing::AssertionFailure()
                   << "sample " << fromSample + i << " is " << out[fromSample + i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

// True also when `fromSample` lies at or past the end, so it proves silence only together with a
// check that the output is long enough.
bool SilentFrom(const std::vector<int16_t>& out, size_t fromSample) {
    for (size_t i = fromSample; i < out.size(); ++i)
        if (out[i] != 0)
            return false;
    return true;
}

}  // namespace

// Drives Service by hand at chosen play positions. The buffer has 88200 frames, so a half is 44100
// frames or 176400 bytes.
TEST(TSoundStream, PlayCursorDecidesTheHalfToRefill) {
    SoundRig rig;
    auto owned = std::make_unique<CountingSpooler>();
    // The stream takes over the spooler; this plain pointer stays valid for as long as the stream
    // lives and gives access to the read count.
    CountingSpooler* spooler = owned.get();
    auto stream = TSoundStream::Create(&rig.Manager(), std::move(owned), true, 0, {});
    ASSERT_TRUE(stream->CreateBuffer(44100, 2, 16, 2.0f));
    SoundBuffer& buffer = *stream->GetBuffer();
    ASSERT_EQ(buffer.GetSize(), 352800u);
    const uint32_t half = buffer.GetSize() / 2;
    EXPECT_EQ(FirstSampleAt(buffer, 0), 1);  // the first half is filled at creation
    stream->Play(false);

    struct Case {
        // Frames since the start, counted on across laps: 88200 + 10000 puts the play cursor at
        // frame 10000 of the buffer.
        int playFrame;
        // 0 for no refill, 1 for the first half, 2 for the second.
        int refilled;
        const char* why;
    };
    // The order matters, as each case relies on which half the ones before it refilled last. The
    // positions also bound the write cursor's lead: at 43700 it must be at least 400 frames ahead
    // to be in the second half, and at 83790 less than 4410, or it would already have wrapped.
    const Case cases[] = {
        {0, 2, "write cursor in the first half: the second is due"},
        {22050, 0, "the second half was refilled last"},
        {43700, 0, "write cursor in the second half, play cursor still in the first"},
        {44100, 1, "both cursors in the second half: the first is due"},
        {83790, 0, "the first half was refilled last"},
        {87800, 2, "the write cursor wrapped into the first half"},
        {88200 + 10000, 0, "play cursor wrapped too; the second half is refilled already"},
        {88200 + 44100, 1, "second lap, second half"},
    };
    int played = 0;
    for (const Case& c : cases) {
        // One spare frame keeps the vector from being empty in the first case, which renders no
        // frames.
        std::vector<int16_t> scratch(size_t(c.playFrame - played) * 2 + 2);
        // Rendering straight from the device moves playback by an exact number of frames before
        // the single Service call of the step.
        rig.Device()->Render(scratch.data(), c.playFrame - played);
        played = c.playFrame;
        const int readsBefore = spooler->mReads;
        const int16_t firstBefore = FirstSampleAt(buffer, 0), secondBefore = FirstSampleAt(buffer, half);
        EXPECT_TRUE(stream->Service(false)) << c.why;
        const int16_t first = FirstSampleAt(buffer, 0), second = FirstSampleAt(buffer, half);
        // An unchanged read count means no refill. Otherwise the number at the start of the first
        // half tells: if it changed, that half was written, if not, the second. At frame 0 the
        // first half still starts with 1 after the new read, so the result is 2.
        const int refilled = spooler->mReads == readsBefore ? 0 : first != firstBefore ? 1 : 2;
        EXPECT_EQ(refilled, c.refilled) << c.why;
        if (refilled == 1) {
            EXPECT_EQ(second, secondBefore) << c.why;
        }
        if (refilled == 2) {
            EXPECT_EQ(first, firstBefore) << c.why;
        }
    }
    stream->Stop(false);
}

TEST(TSoundStream, ShortOneShotPlaysOnceAndEnds) {
    const auto image = EncodeTone(1.5, 44100, 2, 1);
    const auto reference = DecodeOgg(image);
    SoundRig rig;
    auto data = LoadData(image);
    EXPECT_TRUE(data->IsDecoded());
    std::weak_ptr<TSoundStream> weak = PlayData(rig, data, false);
    ASSERT_TRUE(weak.lock()->IsOneShot());
    // The 1.5 s of sound are over, but the two-second buffer is still playing its silent rest, so
    // the stream must be alive.
    rig.Run(1900);
    EXPECT_FALSE(weak.expired());
    rig.Run(700);
    EXPECT_TRUE(weak.expired()) << "retired and destroyed after the buffer stopped";
    EXPECT_TRUE(OutputMatches(rig.Output(), 0, reference));
    EXPECT_TRUE(SilentFrom(rig.Output(), reference.size()));
}

TEST(TSoundStream, StreamedSoundPlaysToItsEndBeforeStopping) {
    // Longer than the two-second buffer, so the data is not decoded up front and its end is met
    // during a refill.
    const auto image = EncodeTone(3.2, 44100, 2, 2);
    const auto reference = DecodeOgg(image);
    SoundRig rig;
    auto data = LoadData(image);
    EXPECT_FALSE(data->IsDecoded());
    std::weak_ptr<TSoundStream> weak = PlayData(rig, data, false);
    EXPECT_FALSE(weak.lock()->IsOneShot());
    rig.Run(3200);
    EXPECT_FALSE(weak.expired());
    // Time for the silence behind the data to play out; stopping at the moment the end is read
    // would cut off samples still waiting in the buffer.
    rig.Run(3000);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(OutputMatches(rig.Output(), 0, reference));
    // Two halves of silence after the data, then the buffer stops.
    EXPECT_TRUE(SilentFrom(rig.Output(), reference.size()));
}

TEST(TSoundStream, LoopingSoundRepeatsWithoutEnding) {
    for (double seconds : {1.5, 3.2}) {
        const auto image = EncodeTone(seconds, 44100, 2, 3);
        const auto reference = DecodeOgg(image);
        SoundRig rig;
        auto data = LoadData(image);
        auto stream = PlayData(rig, data, true);
        EXPECT_FALSE(stream->IsOneShot());
        // Two whole laps and a second to spare: 4000 ms for 1.5 s and 7400 ms for 3.2 s.
        rig.Run(int(seconds * 2000) + 1000);
        EXPECT_EQ(rig.Manager().GetStreamCount(), 1u) << seconds;
        EXPECT_TRUE(OutputMatches(rig.Output(), 0, reference)) << seconds;
        // The second lap has to start on the very next sample, so a gap or a lost sample at the
        // seam fails here.
        EXPECT_TRUE(OutputMatches(rig.Output(), reference.size(), reference)) << seconds;
        stream->Stop(false);
        EXPECT_EQ(rig.Manager().GetStreamCount(), 0u);
    }
}

TEST(TSoundStream, LoopShorterThanHalfTheBufferKeepsLooping) {
    // A half lasts one second, so a single refill has to wrap the source several times: 20 laps
    // for the 0.05 s sound.
    for (double seconds : {0.05, 0.3, 0.7}) {
        const auto image = EncodeTone(seconds, 44100, 2, 8);
        const auto reference = DecodeOgg(image);
        SoundRig rig;
        auto data = LoadData(image);
        auto stream = PlayData(rig, data, true);
        rig.Run(5000);
        EXPECT_EQ(rig.Manager().GetStreamCount(), 1u) << seconds;
        // Every lap that fits in the output repeats the sound sample for sample, without gaps.
        const size_t laps = rig.Output().size() / reference.size();
        // Guards the loop below against passing with too few laps. It demands 90, 15 and 6 laps,
        // half a second short of the 5 s that were run.
        ASSERT_GE(laps, size_t(4.5 / seconds)) << seconds;
        for (size_t lap = 0; lap < laps; ++lap)
            ASSERT_TRUE(OutputMatches(rig.Output(), lap * reference.size(), reference)) << seconds << " lap " << lap;
        stream->Stop(false);
    }
}

TEST(TSoundStream, QueuedSourcesFollowSampleExactly) {
    // Shorter than the buffer (decoded, one-shot at first) and longer (decoded as it plays).
    struct Case {
        double first, second;
    };
    const Case cases[] = {{1.5, 3.2}, {3.2, 1.2}, {1.2, 1.5}};
    for (const Case& c : cases) {
        const auto imageA = EncodeTone(c.first, 44100, 2, 4), imageB = EncodeTone(c.second, 44100, 2, 5);
        const auto refA = DecodeOgg(imageA), refB = DecodeOgg(imageB);
        SoundRig rig;
        auto a = LoadData(imageA), b = LoadData(imageB);
        std::weak_ptr<TSoundStream> weak = PlayData(rig, a, false);
        std::unique_ptr<TStreamSpooler> spooler = std::make_unique<TMemSpooler>(b);
        // Queue takes the spooler by reference and empties the pointer when it accepts the source.
        ASSERT_TRUE(weak.lock()->Queue(b, spooler));
        EXPECT_FALSE(spooler);
        EXPECT_FALSE(weak.lock()->IsOneShot()) << "a queued piece must not be cut off";
        // Both lengths and 2.5 s for the closing silence, for example 1500 + 3200 + 2500 = 7200
        // ms.
        rig.Run(int((c.first + c.second) * 1000) + 2500);
        EXPECT_TRUE(weak.expired());
        std::vector<int16_t> both = refA;
        both.insert(both.end(), refB.begin(), refB.end());
        EXPECT_TRUE(OutputMatches(rig.Output(), 0, both)) << c.first << " then " << c.second;
        EXPECT_TRUE(SilentFrom(rig.Output(), both.size())) << c.first << " then " << c.second;
    }
}

TEST(TSoundStream, SourceQueuedAfterTheEndWasReadStillPlaysWhole) {
    const auto imageA = EncodeTone(1.2, 44100, 2, 6), imageB = EncodeTone(3.2, 44100, 2, 7);
    const auto refB = DecodeOgg(imageB);
    SoundRig rig;
    auto a = LoadData(imageA), b = LoadData(imageB);
    std::weak_ptr<TSoundStream> weak = PlayData(rig, a, false);
    rig.Run(1300);  // A's end has been read and half a buffer of silence written after it
    std::unique_ptr<TStreamSpooler> spooler = std::make_unique<TMemSpooler>(b);
    ASSERT_TRUE(weak.lock()->Queue(b, spooler));
    rig.Run(8000);
    EXPECT_TRUE(weak.expired());
    // B starts at a half-buffer boundary after a gap, and its last half is not cut off.
    const auto& out = rig.Output();
    bool found = false;
    // One step is a second of stereo samples, exactly half the buffer, so B is found only if it
    // starts on such a boundary. The whole of B must match, which also shows that its last half
    // was played.
    for (size_t start = 0; start + refB.size() <= out.size() && !found; start += 44100 * 2)
        found = std::equal(refB.begin(), refB.end(), out.begin() + long(start));
    EXPECT_TRUE(found);
}
