// A sound's first play: decoded on the worker, handles usable before it is heard, teardown.
// A short sound's first play hands its decoding to the sound manager's worker: the play returns
// at once, and the instance sounds once its samples are ready.
#include "engine/sound/sound.h"
#include "engine/sound/sound_call_back.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_stream.h"
#include "engine/sound/tests/ogg_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

struct Tone {
    std::shared_ptr<TSound> sound;
    std::vector<int16_t> pcm;
};

// Short enough to be kept as Ogg bytes until its first play.
Tone MakeTone(double seconds, int seed) {
    const auto image = EncodeTone(seconds, 44100, 2, seed);
    Tone tone{TSound::Create(TString::Format("first%d.ogg;1;0", seed)), DecodeOgg(image)};
    EXPECT_TRUE(tone.sound->GetData()->LoadOggImage(image));
    EXPECT_TRUE(tone.sound->GetData()->IsPending());
    return tone;
}

class CountingCallBack : public TSoundCallBack {
public:
    void OnSoundEnd(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound>) override {
        ++mCalls;
        mLastStillPlaying = instance && instance->GetStream() != nullptr;
    }
    int mCalls = 0;
    bool mLastStillPlaying = false;
};

bool Silent(const std::vector<int16_t>& out, size_t from = 0) {
    return std::all_of(out.begin() + std::ptrdiff_t(std::min(from, out.size())), out.end(),
                       [](int16_t s) { return s == 0; });
}

::testing::AssertionResult StartsWith(const std::vector<int16_t>& out, size_t from,
                                      const std::vector<int16_t>& expected) {
    if (expected.empty() || out.size() < from + expected.size())
        return ::testing::AssertionFailure() << "sizes " << out.size() << " / " << from + expected.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (out[from + i] != expected[i])
            return ::testing::AssertionFailure() << "sample " << i << " is " << out[from + i] << ", expected "
                                                 << expected[i];
    return ::testing::AssertionSuccess();
}

// A manager with its worker thread running, over a manual mixer the test renders; its clock stands
// still, so the worker decodes but never refills a buffer on its own.
class ThreadedRig {
public:
    ThreadedRig() {
        TSoundSetup setup;
        setup.clock = [] { return uint32_t(1000); };
        setup.openDevice = [this] {
            auto device = tw::platform::SoundDevice::CreateManual();
            mDevice = device.get();
            return device;
        };
        mManager = std::make_unique<TSoundManager>(std::move(setup));
        EXPECT_TRUE(mManager->Init());
    }
    TSoundManager& Manager() { return *mManager; }
    void Destroy() { mManager.reset(); }
    std::vector<int16_t> Render(int ms) {
        std::vector<int16_t> out(size_t(ms) * 441 / 10 * 2);
        mDevice->Render(out.data(), int(out.size() / 2));
        return out;
    }
    // Waits for the worker, a few milliseconds normally; gives up after five seconds.
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            {
                TSoundLock lock(mManager.get());
                if (done())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    tw::platform::SoundDevice* mDevice = nullptr;
    std::unique_ptr<TSoundManager> mManager;
};

TEST(FirstPlay, ReturnsBeforeDecodingAndIsHeardOnceTheWorkerDecodedIt) {
    ThreadedRig rig;
    Tone a = MakeTone(0.8, 1);
    std::shared_ptr<TSoundInstance> instance;
    std::shared_ptr<TSoundStream> stream;
    {
        // Held, the lock keeps the worker from handing the samples over.
        TSoundLock lock(&rig.Manager());
        instance = a.sound->Play(false);
        ASSERT_TRUE(instance);
        stream = instance->GetStream();
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream->IsWaiting());
        EXPECT_FALSE(a.sound->GetData()->IsReady()) << "the play itself decoded the sound";
        EXPECT_TRUE(Silent(rig.Render(100))) << "nothing sounds before the samples are ready";
    }
    ASSERT_TRUE(rig.WaitFor([&] { return !stream->IsWaiting(); }));
    EXPECT_TRUE(stream->IsOneShot());
    const std::vector<int16_t> out = rig.Render(1000);
    EXPECT_TRUE(StartsWith(out, 0, a.pcm));
    EXPECT_TRUE(Silent(out, a.pcm.size()));
    stream.reset();
}

