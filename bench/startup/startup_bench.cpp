// Times the engine entry from its call to the first idle event (teardown not counted), on the
// headless back end with an empty asset tree and a fresh user folder.
#include "engine/core/application.h"
#include "engine/core/engine_main.h"
#include "engine/core/global_settings.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point gStart;
double gSeconds = 0.0;

// EngineMain runs this as the application's body. The elapsed time is stored before Quit is
// called, so the second loop, which pumps events until the quit event arrives, stays out of the
// figure.
void UntilFirstIdle(TApplication* application, const char*) {
    application->SetDisplayMode(800, 600, false);
    TEvent event;
    do
        application->GetNextEvent(&event);
    while (event.code != kEventIdle);
    gSeconds = std::chrono::duration<double>(Clock::now() - gStart).count();
    application->Quit(0);
    do
        application->GetNextEvent(&event);
    while (event.code != kEventQuit);
}

void StartupToFirstIdle(benchmark::State& state) {
    // The process id in the name keeps two benches running at once out of each other's folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tw_bench_startup_" + std::to_string(getpid()));
    setenv("TW_PLATFORM", "headless", 1);
    unsetenv("TW_INPUT_SCRIPT");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (folder / "desktop").c_str(), 1);
    for (auto _ : state) {
        // Settings are process-wide, so each iteration clears them and sets the name again before
        // the clock starts.
        ClearGlobalSettings();
        SetGlobalSetting("gamename", "benchstartup");
        gStart = Clock::now();
        EngineMain("", 1, UntilFirstIdle, false);
        state.SetIterationTime(gSeconds);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

// With manual time the library counts the seconds passed to SetIterationTime, not the whole loop
// body, which also holds the settings reset and the shutdown.
BENCHMARK(StartupToFirstIdle)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
