// Particle effects as the game uses them: creating an effect (its state, libraries, native
// functions, the particle library chunk and the sparkles script), and ten effects of 100 live
// 16x16 additive particles updated and drawn on an 800x600 frame of the software device.
#include "engine/core/asset_manager.h"
#include "engine/core/path_map.h"
#include "engine/core/rect.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/script/script_code.h"

#include "engine/script/script.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Ten of these make a drawing workload of 100 additive 16x16 particles each. Still on whole
// pixels with an unscaled picture, quads map texel centres onto pixel centres (the device draws
// them as blits); drifting at fractional positions every pixel of theirs is filtered.
const char kOnPixels[] =
    "SetTexture(GlowPicture); SetBlendMode(kBlendAdditiveAlpha); SetNumParticles(100);"
    "local spots = {}; for i = 1, 40 do spots[i] = Vec2(RandomRange(8, 791), RandomRange(8, 591)) end;"
    "pPosition:Init(fPick(unpack(spots))); CreateParticles(100)";
const char kDrifting[] =
    "SetTexture(GlowPicture); SetBlendMode(kBlendAdditiveAlpha); pVelocity = Allocate(2); SetNumParticles(100);"
    "pPosition:Init(Vec2(fRange(30, 770), fRange(30, 570))); pVelocity:Init(f2dRadius(20));"
    "pPosition:Anim(pPosition + fTimeScale(pVelocity)); CreateParticles(100)";

// A 16x16 glow with quadratic falloff written to a new temporary folder; its path, or "".
std::string WriteGlowPicture() {
    char folder[] = "/tmp/particles_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return "";
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            const float dx = x + 0.5f - 8, dy = y + 0.5f - 8, d = std::sqrt(dx * dx + dy * dy);
            const float a = std::max(0.0f, 1 - d / 8);
            uint8_t* p = &rgba[size_t(y * 16 + x) * 4];
            p[0] = 255, p[1] = 180, p[2] = 60, p[3] = uint8_t(a * a * 255);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 16;
    image.format = PNG_FORMAT_RGBA;
    const std::string file = std::string(folder) + "/glow16.png";
    return png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) ? file : "";
}

// The asset tree of the source folder and an 800x600 display, for the life of the program.
struct Setup {
    std::unique_ptr<TAssetManager> assets = std::make_unique<TAssetManager>();
    std::string glowPicture = WriteGlowPicture();
    Setup() {
        setenv("TW_PLATFORM", "headless", 0);
        SetAssetFolder(TW_SOURCE_DIR "/assets");
        ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
        TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
        TRenderFacade::Get()->PushClipRect(TRect(0, 0, 800, 600));
    }
    ~Setup() {
        if (!glowPicture.empty()) {
            std::remove(glowPicture.c_str());
            rmdir(glowPicture.substr(0, glowPicture.rfind('/')).c_str());
        }
    }
};

Setup& GetSetup() {
    static Setup setup;
    return setup;
}

std::vector<std::unique_ptr<TLuaParticleSystem>> MakeTenEffects(const char* script) {
    std::vector<std::unique_ptr<TLuaParticleSystem>> systems;
    for (int i = 0; i < 10; i++) {
        systems.push_back(std::make_unique<TLuaParticleSystem>());
        systems.back()->GetScript()->SetGlobalString("GlowPicture", ("::" + GetSetup().glowPicture).c_str());
        systems.back()->Load(script);
    }
    return systems;
}

// Drifting at up to 20 pixels a second, particles would leave the screen over a long run and
// the frames would get cheaper: the effects start again, untimed, every this many frames.
constexpr int kFramesOnScreen = 60;

// Clears and presents a frame with the effects updated and drawn in it. With a script, the
// effects are made again from it every kFramesOnScreen frames.
void RunFrames(benchmark::State& state, std::vector<std::unique_ptr<TLuaParticleSystem>>& systems,
               std::vector<std::unique_ptr<TLuaParticleSystem>> (*remake)(const char*) = nullptr,
               const char* script = nullptr) {
    TRenderFacade* facade = TRenderFacade::Get();
    int frames = 0;
    for (auto _ : state) {
        if (remake != nullptr && ++frames % kFramesOnScreen == 0) {
            state.PauseTiming();
            systems = remake(script);
            state.ResumeTiming();
        }
        if (!facade->BeginDraw(false)) {
            state.SkipWithError("no display");
            break;
        }
        facade->FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        facade->Begin2d();
        for (auto& system : systems) {
            system->Update(16);
            system->Draw(TVec3(0, 0, 0));
        }
        facade->End2d();
        facade->EndDraw(true);
    }
}

void CreateSparkles(benchmark::State& state) {
    GetSetup();
    // Effects share the compiled script, as the game's actors do.
    const std::shared_ptr<TScriptCode> held = TScriptCode::Get("particles/ptcl_sparkles.lua");
    for (auto _ : state) {
        TLuaParticleSystem system;
        if (!system.Load("particles/ptcl_sparkles.lua"))
            state.SkipWithError("the sparkles script does not load");
        benchmark::DoNotOptimize(system.GetStride());
    }
}
BENCHMARK(CreateSparkles)->Unit(benchmark::kMillisecond);

void TenEffects(benchmark::State& state, const char* script) {
    GetSetup();
    auto systems = MakeTenEffects(script);
    if (systems.front()->GetLiveCount() != 100)
        state.SkipWithError("the effects have no particles");
    RunFrames(state, systems, &MakeTenEffects, script);
}
BENCHMARK_CAPTURE(TenEffects, OnWholePixels, kOnPixels)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TenEffects, Drifting, kDrifting)->Unit(benchmark::kMillisecond);

// The frame alone (clear and present), to tell the effects' share from the frame's.
void EmptyFrame(benchmark::State& state) {
    GetSetup();
    std::vector<std::unique_ptr<TLuaParticleSystem>> none;
    RunFrames(state, none);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond);

// The ten effects' updates alone.
void UpdateTenEffects(benchmark::State& state) {
    GetSetup();
    auto systems = MakeTenEffects(kDrifting);
    for (auto _ : state)
        for (auto& system : systems)
            system->Update(16);
}
BENCHMARK(UpdateTenEffects)->Unit(benchmark::kMillisecond);

}  // namespace
