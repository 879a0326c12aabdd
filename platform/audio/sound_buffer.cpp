// A secondary PCM buffer of the sound device.
#include "platform/audio/sound_buffer.h"
#include "platform/audio/mixer.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tw::platform {

namespace {
// Stores 16-bit samples and walks them with a 32.32 fixed-point position, resampling to the mix
// rate while adding to the mixer's accumulator. A buffer is registered with the mixer from its
// constructor to its destructor. Calls from the engine side take the mixer's mutex, which is not
// recursive, whereas MixInto and MixFrames run inside Render with it already held.
constexpr uint64_t kOne = uint64_t(1) << 32;
}

double GainFromVolume(int hundredthsDb) {
    if (hundredthsDb <= kVolumeSilent)
        return 0.0;
    return std::pow(10.0, hundredthsDb / 2000.0);
}

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, const PcmFormat& format, uint32_t bytes)
    : mMixer(std::move(mixer)), mFormat(format), mBytes(bytes) {
    // A partial last frame is dropped here but still counts in mBytes: 10 bytes of 16-bit stereo
    // give 2 frames, or 8 stored bytes. Lock and Unlock limit their copies for this reason.
    mFrames = bytes / uint32_t(format.BlockAlign());
    // Ten milliseconds rounded up to whole frames: 441 at 44100 Hz, and 221 at 22050 Hz, where the
    // exact value is 220.5.
    mAheadFrames = uint32_t((int64_t(format.rate) * 10 + 999) / 1000);
    mSamples.assign(size_t(mFrames) * size_t(format.channels), 0);
    mStep = (uint64_t(format.rate) << 32) / uint64_t(kMixRate);
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mMixer->Add(this);
}

SoundBuffer::~SoundBuffer() {
    // Waits for a running Render, so the mixer never walks over a buffer that is half destroyed.
    // The lock is released before mMixer is, which may be the last owner of the mutex.
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mMixer->Remove(this);
}

bool SoundBuffer::Play(bool looping) {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    if (mLost)
        return false;
    mPlaying = true;
    mLooping = looping;
    return true;
}

void SoundBuffer::Stop() {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mPlaying = false;
}

bool SoundBuffer::IsPlaying() const {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mPlaying;
}

void SoundBuffer::GetCursors(uint32_t* play, uint32_t* write) const {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    const uint32_t align = uint32_t(mFormat.BlockAlign());
    // The position may rest exactly at the end until the next mix wraps it; the modulo reports
    // that as 0, not as an offset past the last frame.
    const uint32_t frame = mFrames ? uint32_t(mPosition >> 32) % mFrames : 0;
    const uint32_t ahead = mPlaying && mFrames ? uint32_t((uint64_t(frame) + mAheadFrames) % mFrames) : frame;
    if (play)
        *play = frame * align;
    if (write)
        *write = ahead * align;
}

void SoundBuffer::SetVolume(int hundredthsDb) {
    const int volume = std::clamp(hundredthsDb, kVolumeSilent, 0);
    // Worked out before locking, so the audio thread does not wait for pow. A volume of -600 gives
    // 0.5012 × 65536, rounded to 32846.
    const auto gain = int32_t(std::lround(GainFromVolume(volume) * 65536.0));
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mVolume = volume;
    mGain = gain;
}

int SoundBuffer::GetVolume() const {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mVolume;
}

uint8_t* SoundBuffer::Lock(uint32_t offset, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    // Comparing with mBytes - offset avoids the overflow that offset + bytes could have; the check
    // before it keeps the subtraction from wrapping.
    if (mLost || mIsLocked || bytes == 0 || offset > mBytes || bytes > mBytes - offset)
        return nullptr;
    const size_t stored = mSamples.size() * sizeof(int16_t);
    mLocked.assign(bytes, 0);
    if (offset < stored)
        std::memcpy(mLocked.data(), reinterpret_cast<const uint8_t*>(mSamples.data()) + offset,
                    std::min<size_t>(bytes, stored - offset));
    mLockedOffset = offset;
    mIsLocked = true;
    return mLocked.data();
}

void SoundBuffer::Unlock() {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    if (!mIsLocked)
        return;
    // Cleared even when the buffer was lost in the meantime, so that it can be locked again after
    // Restore; the written data is then dropped.
    mIsLocked = false;
    if (mLost)
        return;
    const size_t stored = mSamples.size() * sizeof(int16_t);
    if (mLockedOffset < stored)
        std::memcpy(reinterpret_cast<uint8_t*>(mSamples.data()) + mLockedOffset, mLocked.data(),
                    std::min<size_t>(mLocked.size(), stored - mLockedOffset));
}

bool SoundBuffer::IsLost() const {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    return mLost;
}

void SoundBuffer::Restore() {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    if (!mLost)
        return;
    mLost = false;
    std::fill(mSamples.begin(), mSamples.end(), int16_t(0));
    mPosition = 0;
}

void SoundBuffer::MarkLost() {
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    mLost = true;
    mPlaying = false;
}

void SoundBuffer::MixInto(int32_t* accumulator, int frames) {
    if (!mPlaying || mLost || mFrames == 0)
        return;
    // At equal rates the position stays on whole frames, so that variant leaves out the
    // interpolation at compile time.
    if (mStep == kOne)
        MixFrames<true>(accumulator, frames);
    else
        MixFrames<false>(accumulator, frames);
}

template <bool kSameRate>
void SoundBuffer::MixFrames(int32_t* accumulator, int frames) {
    const int channels = mFormat.channels;
    const int right = channels > 1 ? 1 : 0;  // mono feeds both sides
    const int16_t* samples = mSamples.data();
    const uint64_t end = uint64_t(mFrames) << 32;
    const int64_t gain = mGain;
    for (int i = 0; i < frames; ++i) {
        // Tested before a frame is read, so a one-shot that ends exactly with a block still counts
        // as playing until the next mix.
        if (mPosition >= end) {
            if (!mLooping) {
                // A one-shot buffer stops at its end and rewinds.
                mPlaying = false;
                mPosition = 0;
                return;
            }
            // Keeps the overshoot instead of starting at 0, so a resampled loop does not drift.
            mPosition %= end;
        }
        const uint32_t frame = uint32_t(mPosition >> 32);
        const int16_t* at = samples + size_t(frame) * size_t(channels);
        int32_t left = at[0];
        int32_t rightSample = at[right];
        if constexpr (!kSameRate) {
            // The upper 16 bits of the fraction: halfway is 32768, which turns 1000 followed by
            // 2000 into 1500.
            const int32_t fraction = int32_t((mPosition >> 16) & 0xFFFF);
            if (fraction != 0) {
                uint32_t nextFrame = frame + 1;
                // At the last frame a loop blends into its first one, while a one-shot holds its
                // last sample.
                if (nextFrame >= mFrames)
                    nextFrame = mLooping ? 0 : frame;
                const int16_t* next = samples + size_t(nextFrame) * size_t(channels);
                left += int32_t((int64_t(next[0] - left) * fraction) >> 16);
                rightSample += int32_t((int64_t(next[right] - rightSample) * fraction) >> 16);
            }
        }
        accumulator[2 * i] += int32_t((left * gain) >> 16);
        accumulator[2 * i + 1] += int32_t((rightSample * gain) >> 16);
        mPosition += mStep;
    }
}

}  // namespace tw::platform
