// The sound manager: volumes, deactivation, the worker thread, notifications and shutdown.
#include "engine/sound/sound_manager.h"
#include "engine/sound/sound_stream.h"
#include "engine/sound/stream_spooler.h"
#include "engine/sound/tests/ogg_fixture.h"
#include <gtest/gtest.h>
#include <functional>
#include <thread>

using tw::platform::SoundBuffer;

namespace {

// A steady tone of constant samples that lasts `seconds`.
class ConstantSpooler : public TStreamSpooler {
public:
    explicit ConstantSpooler(double seconds, int16_t value = 10000) : mSeconds(seconds), mValue(value) {}
    // Each read is filled completely and reported as a success, so the data never runs out; the
    // length from GetLength is the one limit this source gives. `count` is in bytes, two for each
    // sample.
    bool Read(int count, uint8_t* out, int* written, bool) override {
        auto* samples = reinterpret_cast<int16_t*>(out);
        for (int i = 0; i < count / 2; ++i)
            samples[i] = mValue;
        *written = count;
        return true;
    }
    void Seek(float) override {}
    double GetLength() override { return mSeconds; }

private:
    double mSeconds;
    int16_t mValue;
};

// Records the ends it hears and runs an action from inside the notification.
class RecordingNotify : public TStreamNotify {
public:
    void OnStreamEnd(TSoundStream* stream) override {
        // The pending target is cleared before the action runs, so whatever the action does to
        // streams finds this end already taken.
        stream->SetPendingNotify({});
        ++mEnds;
        mThread = std::this_thread::get_id();
        if (mAction)
            mAction();
    }
    int mEnds = 0;
    std::thread::id mThread;
    std::function<void()> mAction;
};

// Starts a looping stream with a two-second buffer of 16-bit stereo at 44100 Hz. The manager keeps
// its own reference, so a test may drop the returned pointer and the stream plays on. `notify` is
// weak: the test must keep its target alive to hear the end.
std::shared_ptr<TSoundStream> StartStream(SoundRig& rig, int group, double seconds = 100.0,
                                          std::weak_ptr<TStreamNotify> notify = {}) {
    auto stream = TSoundStream::Create(&rig.Manager(), std::make_unique<ConstantSpooler>(seconds), true, group,
                                       std::move(notify));
    stream->CreateBuffer(44100, 2, 16, 2.0f);
    stream->Play(false);
    return stream;
}

}  // namespace

// The expected values follow (volume - 1) * 5000, in hundredths of a decibel: group 0.5 under
// master 1.0 gives -2500, 0.5 * 0.8 = 0.4 gives -3000, and 0.8 alone gives -1000. Zero leaves that
// line and goes to -10000.
TEST(TSoundManager, VolumesAreGroupTimesMasterInDecibels) {
    SoundRig rig;
    TSoundManager& manager = rig.Manager();
    auto music = StartStream(rig, 1001);
    auto effect = StartStream(rig, 1000);
    EXPECT_EQ(music->GetBuffer()->GetVolume(), 0);

    manager.SetGroupVolume(1001, 0.5f);
    EXPECT_FLOAT_EQ(manager.GetGroupVolume(1001), 0.5f);
    EXPECT_EQ(music->GetBuffer()->GetVolume(), -2500);
    EXPECT_EQ(effect->GetBuffer()->GetVolume(), 0);

    manager.SetMasterVolume(0.8f);
    EXPECT_FLOAT_EQ(manager.GetGroupVolume(1001), 0.4f);
    EXPECT_FLOAT_EQ(manager.GetGroupVolume(1000), 0.8f);  // no entry: the master alone
    EXPECT_FLOAT_EQ(manager.GetGroupVolume(-1), 0.8f);
    EXPECT_NEAR(music->GetBuffer()->GetVolume(), -3000, 1);
    EXPECT_NEAR(effect->GetBuffer()->GetVolume(), -1000, 1);  // truncated from float

    manager.SetMasterVolume(0.0f);
    EXPECT_EQ(music->GetBuffer()->GetVolume(), -10000);
    EXPECT_EQ(effect->GetBuffer()->GetVolume(), -10000);

    // What is heard: 0.5 is -2500, an amplitude gain of about 0.056.
    manager.SetMasterVolume(1.0f);
    // With the effect gone the mix holds the music alone, whose group volume is still 0.5.
    effect->Stop(false);
    rig.Run(20, false);
    const auto& out = rig.Output();
    // Left and right samples alternate, so the second from the end is the left one of the last
    // frame. -2500 is -25 dB, and 10^(-25/20) = 0.0562 turns 10000 into about 562.
    EXPECT_NEAR(out[out.size() - 2], 10000 * 0.0562, 1.0);
    music->Stop(false);
}

