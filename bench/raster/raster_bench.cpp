// Times the display device drawing the engine's 2D workloads on an 800x600 X8R8G8B8 target:
// 500 soft-edged 64x64 sprites blended over (SRCALPHA/INVSRCALPHA) and 2,000 16x16 glows added
// (SRCALPHA/ONE), each as a two-triangle fan in the 2D scope's states with the -0.5 pixel offset.
// Usage: bench_raster [seconds] [sprites|particles]   (prints the median ms per frame of 7 rounds)
#include "platform/display/display_device.h"
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/render_device.h"
#include "platform/display/span_kernels.h"
#include "platform/display/texture_library.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tw::platform;

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kClear = 0xFF202830u;

// The additive flag picks two things that belong together: the glow picture in MakePicture and the
// One destination factor in Set2dStates.
struct Workload {
    const char* name;
    int count, size;
    bool additive;
    bool rotated;  // turned and scaled: the triangle path instead of the blit path
};

uint32_t gSeed = 12345u;
// The fixed seed gives the same sequence on each run, so sprite positions are comparable between
// runs. The state wraps modulo 2^32, and the shift drops the low eight bits, which repeat soonest
// in such a generator.
uint32_t Lcg() {
    gSeed = gSeed * 1664525u + 1013904223u;
    return gSeed >> 8;
}

// Straight-alpha pictures: a disc with a 2-pixel soft edge, or a glow with quadratic falloff.
std::vector<uint32_t> MakePicture(int size, bool glow) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size);
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance is measured from the texel's centre, hence the added half, which keeps the
            // picture symmetric about its middle.
            const float dx = x + 0.5f - c, dy = y + 0.5f - c, d = std::sqrt(dx * dx + dy * dy);
            float a;
            uint32_t r, g, b;
            if (!glow) {
                // Alpha is one half at radius c - 4 and ramps over two pixels. For size 64 the
                // disc is opaque up to 27 from the centre and fully clear from 29; the clamp below
                // cuts off the values beyond.
                a = (c - 4.0f - d) / 2.0f + 0.5f;
                // The ramp peaks at 64 + 3 * 63 = 253 for a 64-pixel picture. A larger size would
                // overflow the byte and spill into the next channel when packed.
                r = 64 + 3 * x;
                g = 64 + 3 * y;
                b = 180;
            } else {
                a = 1.0f - d / c;
                // Negative values are zeroed before squaring, or the corners outside the radius
                // would light up again. For size 16, a distance of 4 gives 0.5 squared, 0.25,
                // stored as alpha 64.
                a = a > 0 ? a * a : 0;
                r = 255;
                g = 160;
                b = 64;
            }
            a = std::clamp(a, 0.0f, 1.0f);
            const uint32_t alpha = static_cast<uint32_t>(a * 255.0f + 0.5f);
            px[static_cast<size_t>(y) * size + x] = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
    return px;
}

// The 2D projection the renderer builds for a full-target viewport, pixel offset -0.5.
Matrix4 Projection2d() {
    const float o = -0.5f;
    // The edges become 0.5 to 800.5 and 0.5 to 600.5. A vertex at x = 0 thus maps to -1.00125 in
    // clip space, half a pixel left of the target's edge, which puts texel centres on pixel
    // centres for unscaled sprites at whole positions. The negative vertical scale makes y grow
    // downwards.
    const float l = -o, r = kWidth - o, t = -o, b = kHeight - o;
    Matrix4 m;
    m.m[0][0] = 2 / (r - l);
    m.m[1][1] = 2 / (t - b);
    m.m[2][2] = 1;
    m.m[3][0] = (l + r) / (l - r);
    m.m[3][1] = (t + b) / (b - t);
    m.m[3][3] = 1;
    return m;
}

