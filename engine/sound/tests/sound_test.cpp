// Sounds: chained pieces, format conversion, callbacks and stopping every instance.
#include "engine/sound/sound.h"
#include "engine/sound/sound_call_back.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_stream.h"
#include "engine/sound/tests/ogg_fixture.h"
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <thread>

namespace {

// A sound over an Ogg tone made on the spot, with its reference decoding.
struct Tone {
    std::shared_ptr<TSound> sound;
    // The expected samples, interleaved and compared bit for bit with the output.
    std::vector<int16_t> pcm;
};

// The seed goes into both the name and the samples: seed 1 in group 0 gives "tone1.ogg;1;0". The
// data is loaded from the encoded image in memory, so no such file has to exist.
Tone MakeTone(double seconds, int seed, int group = 0) {
    const auto image = EncodeTone(seconds, 44100, 2, seed);
    Tone tone{TSound::Create(TString::Format("tone%d.ogg;1;%d", seed, group)), DecodeOgg(image)};
    EXPECT_TRUE(tone.sound->GetData()->LoadOggImage(image));
    tone.sound->GetData()->mGroup = group;
    return tone;
}

struct Call {
    // Shared pointers keep both objects alive after the call, so the checks can compare them
    // safely by identity.
    std::shared_ptr<TSoundInstance> instance;
    std::shared_ptr<TSound> next;
    // The rig's clock at the call, or 0 when the callback was made without a rig.
    uint32_t time;
    // Whether the instance still had a stream during the call, which tells a switch to the
    // following sound from the final end.
    bool stillPlaying;
    std::thread::id thread;
};

class RecordingCallBack : public TSoundCallBack {
public:
    explicit RecordingCallBack(const SoundRig* rig = nullptr) : mRig(rig) {}
    void OnSoundEnd(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound> next) override {
        // The call is recorded before the action runs. An action that stops another instance can
        // bring a nested call, which then lands behind this one in the list.
        mCalls.push_back({instance, next, mRig ? mRig->Now() : 0, instance && instance->GetStream() != nullptr,
                          std::this_thread::get_id()});
        if (mAction)
            mAction(instance);
    }
    const SoundRig* mRig;
    std::vector<Call> mCalls;
    std::function<void(const std::shared_ptr<TSoundInstance>&)> mAction;
};

::testing::AssertionResult StartsWith(const std::vector<int16_t>& out, const std::vector<int16_t>& expected) {
    // Too short an output is a failure, and so is an empty reference, which would otherwise match
    // anything.
    if (expected.empty() || out.size() < expected.size())
        return ::testing::AssertionFailure() << "sizes " << out.size() << " / " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (out[i] != expected[i])
            return ::testing::AssertionFailure() << "sample " << i << " is " << out[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(TSound, ChainedPiecesPlayGaplessAndCallBackAtEverySwitch) {
    SoundRig rig;
    Tone a = MakeTone(1.5, 1), b = MakeTone(3.2, 2), c = MakeTone(1.2, 3);
    RecordingCallBack callback(&rig);
    int switches = 0;
    callback.mAction = [&](const std::shared_ptr<TSoundInstance>& instance) {
        // The counter limits this to the switch from the first piece to the second. Queuing again
        // at each call would keep the chain from ending.
        if (++switches == 1)
            instance->SetCallBack(&callback, c.sound);  // queue the third piece from the callback
    };
    auto instance = a.sound->Play(false);
    ASSERT_TRUE(instance);
    rig.Manager().RunDecodes();  // the first play starts once decoded
    EXPECT_TRUE(instance->GetStream()->IsOneShot());
    instance->SetCallBack(&callback, b.sound);
    EXPECT_EQ(instance->GetFollowing(), b.sound);
    EXPECT_FALSE(instance->GetStream()->IsOneShot()) << "queuing makes the one-shot an ordinary stream";
    // The clock is read after the decode, so the times below count from the start of playback.
    const uint32_t start = rig.Now();
    rig.Run(8500);

    ASSERT_EQ(callback.mCalls.size(), 3u);
    const double ends[3] = {1.5, 1.5 + 3.2, 1.5 + 3.2 + 1.2};
    for (int i = 0; i < 3; ++i) {
        const Call& call = callback.mCalls[size_t(i)];
        EXPECT_EQ(call.instance, instance) << "call " << i;
        // A switch has already taken the following sound into the stream, and at the final end
        // none is queued, so there is nothing to hand back.
        EXPECT_EQ(call.next, nullptr) << "call " << i;
        // A switch happens when the half holding the piece's end is filled, up to two seconds ahead
        // of hearing it; the last call comes after the tail of silence has played.
        const double at = (call.time - start) / 1000.0;
        // The ends are 1.5, 4.7 and 5.9 s. The second switch may therefore come between 2.7 and
        // 5.3 s, and the last call between 5.9 and 8.6 s.
        EXPECT_GE(at, i < 2 ? ends[i] - 2.0 : ends[i]) << "call " << i;
        EXPECT_LE(at, ends[i] + (i < 2 ? 0.6 : 2.7)) << "call " << i;
        EXPECT_EQ(call.stillPlaying, i < 2) << "call " << i;
    }
    EXPECT_EQ(instance->GetStream(), nullptr);
    // The instance stays the same through the chain while its sound moves on with each switch.
    EXPECT_EQ(instance->GetSound(), c.sound);
    std::vector<int16_t> all = a.pcm;
    all.insert(all.end(), b.pcm.begin(), b.pcm.end());
    all.insert(all.end(), c.pcm.begin(), c.pcm.end());
    EXPECT_TRUE(StartsWith(rig.Output(), all));
    for (size_t i = all.size(); i < rig.Output().size(); ++i)
        ASSERT_EQ(rig.Output()[i], 0) << "sample " << i;
}

TEST(TSound, FollowingSoundOfAnotherFormatIsConverted) {
    SoundRig rig;
    Tone a = MakeTone(1.0, 1);
    // 22050 Hz mono at 440 Hz behind 44100 Hz stereo.
    const auto image = EncodeTone(2.0, 22050, 1, 4);
    // Built by hand because MakeTone encodes everything at 44100 Hz stereo.
    std::shared_ptr<TSound> b = TSound::Create("tone4.ogg;1;0");
    ASSERT_TRUE(b->GetData()->LoadOggImage(image));
    RecordingCallBack callback(&rig);
    auto instance = a.sound->Play(false);
    instance->SetCallBack(&callback, b);
    rig.Run(5500);
    ASSERT_TRUE(StartsWith(rig.Output(), a.pcm));
    const std::vector<int16_t>& out = rig.Output();
    // Rising zero crossings of the left channel over the second after the first sound.
    const size_t from = a.pcm.size(), to = from + 44100 * 2;
    ASSERT_GT(out.size(), to);
    int crossings = 0;
    // Steps of two stay on the left channel, and starting one frame in keeps the earlier sample
    // inside the second sound. A tone rises through zero once per cycle, so 440 Hz gives about
    // 440; without the rate conversion it would be about 880.
    for (size_t i = from + 2; i < to; i += 2)
        crossings += out[i - 2] < 0 && out[i] >= 0;
    EXPECT_NEAR(crossings, 440, 5);
    EXPECT_EQ(out[to + 1], out[to]) << "mono spreads to both channels";
    // Two seconds long at the stream's rate, then silence.
    size_t last = out.size();
    while (last > 0 && out[last - 1] == 0)
        --last;
    // Trailing zeros are stripped to find the audible end. The tolerance of 0.05 s allows for a
    // tone that ends close to zero.
    EXPECT_NEAR(double(last - from) / (44100 * 2), 2.0, 0.05);
}

TEST(TSound, StoppedBeforeTheSwitchHandsTheFollowingSoundBack) {
    SoundRig rig;
    Tone a = MakeTone(3.2, 4), b = MakeTone(1.2, 5);
    RecordingCallBack callback;
    auto instance = a.sound->Play(false);
    instance->SetCallBack(&callback, b.sound);
    // Only the first second has been heard, and the end at 3.2 s is too far ahead to be in the
    // buffer, so the switch has not happened yet.
    rig.Run(1000);
    EXPECT_TRUE(instance->Stop());
    ASSERT_EQ(callback.mCalls.size(), 1u);
    EXPECT_EQ(callback.mCalls[0].instance, instance);
    // Stop calls back before it returns and passes on the sound that did not get its turn.
    EXPECT_EQ(callback.mCalls[0].next, b.sound);
    EXPECT_FALSE(instance->Pause(true)) << "no stream any more";
    EXPECT_TRUE(instance->Stop()) << "stopping twice is fine";
    // Gives a late second notification the chance to show up.
    rig.Run(600);
    EXPECT_EQ(callback.mCalls.size(), 1u) << "and notifies once";
    EXPECT_EQ(rig.Manager().GetStreamCount(), 0u);
}

TEST(TSound, CallbackSetAfterTheEndIsStillDelivered) {
    SoundRig rig;
    Tone a = MakeTone(0.5, 6);
    auto instance = a.sound->Play(false);
    // The half-second sound still occupies a two-second buffer, so its stream is gone only after
    // that.
    rig.Run(2600);
    ASSERT_EQ(instance->GetStream(), nullptr);
    RecordingCallBack callback;
    instance->SetCallBack(&callback, nullptr);
    // Setting the callback on an ended instance does not call it on the spot; the call waits for
    // the next notification pass.
    EXPECT_TRUE(callback.mCalls.empty());
    rig.Run(10);
    ASSERT_EQ(callback.mCalls.size(), 1u);
    EXPECT_EQ(callback.mCalls[0].instance, instance);
    EXPECT_EQ(callback.mCalls[0].next, nullptr);
}

TEST(TSound, CallbackDestroyedWhilePlayingIsNeverCalled) {
    // Destroyed before the switch, and between the switch's call and the final end.
    for (int destroyAfterCalls : {0, 1}) {
        SoundRig rig;
        Tone a = MakeTone(1.5, 7), b = MakeTone(1.2, 8);
        auto instance = a.sound->Play(false);
        auto callback = std::make_unique<RecordingCallBack>();
        // The counter lives outside the callback so that it can be read after the callback is
        // destroyed.
        int calls = 0;
        callback->mAction = [&](const std::shared_ptr<TSoundInstance>&) { ++calls; };
        instance->SetCallBack(callback.get(), b.sound);
        if (destroyAfterCalls == 0)
            callback.reset();
        // Small steps destroy the callback soon after the switch, well before the final end. The
        // reset comes between runs, not from inside the callback's own call.
        for (int t = 0; t < 600 && callback; t += 10) {
            rig.Run(10);
            if (calls == destroyAfterCalls)
                callback.reset();
        }
        rig.Run(5000);  // with a dangling callback this would call freed memory
        EXPECT_EQ(calls, destroyAfterCalls);
        // Destroying the callback detaches it from the instance, while the queued sound stays in
        // place.
        EXPECT_EQ(instance->GetCallBack(), nullptr);
        std::vector<int16_t> both = a.pcm;
        both.insert(both.end(), b.pcm.begin(), b.pcm.end());
        EXPECT_TRUE(StartsWith(rig.Output(), both)) << "the sound plays on without its callback";
    }
}

TEST(TSound, ReplacedCallbackNoLongerHearsTheInstance) {
    SoundRig rig;
    Tone a = MakeTone(0.5, 9);
    auto instance = a.sound->Play(false);
    RecordingCallBack first, second;
    instance->SetCallBack(&first, nullptr);
    instance->SetCallBack(&second, nullptr);
    // Setting a new callback also removes the instance from the old one's records, so the old one
    // may be destroyed first.
    EXPECT_FALSE(first.HasInstance(instance));
    rig.Run(2600);
    EXPECT_TRUE(first.mCalls.empty());
    EXPECT_EQ(second.mCalls.size(), 1u);
}

TEST(TSound, CallbacksRunOnTheMainThread) {
    TSoundSetup setup;
    setup.openDevice = [] { return std::unique_ptr<tw::platform::SoundDevice>(); };
    // A manager with its own worker and no device: the sound ends on its clock there, and the end
    // waits for ProcessNotifications.
    TSoundManager manager(setup);
    manager.Init();
    Tone a = MakeTone(0.3, 10);
    RecordingCallBack callback;
    auto instance = a.sound->Play(false);
    instance->SetCallBack(&callback, nullptr);
    // Waits up to 3 s for a 0.3 s sound and stops at the first call.
    for (int i = 0; i < 300 && callback.mCalls.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        manager.ProcessNotifications();
    }
    ASSERT_EQ(callback.mCalls.size(), 1u);
    EXPECT_EQ(callback.mCalls[0].thread, std::this_thread::get_id());
}

TEST(TSound, StopAllAndPauseAllCoverEveryInstance) {
    SoundRig rig;
    Tone a = MakeTone(0.5, 11);
    // Without instances both calls report false, since there is nothing to stop or pause.
    EXPECT_FALSE(a.sound->StopAll());
    EXPECT_FALSE(a.sound->PauseAll(true));
    // One looping and one not, so both kinds have to be covered.
    auto first = a.sound->Play(true), second = a.sound->Play(false);
    EXPECT_TRUE(a.sound->PauseAll(true));
    EXPECT_TRUE(first->GetStream()->IsPaused());
    EXPECT_TRUE(second->GetStream()->IsPaused());
    EXPECT_TRUE(a.sound->StopAll());
    // The stream is released by the time StopAll returns, although the test still holds the
    // instance.
    EXPECT_EQ(first->GetStream(), nullptr);
    EXPECT_EQ(rig.Manager().GetStreamCount(), 0u);
    EXPECT_FALSE(a.sound->Stop(nullptr));
}

TEST(TSound, ShutdownEndsSoundsWithoutCallingTheGame) {
    // The callback and the sound are declared outside the rig's scope so that both outlive the
    // manager and can be checked after its shutdown.
    RecordingCallBack callback;
    Tone a = MakeTone(1.5, 12);
    {
        SoundRig rig;
        auto instance = a.sound->Play(true);
        instance->SetCallBack(&callback, nullptr);
        rig.Run(100);
    }
    EXPECT_TRUE(callback.mCalls.empty());
    // The data must not keep entries for instances whose streams went down with the manager.
    EXPECT_TRUE(a.sound->GetData()->mInstances.empty());
}

TEST(TSound, DroppingTheSoundStopsItsInstances) {
    SoundRig rig;
    RecordingCallBack callback;
    std::shared_ptr<TSoundInstance> instance;
    {
        // The tone holds the only lasting reference to its sound, so leaving this scope destroys
        // it. The loop rules out a natural end as the reason for the stop.
        Tone a = MakeTone(1.5, 13);
        instance = a.sound->Play(true);
        instance->SetCallBack(&callback, nullptr);
    }
    EXPECT_EQ(instance->GetStream(), nullptr);
    EXPECT_EQ(instance->GetCallBack(), nullptr);
    EXPECT_TRUE(callback.mCalls.empty());
    EXPECT_EQ(rig.Manager().GetStreamCount(), 0u);
}

TEST(TSound, CallbacksMayStopAndPlaySoundsDuringTheNotificationPass) {
    SoundRig rig;
    Tone a = MakeTone(1.2, 14), b = MakeTone(1.2, 15), c = MakeTone(0.3, 16);
    RecordingCallBack callback(&rig);
    // Equal lengths started together make both instances reach their switch in the same pass.
    auto first = a.sound->Play(false), second = a.sound->Play(false);
    first->SetCallBack(&callback, b.sound);
    second->SetCallBack(&callback, b.sound);
    std::vector<std::shared_ptr<TSoundInstance>> started;
    bool acted = false;
    callback.mAction = [&](const std::shared_ptr<TSoundInstance>& instance) {
        if (acted)
            return;
        // Set before Stop, because stopping the other instance calls this action again from
        // within; that nested call has to return early.
        acted = true;
        // Both switched in the same worker pass; the first call stops the other one.
        (instance == first ? second : first)->Stop();
        // New instances begin while the pass is still delivering calls. They have no callback, so
        // they add nothing to the record.
        for (int i = 0; i < 5; ++i)
            started.push_back(c.sound->Play(false));
    };
    rig.Run(4000);
    EXPECT_TRUE(acted);
    EXPECT_EQ(started.size(), 5u);
    for (const auto& instance : started)
        EXPECT_EQ(instance->GetStream(), nullptr);
    // Each instance heard its switch and its end exactly once.
    std::map<TSoundInstance*, int> calls;
    for (const Call& call : callback.mCalls)
        ++calls[call.instance.get()];
    // The stopped instance also reaches two: the switch it had already made and the end brought by
    // Stop. The other one hears its switch and then its natural end.
    EXPECT_EQ(calls[first.get()], 2);
    EXPECT_EQ(calls[second.get()], 2);
    EXPECT_EQ(rig.Manager().GetStreamCount(), 0u);
}
