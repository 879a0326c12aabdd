// Runs the loopback score server: prints the line for "hiscoreserver.txt", then each request.
#include "tools/score_server/score_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
// Takes a port and a cipher key, starts the score server with two tables, prints its URL and then
// idles until SIGINT or SIGTERM sets the shared flag, after which it stops the server.
volatile std::sig_atomic_t gStop = 0;
// Only sets the flag, since little else is allowed inside a signal handler; the loop in main does
// the stopping.
void OnSignal(int) { gStop = 1; }
}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    const char* key = std::getenv("TW_SCORE_KEY");
    for (int i = 1; i < argc; ++i) {
        // An option given last, without a value, falls through to the usage message.
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc)
            key = argv[++i];
        else {
            std::fprintf(stderr, "usage: score_server [--port N] [--key TEXT]  (key also from TW_SCORE_KEY)\n");
            return 2;
        }
    }
    if (!key) {
        std::fprintf(stderr, "score_server: give the game's cipher key with --key or TW_SCORE_KEY\n");
        return 2;
    }
    tw::scoreserver::ScoreServer server(key);
    server.AddTable("alltime", "All time");
    server.AddTable("week", "This week");
    server.SetLogRequests(true);
    if (!server.Start(port)) {
        std::fprintf(stderr, "score_server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", server.GetUrl().c_str());
    // Piped output is block-buffered, so a reading process would otherwise wait for the URL.
    std::fflush(stdout);
    while (!gStop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