// Whatever the game does with the handle before the samples are ready holds once they are.
TEST(FirstPlay, TheHandleWorksBeforeTheSoundIsHeard) {
    struct Case {
        const char* name;
        // Returns the handle the game holds.
        std::function<std::shared_ptr<TSoundInstance>(SoundRig&, Tone&, Tone&, CountingCallBack&)> act;
        std::function<void(const std::vector<int16_t>&, const Tone&, const Tone&)> check;
        int calls;
    };
    const Case cases[] = {
        {"stopped",
         [](SoundRig&, Tone& a, Tone&, CountingCallBack& callback) {
             auto instance = a.sound->Play(false);
             instance->SetCallBack(&callback, nullptr);
             EXPECT_TRUE(instance->Stop());
             return instance;
         },
         [](const std::vector<int16_t>& out, const Tone&, const Tone&) { EXPECT_TRUE(Silent(out)); }, 1},
        {"paused, then resumed",
         [](SoundRig& rig, Tone& a, Tone&, CountingCallBack&) {
             auto instance = a.sound->Play(false);
             EXPECT_TRUE(instance->Pause(true));
             rig.Run(300);
             EXPECT_TRUE(instance->Pause(false));
             return instance;
         },
         [](const std::vector<int16_t>& out, const Tone& a, const Tone&) {
             const size_t resumed = 300 * 441 / 10 * 2;
             EXPECT_TRUE(Silent(std::vector<int16_t>(out.begin(), out.begin() + std::ptrdiff_t(resumed))));
             EXPECT_TRUE(StartsWith(out, resumed, a.pcm));
         },
         0},
        {"its group silenced",
         [](SoundRig& rig, Tone& a, Tone&, CountingCallBack&) {
             auto instance = a.sound->Play(false);
             rig.Manager().SetGroupVolume(0, 0.0f);
             return instance;
         },
         [](const std::vector<int16_t>& out, const Tone&, const Tone&) { EXPECT_TRUE(Silent(out)); }, 0},
        {"another first play queued behind it",
         [](SoundRig&, Tone& a, Tone& b, CountingCallBack& callback) {
             auto instance = a.sound->Play(false);
             instance->SetCallBack(&callback, b.sound);
             return instance;
         },
         [](const std::vector<int16_t>& out, const Tone& a, const Tone& b) {
             EXPECT_TRUE(StartsWith(out, 0, a.pcm));
             EXPECT_TRUE(StartsWith(out, a.pcm.size(), b.pcm)) << "the switch left a gap";
         },
         2},
        {"played twice at once",
         [](SoundRig&, Tone& a, Tone&, CountingCallBack&) {
             a.sound->Play(false);
             return a.sound->Play(false);
         },
         [](const std::vector<int16_t>& out, const Tone& a, const Tone&) {
             std::vector<int16_t> both(a.pcm.size());
             for (size_t i = 0; i < both.size(); ++i)
                 both[i] = int16_t(std::clamp(2 * int(a.pcm[i]), -32768, 32767));
             EXPECT_TRUE(StartsWith(out, 0, both));
         },
         0},
    };
    int seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRig rig;
        Tone a = MakeTone(0.9, seed++), b = MakeTone(1.5, seed++);  // together longer than a buffer
        CountingCallBack callback;
        std::shared_ptr<TSoundInstance> instance = c.act(rig, a, b, callback);
        ASSERT_TRUE(instance);
        rig.Run(5000);  // both pieces, and the buffer's tail of silence
        c.check(rig.Output(), a, b);
        EXPECT_EQ(callback.mCalls, c.calls);
        EXPECT_EQ(rig.Manager().GetStreamCount(), 0u) << "every stream ended";
        EXPECT_FALSE(callback.mLastStillPlaying);
    }
}

// Closing the sound system while decodes are queued or running joins the worker; the sounds,
// also those dropped meanwhile, are left whole, and a later manager plays them.
TEST(FirstPlay, TeardownDuringPendingDecodesLeavesTheSoundsPlayable) {
    std::vector<Tone> kept;
    {
        ThreadedRig rig;
        for (int i = 0; i < 8; ++i) {
            Tone tone = MakeTone(1.9, 30 + i);
            tone.sound->Play(i % 3 == 0);
            if (i % 2 == 0)
                kept.push_back(std::move(tone));  // the others are dropped while decoding
        }
        rig.Destroy();
    }
    for (Tone& tone : kept) {
        SoundRig rig;
        const std::shared_ptr<TSoundData>& data = tone.sound->GetData();
        EXPECT_TRUE(data->IsReady() || data->IsPending()) << "neither decoded nor left to decode";
        tone.sound->Play(false);
        rig.Run(1000);
        const std::vector<int16_t> head(tone.pcm.begin(), tone.pcm.begin() + 44100);
        EXPECT_TRUE(StartsWith(rig.Output(), 0, head));
    }
}

// Without a device nothing reads samples, but the sound is decoded as it would be with one (what
// a run without a device holds in memory is what the game holds), and it ends on its clock.
TEST(FirstPlay, WithoutADeviceItIsDecodedAllTheSameAndEndsOnItsClock) {
    SoundRig rig(false);
    Tone a = MakeTone(0.9, 50);
    CountingCallBack callback;
    auto instance = a.sound->Play(false);
    ASSERT_TRUE(instance);
    instance->SetCallBack(&callback, nullptr);
    rig.Run(800);
    EXPECT_EQ(callback.mCalls, 0);
    rig.Run(1000);
    EXPECT_EQ(callback.mCalls, 1);
    EXPECT_TRUE(a.sound->GetData()->IsReady());
}

}  // namespace