TEST(TSoundManager, StreamVolumeMapping) {
    SoundRig rig;
    auto stream = StartStream(rig, 0);
    struct Case {
        float volume;
        int expected;
    };
    // 0.001 stays on the line at (0.001 - 1) * 5000 = -4995. Volumes outside 0 to 1 are held at
    // its ends, 0 and -5000, while exactly 0 drops to -10000.
    const Case cases[] = {{1.0f, 0}, {0.5f, -2500}, {0.0f, -10000}, {0.001f, -4995}, {1.5f, 0}, {-1.0f, -5000}};
    for (const Case& c : cases) {
        stream->SetVolume(c.volume);
        EXPECT_EQ(stream->GetBuffer()->GetVolume(), c.expected) << c.volume;
    }
    stream->Stop(false);
}

TEST(TSoundManager, DeactivationPausesOnlyWhatTheManagerResumes) {
    SoundRig rig;
    TSoundManager& manager = rig.Manager();
    auto playing = StartStream(rig, 0);
    auto pausedByGame = StartStream(rig, 0);
    // Paused before the manager goes inactive, so the later activation must tell this pause from
    // its own.
    pausedByGame->Pause(true);

    manager.SetActive(false);
    EXPECT_FALSE(playing->GetBuffer()->IsPlaying());
    // IsPaused does not say who paused the stream: it is true for the manager's pause as well.
    EXPECT_TRUE(playing->IsPaused());
    // Started while inactive: waits for activation.
    auto startedInactive = StartStream(rig, 0);
    EXPECT_FALSE(startedInactive->GetBuffer()->IsPlaying());

    manager.SetActive(true);
    EXPECT_TRUE(playing->GetBuffer()->IsPlaying());
    EXPECT_TRUE(startedInactive->GetBuffer()->IsPlaying());
    EXPECT_FALSE(pausedByGame->GetBuffer()->IsPlaying());
    EXPECT_TRUE(pausedByGame->IsPaused());

    // A stream the game paused while the manager had paused it stays paused.
    manager.SetActive(false);
    // The buffer is already silent here; the call matters because it turns the manager's pause
    // into one that activation must respect.
    playing->Pause(true);
    manager.SetActive(true);
    EXPECT_FALSE(playing->GetBuffer()->IsPlaying());
    for (auto* s : {&playing, &pausedByGame, &startedInactive})
        (*s)->Stop(false);
}

TEST(TSoundManager, WithoutADeviceStreamsEndOnTheirClock) {
    SoundRig rig(false);
    EXPECT_FALSE(rig.Manager().IsStarted());
    auto notify = std::make_shared<RecordingNotify>();
    // A weak pointer leaves the manager as the owner, so expiry shows that the stream was retired
    // and destroyed.
    std::weak_ptr<TSoundStream> weak = StartStream(rig, 0, 3.0, notify);
    EXPECT_EQ(weak.lock()->GetBuffer(), nullptr);
    // 2900 of the 3000 ms pass on the stream's clock. The paused 1000 ms do not count, and the
    // last 700 bring it to 3600, past the end.
    rig.Run(2900);
    EXPECT_EQ(notify->mEnds, 0);
    weak.lock()->Pause(true);  // a paused clock holds the end back
    rig.Run(1000);
    EXPECT_EQ(notify->mEnds, 0);
    weak.lock()->Pause(false);
    rig.Run(700);
    EXPECT_EQ(notify->mEnds, 1);
    EXPECT_TRUE(weak.expired());
}

