// The keeper's voice queue: lines in order, resumed, stopped and queued.
#include "game/actors/sound_queue.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/tests/ogg_fixture.h"
#include <gtest/gtest.h>

namespace {

// Plays short generated tones through the voice queue on a test sound rig and checks their order,
// their overlap and what is left waiting. Each line pairs a sound with its decoded samples, so the
// rig's output can be compared with what should be heard. Starting the queue makes the first sound
// current and attaches the second to the same instance, and the rest stay queued. The sounds
// advance only while the rig runs, and the rig is created first in each test so that it outlives
// the queue.
struct Line {
    std::shared_ptr<TSound> sound;
    std::vector<int16_t> pcm;
};

// The samples are decoded from the same encoded image that the sound loads, so any loss from the
// encoding is in both and an exact comparison is possible. The seed names the line and varies its
// tone.
Line MakeLine(double seconds, int seed) {
    const auto image = EncodeTone(seconds, 44100, 2, seed);
    Line line{TSound::Create(TString::Format("line%d.ogg;1;0", seed)), DecodeOgg(image)};
    EXPECT_TRUE(line.sound->GetData()->LoadOggImage(image));
    return line;
}

// Runs the rig in short steps; false when two lines ever played at once.
bool RunOneVoice(SoundRig& rig, int ms) {
    bool single = true;
    for (int t = 0; t < ms; t += 50) {
        rig.Run(50);
        single = single && rig.Manager().GetStreamCount() <= 1;
    }
    return single;
}

}  // namespace

TEST(TSoundQueue, LinesPlayInOrderOneVoiceWithoutGaps) {
    SoundRig rig;
    Line a = MakeLine(1.0, 1), b = MakeLine(1.4, 2), c = MakeLine(0.8, 3);
    TSoundQueue queue;
    queue.Push(a.sound);
    queue.Push(nullptr);  // nothing to say is not queued
    queue.Push(b.sound);
    queue.Push(c.sound);
    EXPECT_EQ(queue.GetQueuedCount(), 3u);
    queue.Play();
    ASSERT_TRUE(queue.IsPlaying());
    const std::shared_ptr<TSoundInstance> first = queue.GetCurrent();
    EXPECT_EQ(first->GetFollowing(), b.sound) << "the second line follows the first on its instance";
    // Three were pushed; a is current and b is attached behind it, which leaves c.
    EXPECT_EQ(queue.GetQueuedCount(), 1u);

    // At the switch to b the instance plays on: it stays current and c is attached behind it,
    // rather than started beside it.
    EXPECT_TRUE(RunOneVoice(rig, 7000)) << "two voices at once";
    EXPECT_FALSE(queue.IsPlaying());
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
    std::vector<int16_t> all = a.pcm;
    all.insert(all.end(), b.pcm.begin(), b.pcm.end());
    all.insert(all.end(), c.pcm.begin(), c.pcm.end());
    const std::vector<int16_t>& out = rig.Output();
    // The size is asserted first because std::equal reads as many samples from the output as all
    // holds.
    ASSERT_GE(out.size(), all.size());
    EXPECT_TRUE(std::equal(all.begin(), all.end(), out.begin())) << "a, b and c back to back";
}

TEST(TSoundQueue, PlayWhileALineIsCurrentOnlyResumesIt) {
    SoundRig rig;
    Line a = MakeLine(1.0, 4), b = MakeLine(0.5, 5), c = MakeLine(0.5, 6);
    TSoundQueue queue;
    queue.Push(a.sound);
    queue.Push(b.sound);
    queue.Play();
    const std::shared_ptr<TSoundInstance> current = queue.GetCurrent();
    // The pause lets the second Play show its effect: the same instance has to sound again, with c
    // still waiting.
    ASSERT_TRUE(current->Pause(true));
    queue.Push(c.sound);
    queue.Play();
    EXPECT_EQ(queue.GetCurrent(), current);
    EXPECT_EQ(current->GetSound(), a.sound);
    EXPECT_EQ(queue.GetQueuedCount(), 1u) << "the queue keeps its order";
    // Samples from before the resume are thrown away, so any sound found below was made after it.
    rig.ClearOutput();
    rig.Run(200);
    bool sounding = false;
    for (int16_t sample : rig.Output())
        sounding = sounding || sample != 0;
    EXPECT_TRUE(sounding) << "resumed";
}

TEST(TSoundQueue, AStoppedLineTakesItsFollowingLineWithIt) {
    SoundRig rig;
    Line a = MakeLine(2.0, 7), b = MakeLine(0.5, 8), c = MakeLine(0.5, 9);
    TSoundQueue queue;
    queue.Push(a.sound);
    queue.Push(b.sound);
    queue.Push(c.sound);
    queue.Play();
    rig.Run(300);
    queue.Stop();
    EXPECT_FALSE(queue.IsPlaying());
    // Only c is counted, since b had already left the queue to follow a.
    EXPECT_EQ(queue.GetQueuedCount(), 1u);
    // Half a second passes to show that the queue does not start c by itself after a stop.
    EXPECT_TRUE(RunOneVoice(rig, 500));
    EXPECT_FALSE(queue.IsPlaying()) << "b went with a, and c waits to be played";
    queue.Play();
    ASSERT_TRUE(queue.IsPlaying());
    EXPECT_EQ(queue.GetCurrent()->GetSound(), c.sound);
}

TEST(TSoundQueue, ALineQueuedWhileAnotherPlaysStartsWhenItEnds) {
    SoundRig rig;
    Line a = MakeLine(0.6, 10), b = MakeLine(0.4, 11);
    TSoundQueue queue;
    queue.Push(a.sound);
    queue.Play();
    rig.Run(100);
    queue.Push(b.sound);
    queue.Play();  // only resumes a
    EXPECT_EQ(queue.GetCurrent()->GetSound(), a.sound);
    bool bStarted = false;
    // Here b was pushed after a had started alone, so the queue has to bring it in while the rig
    // runs, with no further Play. The 4 seconds are a bound well beyond the 0.6 of a.
    for (int t = 0; t < 4000 && !bStarted; t += 50) {
        rig.Run(50);
        bStarted = queue.IsPlaying() && queue.GetCurrent()->GetSound() == b.sound;
        EXPECT_LE(rig.Manager().GetStreamCount(), 1u);
    }
    EXPECT_TRUE(bStarted);
}
