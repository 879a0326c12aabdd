// The mixer's cost for one second of 44.1 kHz stereo output with 16 buffers playing, rendered in
// the 1024-frame blocks SDL asks for. "core_percent" is the share of one core the mix takes.
#include "platform/audio/sound_device.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace tw::platform;

namespace {

constexpr int kStreams = 16;
constexpr int kBlock = 1024;

// 16 two-second buffers of a tone; rates and channel counts as the game's files have them.
struct Scene {
    std::unique_ptr<SoundDevice> device = SoundDevice::CreateManual();
    std::vector<std::unique_ptr<SoundBuffer>> buffers;

    explicit Scene(const PcmFormat& format) {
        for (int i = 0; i < kStreams; ++i) {
            const uint32_t bytes = uint32_t(format.BytesPerSecond() * 2);
            auto buffer = device->CreateBuffer(format, bytes);
            auto* samples = reinterpret_cast<int16_t*>(buffer->Lock(0, bytes));
            for (uint32_t s = 0; s < bytes / 2; ++s)
                samples[s] = int16_t(8000 * std::sin(s * 0.01 * (i + 1)));
            buffer->Unlock();
            buffer->SetVolume(-600 * (i % 3));
            buffer->Play(true);
            buffers.push_back(std::move(buffer));
        }
    }
};

void MixOneSecond(benchmark::State& state, const PcmFormat& format) {
    Scene scene(format);
    std::vector<int16_t> out(kBlock * 2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int done = 0; done < kMixRate; done += kBlock) {
            scene.device->Render(out.data(), std::min(kBlock, kMixRate - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    // One iteration is one second of audio, so seconds per iteration is the share of a core.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["core_percent"] = 100.0 * spent.count() / double(state.iterations());
}

void BM_Mix16Streams44kStereo(benchmark::State& state) { MixOneSecond(state, PcmFormat{44100, 2, 16}); }
void BM_Mix16Streams22kMono(benchmark::State& state) { MixOneSecond(state, PcmFormat{22050, 1, 16}); }

}  // namespace

BENCHMARK(BM_Mix16Streams44kStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix16Streams22kMono)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