// DrawFrame sets no states itself, so this has to run before a workload's first frame, and again
// for the next workload because the destination factor may differ.
void Set2dStates(RenderDevice& d, bool additive) {
    auto rs = [&](RenderState s, uint32_t v) { d.SetRenderState(s, v); };
    auto ts = [&](TextureStageState s, uint32_t v) { d.SetTextureStageState(0, s, v); };
    rs(RenderState::SpecularEnable, 0);
    rs(RenderState::Clipping, 0);
    rs(RenderState::ZEnable, 0);
    rs(RenderState::ZWriteEnable, 0);
    rs(RenderState::Lighting, 0);
    rs(RenderState::CullMode, static_cast<uint32_t>(CullMode::None));
    rs(RenderState::AlphaBlendEnable, 1);
    rs(RenderState::SourceBlend, static_cast<uint32_t>(BlendFactor::SrcAlpha));
    rs(RenderState::DestBlend, static_cast<uint32_t>(additive ? BlendFactor::One : BlendFactor::InvSrcAlpha));
    rs(RenderState::AlphaTestEnable, 1);
    // Pixels whose alpha is 0 are rejected; blending them would leave the target unchanged in
    // either mode.
    rs(RenderState::AlphaRef, 1);
    rs(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::GreaterEqual));
    rs(RenderState::TextureFactor, 0xFFFFFFFFu);
    ts(TextureStageState::ColorArg1, static_cast<uint32_t>(TextureArg::Texture));
    ts(TextureStageState::ColorArg2, static_cast<uint32_t>(TextureArg::Current));
    ts(TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate));
    ts(TextureStageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Texture));
    ts(TextureStageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Diffuse));
    ts(TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::Modulate));
    ts(TextureStageState::MinFilter, static_cast<uint32_t>(TextureFilter::Linear));
    ts(TextureStageState::MagFilter, static_cast<uint32_t>(TextureFilter::Linear));
    ts(TextureStageState::MipFilter, static_cast<uint32_t>(TextureFilter::Linear));
    ts(TextureStageState::AddressU, static_cast<uint32_t>(TextureAddress::Clamp));
    ts(TextureStageState::AddressV, static_cast<uint32_t>(TextureAddress::Clamp));
    d.SetTransform(TransformKind::World, Matrix4::Identity());
    d.SetTransform(TransformKind::View, Matrix4::Identity());
    d.SetTransform(TransformKind::Projection, Projection2d());
}

struct Scene {
    std::vector<int> bx, by;
};

// The picture depends only on the workload, the scene and the frame number, so a given frame
// number repeats the same work. Each sprite is its own draw call, and nothing is presented, so the
// timing covers clearing and drawing alone.
void DrawFrame(RenderDevice& d, const Workload& w, const Scene& s, int frame) {
    d.Clear(kClearTarget, kClear, 1.0f);
    const float half = w.size * 0.5f;
    for (int i = 0; i < w.count; ++i) {
        // Same placement as the reference: top-left corner moves 7 and 5 pixels a frame.
        const int x = ((s.bx[i] + frame * 7) % kWidth) - w.size / 2;
        // The wrap comes before the half size is subtracted, so the corner can lie outside the
        // target. At size 64, y runs from -32 to 567, and sprites hang over the top and bottom
        // edges.
        const int y = ((s.by[i] + frame * 5) % kHeight) - w.size / 2;
        // The engine draws a texture centred on its position (an integer here).
        const float cx = x + half, cy = y + half;
        // The first vector points along the picture's width, the second along its height, and each
        // corner is the centre plus or minus both. Unturned at size 64 they are (32, 0) and (0,
        // 32).
        float ax = half, ay = 0, bx = 0, by = half;  // half-extent vectors
        if (w.rotated) {
            // Each sprite is turned 0.01 radians further than the one before it, and each frame
            // adds the same step. The scale applies even at angle 0, where a 64-pixel sprite
            // covers 80 pixels. The second vector is the first turned by a quarter.
            const float angle = 0.01f * static_cast<float>(i + frame), scale = 1.25f;
            ax = half * scale * std::cos(angle);
            ay = half * scale * std::sin(angle);
            bx = -ay;
            by = ax;
        }
        // The corners go round the outline, as a fan needs: its triangles are 0-1-2 and 0-2-3.
        // White, opaque vertices leave the texture's colour and alpha unchanged by the modulation.
        const LitVertex v[4] = {
            {cx - ax - bx, cy - ay - by, 0.1f, 0.5f, 0xFFFFFFFFu, 0xFF000000u, 0, 0},
            {cx + ax - bx, cy + ay - by, 0.1f, 0.5f, 0xFFFFFFFFu, 0xFF000000u, 1, 0},
            {cx + ax + bx, cy + ay + by, 0.1f, 0.5f, 0xFFFFFFFFu, 0xFF000000u, 1, 1},
            {cx - ax + bx, cy - ay + by, 0.1f, 0.5f, 0xFFFFFFFFu, 0xFF000000u, 0, 1},
        };
        d.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Lit, v, 4);
    }
}

// Seconds since the steady clock's own epoch, so just differences between two calls mean anything.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

