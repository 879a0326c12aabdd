// The spoken lines of the seven customer voices and of the shopkeeper, as preloaded sounds.
#pragma once
#include <memory>
#include <vector>

class TSound;

using SoundList = std::vector<std::shared_ptr<TSound>>;

struct CustomerVoice {
    SoundList mDenial;
    SoundList mImpressed;
    SoundList mReady;
    SoundList mUnhappy;
    std::shared_ptr<TSound> mWalkOut;
};

struct VoiceTables {
    // businessman, girl, granny, man, suitman, western, woman
    CustomerVoice mVoices[7];
    SoundList mKeeperHumming;
    SoundList mKeeperPleased;
    SoundList mKeeperNegative;
    SoundList mKeeperWhew;
};
