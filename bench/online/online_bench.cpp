// Times 1,000 score submissions (a rising story score replacing the saved one, the submission
// and the cache saves) and
// 1,000 fetches of a 500-row list against the loopback server, each from the request until Poll
// answers; prints requests per second and the 99th percentile.
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/online/http_options.h"
#include "engine/online/http_workers.h"
#include "engine/online/qm_hiscores.h"
#include "tools/score_server/score_server.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 1000;
constexpr const char* kKey = "RoqvTbeKpJJJ";

// Spins on the client without sleeping, so no sleep interval rounds the result up. The time counts
// from entry to this function and is in milliseconds. A request that ends in anything but done is
// reported on stderr, yet its time is still returned and enters the samples.
double Poll(TQmHiscores& client) {
    char message[512];
    const auto start = Clock::now();
    int result = kHiscorePollRunning;
    while ((result = client.Poll(message, sizeof message, nullptr)) == kHiscorePollRunning) {
    }
    if (result != kHiscorePollDone)
        std::fprintf(stderr, "request failed: %s\n", message);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the samples by value, so sorting leaves the caller's list in its order. The list must not
// be empty. With 1,000 samples p50 is element 500 and p99 is element 1000 * 99 / 100 = 990 of the
// sorted list.
void Report(const char* what, std::vector<double> ms, double seconds) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-12s %6.0f requests/s  p50 %.2f ms  p99 %.2f ms\n", what, double(ms.size()) / seconds,
                ms[ms.size() / 2], ms[ms.size() * 99 / 100]);
}

}  // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("online_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "user");
    const auto working = std::filesystem::current_path();
    // The server address file below is written by a relative name, so the working folder has to
    // change before that.
    std::filesystem::current_path(folder);
    SetPathRoots((folder / "user").c_str(), (folder / "user").c_str(), (folder / "user").c_str());
    SetGlobalSetting("encryptionkey", kKey);
    SetGlobalSetting("gamename", "furrowdale");
    HttpOptions().loopbackOnly = true;

    tw::scoreserver::ScoreServer server(kKey);
    server.AddTable("alltime", "All time");
    // Scores run from 100000 down to 99501, above the 1 to 1000 submitted later. The fetch loop
    // expects exactly this many rows back.
    for (int i = 0; i < 500; ++i)
        server.AddScore("furrowdale_story", {"player" + std::to_string(i), 100000 - i, "", "", "", "", true});
    if (!server.Start())
        return 1;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // client is constructed.
    std::ofstream("hiscoreserver.txt") << server.GetUrl() << "\n";
    {
        TQmHiscores client(true);
        client.SetField(kHiscoreFieldPlayer, "Anna");
        client.SetField(kHiscoreFieldMode, "furrowdale_story");
        std::vector<double> submits;
        auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            // The sample starts before the local save, so it covers saving, submitting and
            // polling; the shorter time Poll returns is ignored here.
            const auto begin = Clock::now();
            client.AddLocalScore(i + 1, true, nullptr, nullptr);   // each better score replaces the last
            client.SubmitScore("Anna", nullptr, false);
            Poll(client);
            submits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        }
        Report("submissions", submits, std::chrono::duration<double>(Clock::now() - start).count());

        client.SetField(kHiscoreFieldMode, "furrowdale_story");
        std::vector<double> fetches;
        start = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            client.RequestScores(-1);
            fetches.push_back(Poll(client));
            if (client.GetScoreCount(false) != 500)
                std::fprintf(stderr, "fetched %d rows\n", client.GetScoreCount(false));
        }
        Report("fetches/500", fetches, std::chrono::duration<double>(Clock::now() - start).count());
    }
    // The client has already been destroyed by the end of its block; the workers stop next, and
    // the server they talk to stops after them.
    StopHttpWorkers();
    server.Stop();
    // Leaves the temporary folder before deleting it, so the process does not stay in a removed
    // directory.
    std::filesystem::current_path(working);
    std::filesystem::remove_all(folder);
    return 0;
}
