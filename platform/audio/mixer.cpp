// Mixes every playing sound buffer into 44.1 kHz stereo 16-bit frames.
#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"
#include <algorithm>

namespace tw::platform {

// Sums the registered buffers in 32 bits and clamps only the finished sum, so two samples of 20000
// make 40000 and leave as 32767. Render takes the lock itself, while Add and Remove rely on their
// caller holding it.
void Mixer::Render(int16_t* out, int frames) {
    if (frames <= 0)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mAccumulator.assign(size_t(frames) * 2, 0);
    for (SoundBuffer* buffer : mBuffers)
        buffer->MixInto(mAccumulator.data(), frames);
    for (size_t i = 0; i < mAccumulator.size(); ++i)
        out[i] = int16_t(std::clamp(mAccumulator[i], -32768, 32767));
}

void Mixer::Add(SoundBuffer* buffer) { mBuffers.push_back(buffer); }

void Mixer::Remove(SoundBuffer* buffer) {
    mBuffers.erase(std::remove(mBuffers.begin(), mBuffers.end(), buffer), mBuffers.end());
}

}  // namespace tw::platform