int main(int argc, char** argv) {
    // This is the time for each workload, not for the whole run, and warm-up comes on top. Text
    // that is not a number yields 0, which leaves the minimum frame count in charge. A workload
    // name is read as the second argument, so the seconds must be given with it.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    std::shared_ptr<DisplayDevice> device;
    if (Failed(DisplaySystem::Get().CreateDevice(0, &device)))
        return 1;
    SurfaceDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.format = PixelFormat::X8R8G8B8;
    desc.renderTarget = true;
    std::shared_ptr<Surface> target;
    std::unique_ptr<RenderDevice> render;
    if (Failed(device->CreateSurface(desc, &target)) || Failed(device->CreateRenderDevice(0, target, &render)))
        return 1;
    Scene scene;
    // There must be at least as many positions as the largest workload count, 2000, since
    // DrawFrame indexes them by sprite. Smaller workloads use the first part of the same list.
    for (int i = 0; i < 2000; ++i) {
        scene.bx.push_back(static_cast<int>(Lcg() % kWidth));
        scene.by.push_back(static_cast<int>(Lcg() % kHeight));
    }
    std::printf("span kernel: %s\n", SpanKernelName());
    const Workload workloads[] = {{"sprites500x64 OVER", 500, 64, false, false},
                                  {"particles2000x16 ADD", 2000, 16, true, false},
                                  {"turned200x64 OVER", 200, 64, false, true},
                                  {"turned1000x16 ADD", 1000, 16, true, true}};
    for (const Workload& w : workloads) {
        // The argument is matched as a prefix of the name: "sprites" picks one workload, "turned"
        // picks both turned ones.
        if (argc > 2 && std::strncmp(w.name, argv[2], std::strlen(argv[2])) != 0)
            continue;
        int size = w.size, mips = 1;
        PixelFormat format = PixelFormat::A8R8G8B8;
        std::shared_ptr<Surface> texture;
        if (Failed(CreateTexture(*render, &size, &size, &mips, &format, &texture)))
            return 1;
        const std::vector<uint32_t> picture = MakePicture(w.size, w.additive);
        const Rect all{0, 0, w.size, w.size};
        LoadTextureFromMemory(*texture, 0, picture.data(), PixelFormat::A8R8G8B8, 0, &all, LoadFilter::Point);
        render->BeginScene();
        Set2dStates(*render, w.additive);
        render->SetTexture(0, texture);
        // These frames run before the counters are read and the clock starts, which keeps
        // first-use costs out of the results.
        for (int f = 0; f < 10; ++f)
            DrawFrame(*render, w, scene, f);
        // RASTER_BENCH_PNG=prefix writes each workload's last warm-up frame for a look.
        if (const char* prefix = std::getenv("RASTER_BENCH_PNG"))
            WriteSurfacePng(*target, std::string(prefix) + "-" + std::to_string(&w - workloads) + ".png");
        // The counters keep running across workloads, so the shares printed below come from
        // differences against these values.
        const uint64_t fastBefore = render->FastQuadCount(), repeatedBefore = render->RepeatedBlitCount();
        constexpr int kRounds = 7;
        double ms[kRounds];
        // The frame number runs on from round to round, so the sprites keep moving instead of each
        // round repeating the same frames.
        int frame = 0, total = 0;
        for (int r = 0; r < kRounds; ++r) {
            int frames = 0;
            const double t0 = Now();
            double t;
            // A round ends once it has both its share of the time and 20 frames. With the default
            // 2 seconds the share is about 286 ms; at 20 ms a frame that is reached after 15
            // frames, and the round goes on to 20, about 400 ms.
            do {
                DrawFrame(*render, w, scene, frame++);
                ++frames;
                t = Now();
            } while (t - t0 < seconds / kRounds || frames < 20);
            ms[r] = (t - t0) * 1000.0 / frames;
            total += frames;
        }
        render->EndScene();
        // Sorting puts the minimum first, the maximum last and the median at index 3 of 7; the odd
        // round count gives a true middle value.
        std::sort(ms, ms + kRounds);
        // Quads drawn in the timed rounds, the base for both shares. At the minimum of 7 * 20
        // frames, 500 sprites make 70,000.
        const double quads = double(total) * w.count;
        const double fastShare = double(render->FastQuadCount() - fastBefore) / quads;
        const double repeatedShare = double(render->RepeatedBlitCount() - repeatedBefore) / quads;
        std::printf("%-22s %8.3f ms/frame (min %.3f, max %.3f), blit path %.0f%% (repeated %.0f%%)\n", w.name,
                    ms[kRounds / 2], ms[0], ms[kRounds - 1], fastShare * 100.0, repeatedShare * 100.0);
    }
    return 0;
}
