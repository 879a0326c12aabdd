// Plays a mixer through an SDL audio device; SDL's audio thread calls the mixer.
#pragma once
#include <SDL.h>
#include <memory>
#include <string>

namespace tw::platform {

class Mixer;

class SdlAudioOutput {
public:
    // Null when SDL cannot open an audio device of 44.1 kHz stereo 16-bit samples.
    static std::unique_ptr<SdlAudioOutput> Open(std::shared_ptr<Mixer> mixer, std::string* error);
    ~SdlAudioOutput();  // the callback has returned for good when this ends

private:
    SdlAudioOutput() = default;
    static void Callback(void* user, Uint8* stream, int length);

    std::shared_ptr<Mixer> mMixer;
    SDL_AudioDeviceID mDevice = 0;
};

}  // namespace tw::platform
