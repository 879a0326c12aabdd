// Playing a loaded sound allocates nothing once a play of its kind has been made: a pet's cry
// or the vet's jingle, played again and again through a day, must not reach the heap.
#include "engine/sound/sound.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_instance.h"
#include "testing/new_counter.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "platform/audio/block_pool.h"
#include <gtest/gtest.h>

namespace {

std::shared_ptr<TSound> LoadTone(const char* key, double seconds, int rate, int channels, int seed) {
    std::shared_ptr<TSound> sound = TSound::Create(TString(key));
    EXPECT_TRUE(sound->GetData()->LoadOggImage(EncodeTone(seconds, rate, channels, seed)));
    return sound;
}

}  // namespace

TEST(SoundAllocation, ReplayingLoadedSoundsAllocatesNothing) {
    struct Case {
        const char* name;
        bool device;
    };
    for (const Case& c : {Case{"on a device", true}, Case{"on the clock, no device", false}}) {
        SoundRig rig(c.device);
        rig.SetRecording(false);
        // Two sounds of different formats, one of them overlapping itself, as cries and jingles do.
        std::shared_ptr<TSound> cry = LoadTone("cry.ogg;1;0", 0.4, 22050, 1, 1);
        std::shared_ptr<TSound> jingle = LoadTone("jingle.ogg;1;0", 0.6, 44100, 2, 2);
        auto round = [&] {
            std::shared_ptr<TSoundInstance> a = cry->Play(false), b = jingle->Play(false);
            rig.Run(100);
            std::shared_ptr<TSoundInstance> c2 = cry->Play(false);
            EXPECT_TRUE(a && b && c2) << c.name;
            a.reset();
            b.reset();
            c2.reset();
            rig.Run(2000);  // every stream over, retired and gone
        };
        round();
        round();
        ASSERT_EQ(rig.Manager().GetStreamCount(), 0u) << c.name;
        EXPECT_TRUE(cry->GetData()->mInstances.empty()) << c.name;
        const long long before = NewCallCount();
        for (int i = 0; i < 5; ++i)
            round();
#ifdef TW_NO_NEW_COUNT
        (void)before;
#else
        EXPECT_EQ(NewCallCount() - before, 0) << c.name;
#endif
        EXPECT_EQ(rig.Manager().GetStreamCount(), 0u) << c.name;
    }
}

TEST(SoundAllocation, BlockPoolHandsBackWhatWasGivenAndKeepsABoundedNumber) {
    using tw::platform::BlockPool;
    constexpr size_t kSize = 12345;
    const int kept = BlockPool::KeptCount(kSize);
    void* a = BlockPool::Take(kSize);
    BlockPool::Give(a, kSize);
    EXPECT_EQ(BlockPool::KeptCount(kSize), kept + 1);
    EXPECT_EQ(BlockPool::Take(kSize), a) << "the same size takes the kept block back";
    std::vector<void*> blocks;
    for (int i = 0; i < BlockPool::kKeptPerSize + 10; ++i)
        blocks.push_back(BlockPool::Take(kSize));
    for (void* block : blocks)
        BlockPool::Give(block, kSize);
    EXPECT_EQ(BlockPool::KeptCount(kSize), BlockPool::kKeptPerSize) << "the rest went back to the heap";
    BlockPool::Give(a, kSize);
    for (int i = 0; i < BlockPool::kKeptPerSize; ++i)
        ::operator delete(BlockPool::Take(kSize));
}
