// One HTTP transfer on a worker thread of its own. The record is shared between the client
// that sent it and the worker; only the status and the abandon flag change after the start.
#pragma once
#include "engine/online/http_options.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

// Status values, as the client reports them.
constexpr int kHttpRunning = 0;
constexpr int kHttpComplete = 1;
constexpr int kHttpFailed = 2;
constexpr int kHttpFileNotCreatable = 3;

class THttpRequest {
public:
    // filePath is the disk path the answer goes to, "" to keep it in memory.
    THttpRequest(std::string url, std::string filePath, std::string body, bool post, int flags, THttpOptions options);

    void Abandon() { mAbandoned.store(true); }
    bool IsAbandoned() const { return mAbandoned.load(); }
    int GetStatus() const { return mStatus.load(); }
    // The zero-terminated memory answer once complete; null otherwise or in file mode.
    const char* GetData() const;
    int GetByteCount() const { return mStatus.load() == kHttpComplete ? int(mByteCount) : 0; }

    // The worker's body: runs the transfer and sets the final status.
    void Run();
    // A request that never starts a worker (its target file cannot be made, say).
    void FinishWithoutTransfer(int status);

    // Adds received bytes behind the answer; false when the answer would pass the cap.
    bool AppendData(const void* bytes, size_t count);

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, long long, long long, long long, long long);
    bool IsHostAllowed() const;
    const char* ConnectionKind() const;

    const std::string mUrl;
    const std::string mFilePath;
    const std::string mBody;
    const bool mPost;
    [[maybe_unused]] const int mFlags;  // the caller's request flags; no transfer reads them yet
    const THttpOptions mOptions;

    std::atomic<bool> mAbandoned{false};
    std::atomic<int> mStatus{kHttpRunning};
    std::vector<char> mBuffer{0};  // memory answer and its terminating zero
    size_t mByteCount = 0;
    FILE* mFile = nullptr;
    bool mTooLarge = false;
};
