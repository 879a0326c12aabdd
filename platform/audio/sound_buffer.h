// A secondary PCM buffer of the sound device: the engine writes it, the mixer plays it.
#pragma once
#include "platform/audio/block_pool.h"
#include "platform/audio/pcm_format.h"
#include <cstdint>
#include <memory>
#include <vector>

namespace tw::platform {

class Mixer;

// Every call takes the mixer's lock, so the mixer never reads a buffer in the middle of a change.
// Written data goes to a private copy between Lock and Unlock and enters the buffer at Unlock.
class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    // A buffer is made for every play: its memory is reused (see BlockPool).
    static void* operator new(size_t bytes) { return BlockPool::Take(bytes); }
    static void operator delete(void* block, size_t bytes) noexcept { BlockPool::Give(block, bytes); }
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const PcmFormat& GetFormat() const { return mFormat; }
    uint32_t GetSize() const { return mBytes; }

    // Starts (or keeps) playing from the current position; a one-shot buffer stops at its end and
    // rewinds to 0. False while the buffer is lost.
    bool Play(bool looping);
    void Stop();  // keeps the position
    bool IsPlaying() const;

    // Byte offsets; while playing the write cursor runs 10 ms ahead of the play cursor.
    void GetCursors(uint32_t* play, uint32_t* write) const;

    void SetVolume(int hundredthsDb);  // clamped to [kVolumeSilent, 0]
    int GetVolume() const;

    // Returns a writable region holding the buffer's current bytes there, or null when the buffer is
    // lost, already locked, or the region does not lie inside it.
    uint8_t* Lock(uint32_t offset, uint32_t bytes);
    void Unlock();

    // A lost buffer plays nothing and refuses Lock and Play until restored; restoring clears it to
    // silence at position 0.
    bool IsLost() const;
    void Restore();
    void MarkLost();

private:
    friend class Mixer;
    friend class SoundDevice;
    SoundBuffer(std::shared_ptr<Mixer> mixer, const PcmFormat& format, uint32_t bytes);

    // Mixer side, under its lock: adds frames of 44.1 kHz stereo into the accumulator.
    void MixInto(int32_t* accumulator, int frames);
    template <bool kSameRate>
    void MixFrames(int32_t* accumulator, int frames);

    std::shared_ptr<Mixer> mMixer;
    PcmFormat mFormat;
    uint32_t mBytes = 0;
    uint32_t mFrames = 0;
    uint32_t mAheadFrames = 0;                              // the write cursor's lead
    std::vector<int16_t, PoolAllocator<int16_t>> mSamples;  // whole frames, channels interleaved
    std::vector<uint8_t, PoolAllocator<uint8_t>> mLocked;
    uint32_t mLockedOffset = 0;
    bool mIsLocked = false;
    uint64_t mPosition = 0;  // frames, 32.32 fixed point
    uint64_t mStep = 0;      // source frames per output frame, 32.32
    bool mPlaying = false;
    bool mLooping = false;
    bool mLost = false;
    int mVolume = 0;
    int32_t mGain = 65536;  // 16.16
};

}  // namespace tw::platform
