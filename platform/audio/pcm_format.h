// Layout of 16-bit PCM sample data: rate, channel count and the sizes derived from them.
#pragma once

namespace tw::platform {

struct PcmFormat {
    int rate = 44100;
    int channels = 2;
    int bits = 16;

    int BlockAlign() const { return channels * bits / 8; }
    int BytesPerSecond() const { return rate * BlockAlign(); }
};

// The mixer's output: what the SDL device plays and what a manual mixer hands to its reader.
constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

// Volumes are hundredths of a decibel; this one is exact silence.
constexpr int kVolumeSilent = -10000;

// Amplitude gain of a volume: 0 at kVolumeSilent (and below), otherwise 10^(volume / 2000).
double GainFromVolume(int hundredthsDb);

}  // namespace tw::platform
