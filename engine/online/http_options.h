// Limits and trust settings every HTTP request is sent with; tests lower and change them.
#pragma once
#include <cstddef>
#include <string>

struct THttpOptions {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    size_t maxAnswerBytes = size_t(1) << 20;  // memory answers and files alike
    int maxRedirects = 5;
    // Tests: a host that is not a loopback address is refused before it is resolved.
    bool loopbackOnly = false;
    std::string caFile;  // certificates trusted besides the system's (tests)
};

// Process-wide; read on the main thread when a request is sent.
THttpOptions& HttpOptions();
