// Mixes every playing sound buffer into 44.1 kHz stereo 16-bit frames, under a lock of its own.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace tw::platform {

class SoundBuffer;

class Mixer {
public:
    // Writes frames × 2 samples. Called from the audio device's thread, or by a test.
    void Render(int16_t* out, int frames);

private:
    friend class SoundBuffer;
    friend class SoundDevice;
    void Add(SoundBuffer* buffer);
    void Remove(SoundBuffer* buffer);

    mutable std::mutex mMutex;  // buffers take it for every call; never held while game code runs
    std::vector<SoundBuffer*> mBuffers;
    std::vector<int32_t> mAccumulator;
};

}  // namespace tw::platform