TEST(TSoundManager, WorkerThreadRetiresAndMainThreadNotifies) {
    TSoundSetup setup;
    setup.openDevice = [] { return std::unique_ptr<tw::platform::SoundDevice>(); };
    TSoundManager manager(setup);
    EXPECT_FALSE(manager.Init());  // no device, but the worker runs
    auto notify = std::make_shared<RecordingNotify>();
    {
        // The inner scope drops the test's reference at once, so the manager alone keeps the
        // stream alive until the worker retires it.
        auto stream = TSoundStream::Create(&manager, std::make_unique<ConstantSpooler>(0.1), false, 0, notify);
        stream->Play(false);
    }
    // Polls for at most 300 * 10 ms = 3 s and leaves as soon as the end is heard. The end of the
    // 0.1 s stream is delivered inside ProcessNotifications, hence on this thread.
    for (int i = 0; i < 300 && notify->mEnds == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        manager.ProcessNotifications();
    }
    EXPECT_EQ(notify->mEnds, 1);
    EXPECT_EQ(notify->mThread, std::this_thread::get_id());
}

TEST(TSoundManager, NotificationsSurviveCallbacksThatPlayAndStop) {
    SoundRig rig(false);
    TSoundManager& manager = rig.Manager();
    auto first = std::make_shared<RecordingNotify>();
    auto second = std::make_shared<RecordingNotify>();
    auto spawned = std::make_shared<RecordingNotify>();
    auto a = StartStream(rig, 0, 100.0);
    auto b = StartStream(rig, 0, 100.0);
    // Both streams switched to a queued source: each holds an end to announce.
    a->SetPendingNotify(first);
    b->SetPendingNotify(second);
    std::weak_ptr<TSoundStream> weakB = b;
    TSoundStream* rawB = b.get();
    // From here the manager holds the last lasting reference, so stopping the stream in the
    // callback can destroy it in the middle of the pass.
    b.reset();
    // The first callback stops the other stream and starts new ones.
    first->mAction = [&] {
        if (auto stream = weakB.lock())
            stream->Stop(false);
        // Twenty starts inside the callback make the manager's set of streams grow while the pass
        // is still going through it.
        for (int i = 0; i < 20; ++i)
            StartStream(rig, 0, 0.01, spawned);
    };
    manager.ProcessNotifications();
    EXPECT_EQ(first->mEnds, 1);
    EXPECT_EQ(second->mEnds, 1) << "announced once, by the stopped stream itself";
    EXPECT_TRUE(weakB.expired());
    (void)rawB;
    // The spawned streams end and are retired by the worker; their ends arrive from a later
    // pass, which must cope with streams retiring more streams.
    spawned->mAction = [&] { StartStream(rig, 0, 0.01); };
    // The streams started by this action have no notify of their own, so each of the 20 ends
    // starts one more stream and the chain stops there.
    rig.Run(1200);
    EXPECT_EQ(spawned->mEnds, 20);
    a->Stop(false);
}

TEST(TSoundManager, ShutdownEndsStreams) {
    // Declared outside the rig's scope because the streams refer to it weakly and their ends
    // arrive while the rig is being destroyed.
    auto notify = std::make_shared<RecordingNotify>();
    {
        SoundRig rig;
        StartStream(rig, 0, 100.0, notify);
        StartStream(rig, 0, 100.0, notify);
        // Both returned pointers were discarded, yet the manager still counts two streams.
        EXPECT_EQ(rig.Manager().GetStreamCount(), 2u);
    }
    EXPECT_EQ(notify->mEnds, 2);
}

TEST(TSoundManager, LostBufferIsRestoredWhenItsVolumeIsSet) {
    SoundRig rig;
    auto stream = StartStream(rig, 0);
    rig.Device()->LoseAllBuffers();
    EXPECT_TRUE(stream->GetBuffer()->IsLost());
    // Setting the volumes is the step that finds the lost buffer; it must also set it playing
    // again, or the stream would stay silent.
    rig.Manager().ApplyVolumes();
    EXPECT_FALSE(stream->GetBuffer()->IsLost());
    EXPECT_TRUE(stream->GetBuffer()->IsPlaying());
    stream->Stop(false);
}
