// The sound layer: the core link and playing through SDL audio.
#include "engine/sound/sound.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_stream.h"
#include "platform/audio/sound_buffer.h"
#include "engine/sound/sound_layer.h"
#include "engine/sound/tests/ogg_fixture.h"
#include <gtest/gtest.h>
#include <thread>

TEST(TSoundLayer, ServesTheCoreLink) {
    TEngineLayers layers;
    RegisterSoundLayer(layers);
    ASSERT_TRUE(layers.soundManager);
    // The manager is reachable through TSoundManager::Get while the link lives, so the link is
    // held to the end of the test.
    std::unique_ptr<TSoundManagerLink> link = layers.soundManager();
    EXPECT_EQ(TSoundManager::Get(), &static_cast<TSoundLayer*>(link.get())->GetManager());
    // A failed Init leaves the manager usable: the volume and active state set below are still
    // kept.
    EXPECT_FALSE(link->Init()) << "the headless platform has no sound device";
    link->SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(link->GetMasterVolume(), 0.25f);
    link->SetActive(false);
    EXPECT_FALSE(TSoundManager::Get()->IsActive());
    link->ProcessNotifications();
}

TEST(TSoundLayer, PlaysThroughSdlAudio) {
    // SDL's dummy driver consumes audio in real time without hardware.
    setenv("TW_PLATFORM", "sdl", 1);
    // Both variables must be set before Init, which opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TSoundLayer layer;
    const bool started = layer.Init();
    // Put back before the skip is decided, so tests that run later in this process get the
    // headless platform on either path.
    setenv("TW_PLATFORM", "headless", 1);
    if (!started)
        GTEST_SKIP() << "SDL audio unavailable";
    auto sound = TSound::Create("tone.ogg;1;0");
    ASSERT_TRUE(sound->GetData()->LoadOggImage(EncodeTone(1.0, 44100, 2, 2)));
    auto instance = sound->Play(false);
    ASSERT_TRUE(instance);
    uint32_t play = 0;
    // Worker and audio device run in real time here, so the cursor is polled for up to 200 times
    // 10 ms, about two seconds, and the loop ends at the first movement.
    for (int i = 0; i < 200 && play == 0; ++i) {
        // The sleep comes before the lock is taken, which leaves the worker time to hand the
        // samples over.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A first play has its buffer once the worker decoded it.
        TSoundLock lock;
        auto stream = instance->GetStream();
        if (stream && stream->GetBuffer())
            stream->GetBuffer()->GetCursors(&play, nullptr);
    }
    EXPECT_GT(play, 0u);
    instance->Stop();
}
