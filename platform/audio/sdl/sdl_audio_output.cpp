// Plays a mixer through an SDL audio device.
#include "platform/audio/sdl/sdl_audio_output.h"
#include "platform/audio/mixer.h"
#include "platform/audio/pcm_format.h"
#include <cstring>

namespace tw::platform {

// Connects a mixer to the default SDL audio device, whose own thread then pulls frames through
// Callback. Open starts the audio subsystem, opens the device and unpauses it; the destructor
// closes the device before it leaves the subsystem.
std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::shared_ptr<Mixer> mixer, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    output->mMixer = std::move(mixer);
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof(want));
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    // SDL keeps only this raw pointer; the shared pointer in output keeps the mixer alive until
    // the device is closed.
    want.userdata = output->mMixer.get();
    SDL_AudioSpec have;
    // No changes allowed: SDL converts whatever the hardware wants from exactly this format.
    output->mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->mDevice == 0) {
        if (error)
            *error = SDL_GetError();
        // mDevice is 0 here, so the destructor will skip its cleanup and the subsystem must be
        // released by hand.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(output->mDevice, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (mDevice != 0) {
        SDL_CloseAudioDevice(mDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Callback(void* user, Uint8* stream, int length) {
    auto* mixer = static_cast<Mixer*>(user);
    // SDL gives the length in bytes: 4096 bytes at 4 per stereo frame are 1024 frames.
    const int frames = length / int(sizeof(int16_t) * kMixChannels);
    mixer->Render(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace tw::platform
