// The sound device: secondary buffers over one mixer, heard through SDL audio or rendered by hand.
#include "platform/audio/sound_device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sdl/sdl_audio_output.h"
#include <cstdlib>
#include <cstring>

namespace tw::platform {

namespace {
// Owns the mixer that its buffers share and settles who drives it. Open attaches an SDL output
// that pulls the mix from its audio thread; CreateManual attaches none, and then Render advances
// the buffers.
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
}

SoundDevice::SoundDevice() : mMixer(std::make_shared<Mixer>()) {}

SoundDevice::~SoundDevice() = default;

std::unique_ptr<SoundDevice> SoundDevice::Open(std::string* error) {
    const char* platform = std::getenv("TW_PLATFORM");
    if (platform && std::strcmp(platform, "headless") == 0) {
        if (error)
            *error = "no sound device on the headless platform";
        return nullptr;
    }
    std::unique_ptr<SoundDevice> device(new SoundDevice());
    device->mOutput = SdlAudioOutput::Open(device->mMixer, error);
    if (!device->mOutput)
        return nullptr;
    return device;
}

std::unique_ptr<SoundDevice> SoundDevice::CreateManual() { return std::unique_ptr<SoundDevice>(new SoundDevice()); }

std::unique_ptr<SoundBuffer> SoundDevice::CreateBuffer(const PcmFormat& format, uint32_t bytes) {
    if (format.bits != 16 || format.channels < 1 || format.channels > 8 || format.rate < 1 || format.rate > 384000)
        return nullptr;
    // Requires at least one whole frame, so the buffer's frame count, used as a divisor, is not
    // zero.
    if (bytes < uint32_t(format.BlockAlign()) || bytes > kMaxBufferBytes)
        return nullptr;
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(mMixer, format, bytes));
}

void SoundDevice::Render(int16_t* out, int frames) {
    // With an SDL output this leaves out untouched; mixing here would use up frames meant for the
    // audio thread.
    if (IsManual())
        mMixer->Render(out, frames);
}

void SoundDevice::LoseAllBuffers() {
    // Sets the fields directly under one lock, because MarkLost would take the same mutex again
    // and deadlock.
    std::lock_guard<std::mutex> lock(mMixer->mMutex);
    for (SoundBuffer* buffer : mMixer->mBuffers) {
        buffer->mLost = true;
        buffer->mPlaying = false;
    }
}

}  // namespace tw::platform
