// Test fixtures: Ogg Vorbis files encoded on the spot, their reference decoding, and a sound
// manager on a manual mixer with a clock the test advances.
#pragma once
#include "engine/sound/sound_manager.h"
#include "platform/audio/sound_device.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A tone of the given length whose pitch depends on seed, encoded as Ogg Vorbis.
std::vector<uint8_t> EncodeTone(double seconds, int rate, int channels, int seed);
// The samples wave(frame, channel) gives (-1..1), encoded as Ogg Vorbis at the quality (0..1) with
// the stream serial number given.
std::vector<uint8_t> EncodeWave(double seconds, int rate, int channels, int serial, float quality,
                                const std::function<double(long frame, int channel)>& wave);
// What vorbisfile decodes from an Ogg image: 16-bit interleaved samples.
std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& image);

// A sound manager over a manual mixer (or no device), without a worker: the test moves the clock
// and the mixer on, and the worker's pass runs every 50 ms of that time.
class SoundRig {
public:
    explicit SoundRig(bool withDevice = true);
    ~SoundRig();

    TSoundManager& Manager() { return *mManager; }
    tw::platform::SoundDevice* Device() { return mDevice; }
    uint32_t Now() const { return mNow; }

    // Renders ms milliseconds of audio (appended to Output), running the worker's decodes every
    // 10 ms, its pass every 50 ms and, when asked, the main thread's notification pass too.
    void Run(int ms, bool notify = true);
    const std::vector<int16_t>& Output() const { return mOutput; }
    void ClearOutput() { mOutput.clear(); }
    // Off: Run keeps no output (and allocates nothing of its own).
    void SetRecording(bool record) { mRecording = record; }

private:
    uint32_t mNow = 1000;
    int mSinceWorker = 0;
    tw::platform::SoundDevice* mDevice = nullptr;
    std::unique_ptr<TSoundManager> mManager;
    std::vector<int16_t> mOutput;
    std::vector<int16_t> mBlock = std::vector<int16_t>(441 * 2);
    bool mRecording = true;
};
