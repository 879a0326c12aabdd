// The progress board of a built story shop on the software device at 800x600: a frame of the
// end-of-week page mid-tally with the sparkles flying, of the start-of-week page with all 52
// calendar marks and their numbers, and of the eraser wipe; and opening the board, from the Lua
// that builds it to its first frame, with its pictures cold (the first open) and warm. Every frame
// is checked for the board's pixels before it is timed.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/screens/bench_progress
#include "bench/screens/modal_bench.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/screens/progress_screen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

const char kOpen[] =
    "gDialogTable = { 'scripts/progress.lua', pass = 'expert', msg = 'expert1', skipend = 'no' }\n"
    "PushModal('scripts/progress.lua')\n"
    "loadfile('assets/scripts/progress.lua')()\n";

struct Board : ModalBench {
    std::unique_ptr<ShopWorld> world;

    Board() : ModalBench("ProgressWindow", TProgress::GetFactory()) {
        SetChallengeModeQuery([] { return false; });
        SetGlobalSetting(kSettingWorldSeed, "2024");
        world = std::make_unique<ShopWorld>();
        // Week 40 as "PrepareNextWeek" leaves it, every earlier week played and a good day done.
        world->mProgress.At(ProgressRecord::kWeek) = 39;
        world->StartDay();
        world->AdvanceWeek();
        world->PrepareWeek();
        world->mWeekReached = 52;
        for (int week = 1; week <= 52; ++week)
            world->mProgress.BestEarnings(week) = ShopWorld::ExpertGoalOfWeek(week) - (week % 3) * 700;
        world->mDayEarnings = 6543;
        // The board's week changes stay on this world: "PrepareNextWeek();" moves it on alone.
        TProgress::SetScriptSink([this](const char* text) {
            if (std::string(text) == "PrepareNextWeek();")
                world->AdvanceWeek();
        });
    }
};

Board& TheBoard() {
    static Board board;
    return board;
}

// A board opened as the dialog's script builds it: in a modal of its own at (35, 61).
TProgress* OpenBoard() {
    TProgress::SetScriptSink(nullptr);
    TWindow* board = TheBoard().Open(kOpen, TProgress::GetFactory());
    TheBoard().world->mDayEarnings = 6543;
    TProgress::SetScriptSink([](const char* text) {
        if (std::string(text) == "PrepareNextWeek();")
            TheBoard().world->AdvanceWeek();
    });
    return static_cast<TProgress*>(board);
}

void CloseBoard() { TheBoard().Close(); }

void Frame() { TheBoard().Frame(); }

void BM_OpenCold(benchmark::State& state) {
    TheBoard();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        TProgress* board = OpenBoard();
        Frame();
        const auto took = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        const bool drawn = board && PixelsNear(60, 400, 700, 520, 0xf7f9fa, 4) > 20000;
        CloseBoard();
        if (!Check(state, drawn, "the board is not drawn"))
            break;
    }
    state.SetLabel("first open: pictures and sounds cold");
}
BENCHMARK(BM_OpenCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenWarm(benchmark::State& state) {
    TheBoard();
    for (auto _ : state) {
        TProgress* board = OpenBoard();
        Frame();
        state.PauseTiming();
        const bool drawn = board && PixelsNear(60, 400, 700, 520, 0xf7f9fa, 4) > 20000;
        CloseBoard();
        state.ResumeTiming();
        if (!Check(state, drawn, "the board is not drawn"))
            break;
    }
    state.SetLabel("Lua call to first frame");
}
BENCHMARK(BM_OpenWarm)->Unit(benchmark::kMillisecond);

void BM_EndPageMidTally(benchmark::State& state) {
    TProgress* board = OpenBoard();
    // Tick 210: every stamp shown, the arrow landed, the sparkles flying.
    for (int i = 0; i < 210; ++i)
        board->OnTick();
    Frame();
    if (Check(state, board->AreSparklesStarted() && board->GetDollarSigns().mActive, "the tally is not at the sparkles") &&
        Check(state, PixelsNear(70, 140, 560, 260, 0x4040ff, 40) > 200, "no stamp numbers drawn")) {
        for (auto _ : state)
            Frame();
    }
    CloseBoard();
}
BENCHMARK(BM_EndPageMidTally)->Unit(benchmark::kMicrosecond);

void BM_StartPageAllMarks(benchmark::State& state) {
    TProgress* board = OpenBoard();
    ShopWorld& world = *TheBoard().world;
    world.mProgress.At(ProgressRecord::kWeek) = 51;
    world.mWeekReached = 52;
    // Skip the end page: the week advances to 52 and the start page shows every mark.
    const TPoint retry(90, 416);
    board->OnMouseMove(&retry);
    const TPoint onward(610, 416);
    board->OnMouseDown(&onward);
    board->OnMouseUp(&onward);
    for (int i = 0; i < 20000 && (board->IsWiping() || board->IsCapturePending() || world.mCalendar.GetCursor() >= 0); ++i)
        board->OnTick();
    Frame();
    int marked = 0;
    for (int i = 0; i < 52; ++i)
        marked += world.mCalendar.GetCell(i).mVisible && world.mCalendar.GetCell(i).mMark ? 1 : 0;
    if (Check(state, board->IsStartOfWeek() && marked == 52, "not every week is marked") &&
        Check(state, PixelsNear(113, 112, 607, 400, 0xffffff, 8) > 500, "no week numbers drawn")) {
        for (auto _ : state)
            Frame();
    }
    CloseBoard();
}
BENCHMARK(BM_StartPageAllMarks)->Unit(benchmark::kMicrosecond);

void BM_Wipe(benchmark::State& state) {
    TProgress* board = OpenBoard();
    ShopWorld& world = *TheBoard().world;
    world.mProgress.At(ProgressRecord::kWeek) = 20;
    const TPoint onward(610, 416);
    board->OnMouseMove(&onward);
    board->OnMouseDown(&onward);
    board->OnMouseUp(&onward);
    for (int i = 0; i < 20; ++i)
        board->OnTick();
    Frame();
    if (Check(state, board->IsWiping() && board->GetWipeFrame() == 2, "the wipe is not halfway") &&
        Check(state, PixelsNear(60, 150, 700, 450, 0xf7f9fa, 4) > 20000, "no wiped board drawn")) {
        for (auto _ : state)
            Frame();
    }
    CloseBoard();
}
BENCHMARK(BM_Wipe)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
