// The sound device: creates secondary buffers and plays their mix through SDL audio, or, as a
// manual device, leaves rendering the mix to its owner (tests, benchmarks).
#pragma once
#include "platform/audio/pcm_format.h"
#include "platform/audio/sound_buffer.h"
#include <cstdint>
#include <memory>
#include <string>

namespace tw::platform {

class Mixer;
class SdlAudioOutput;

class SoundDevice {
public:
    // The device of the running platform: SDL audio, or none (null) on the headless platform or
    // when SDL audio cannot be opened (the reason goes to error when given).
    static std::unique_ptr<SoundDevice> Open(std::string* error = nullptr);
    // A device without output; Render advances it.
    static std::unique_ptr<SoundDevice> CreateManual();

    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // 16-bit PCM at any rate and 1 to 8 channels; null for other formats or sizes outside
    // 1..0x0FFFFFFF bytes. Buffers may outlive the device; they just stop being heard.
    std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, uint32_t bytes);

    // Kept for the record: the mix is always 44.1 kHz stereo.
    void SetPrimaryFormat(const PcmFormat& format) { mPrimaryFormat = format; }

    // Manual devices: mixes the next frames (× 2 samples) into out.
    void Render(int16_t* out, int frames);
    bool IsManual() const { return mOutput == nullptr; }

    // Loses every buffer, as a device does when another program takes it over.
    void LoseAllBuffers();

private:
    SoundDevice();

    std::shared_ptr<Mixer> mMixer;
    std::unique_ptr<SdlAudioOutput> mOutput;
    PcmFormat mPrimaryFormat;
};

}  // namespace tw::platform
