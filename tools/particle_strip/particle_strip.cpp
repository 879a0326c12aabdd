// Draws each particle effect of assets/particles through the engine, headless on the software
// device, as a strip of frames side by side: the effect is switched on ("kActive = 1;"), updated
// every 20 ms as the game does, switched off after the ticks its owner lets it emit, and drawn at
// chosen ticks, one cell a frame, so its whole life can be looked at in one picture.
// Usage: particle_strip OUTDIR [EFFECT ...]   (writes OUTDIR/particles_EFFECT.png; all when none named)
#include "engine/core/path_map.h"
#include "engine/core/rect.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/script/script.h"
#include "platform/display/display_device.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Effect {
    const char* name;
    int emitTicks;  // then "kActive = 0;" (a negative count: never switched off)
    int cellWidth, cellHeight, originX, originY;
    std::vector<int> ticks;  // drawn after this many updates
};

std::vector<int> Every(int step, int count) {
    std::vector<int> ticks;
    for (int k = 1; k <= count; k++)
        ticks.push_back(k * step);
    return ticks;
}

// Emission and fade as the game's owners use them: 50 ticks on and 60-80 to fade for the
// cheers, a scrub of 40 ticks, 220 ticks for a fill that fades in 20, leaves all season.
const std::vector<int> kFill = {2, 4, 6, 10, 20, 60, 219, 222, 226, 230, 234, 240};
const std::vector<Effect> kEffects = {
    {"sparkles", 50, 128, 128, 64, 100, Every(10, 11)},
    {"bubbles", 40, 128, 128, 64, 100, Every(10, 12)},
    {"smileys", 50, 128, 160, 64, 140, Every(10, 13)},
    {"hearts", 50, 128, 160, 64, 140, Every(10, 13)},
    {"angry", 50, 128, 160, 64, 140, Every(10, 13)},
    {"coin", 50, 160, 160, 80, 90, Every(10, 13)},
    {"water", 220, 96, 128, 48, 20, kFill},
    {"gravel_brown", 220, 96, 128, 48, 20, kFill},
    {"gravel_purple", 220, 96, 128, 48, 20, kFill},
    {"gravel_green", 220, 96, 128, 48, 20, kFill},
    {"gravel_straw", 220, 96, 128, 48, 20, kFill},
    {"leaves", -1, 320, 640, 160, 0, {25, 100, 200, 350, 500, 700, 900, 1200}},
};

bool DrawStrip(const Effect& effect, const std::string& path) {
    const int frames = int(effect.ticks.size());
    const int width = frames * effect.cellWidth, height = effect.cellHeight;
    TRenderFacade* facade = TRenderFacade::Get();
    facade->GetRenderer()->SetDisplay(width, height, false, false, false, false);
    TLuaParticleSystem::SeedRandom(26);
    TLuaParticleSystem system;
    const std::string script = std::string("particles/ptcl_") + effect.name + ".lua";
    if (!system.Load(TString(script.c_str()))) {
        std::fprintf(stderr, "particle_strip: %s does not load\n", script.c_str());
        return false;
    }
    system.GetScript()->DoLuaString(kParticlesOn);
    if (!facade->BeginDraw(false))
        return false;
    facade->PushClipRect(TRect(0, 0, width, height));
    facade->FillRect(TRect(0, 0, width, height), TVec4(0.36f, 0.42f, 0.48f, 1));
    int tick = 0;
    for (int k = 0; k < frames; k++) {
        for (; tick < effect.ticks[size_t(k)]; tick++) {
            if (tick == effect.emitTicks)
                system.GetScript()->DoLuaString(kParticlesOff);
            system.Update(20);
        }
        const int left = k * effect.cellWidth;
        facade->PushClipRect(TRect(left, 0, left + effect.cellWidth, height));
        // A lighter cell after the effect was switched off; a dark dot where it is drawn.
        const bool off = effect.emitTicks >= 0 && tick > effect.emitTicks;
        facade->FillRect(TRect(left + 1, 0, left + effect.cellWidth - 1, height),
                         off ? TVec4(0.44f, 0.5f, 0.56f, 1) : TVec4(0.36f, 0.42f, 0.48f, 1));
        facade->FillRect(TRect(left + effect.originX - 1, effect.originY - 1, left + effect.originX + 2,
                               effect.originY + 2),
                         TVec4(0.1f, 0.1f, 0.1f, 1));
        facade->Begin2d();
        system.Draw(TVec3(float(left + effect.originX), float(effect.originY), 0));
        facade->End2d();
        facade->PopClipRect();
        std::printf("%s tick %d: %d live\n", effect.name, tick, system.GetLiveCount());
    }
    facade->PopClipRect();
    tw::platform::DisplaySystem::Get().CaptureNextFrame(path);
    facade->EndDraw(true);
    return std::filesystem::exists(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: particle_strip OUTDIR [EFFECT ...]\n");
        return 2;
    }
    setenv("TW_PLATFORM", "headless", 0);
    // Room for the widest strip in a window.
    tw::platform::DisplaySystem::Get().SetDesktop(tw::platform::DesktopInfo{4096, 1024, 32});
    SetAssetFolder(TW_SOURCE_DIR "/assets");
    ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
    std::filesystem::create_directories(argv[1]);
    int failed = 0;
    for (const Effect& effect : kEffects) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; i++)
            wanted = wanted || std::string(argv[i]) == effect.name;
        if (!wanted)
            continue;
        const std::string path = std::string(argv[1]) + "/particles_" + effect.name + ".png";
        if (!DrawStrip(effect, path)) {
            std::fprintf(stderr, "particle_strip: no strip for %s\n", effect.name);
            failed++;
        }
    }
    return failed == 0 ? 0 : 1;
}
