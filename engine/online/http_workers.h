// The worker threads of sent HTTP requests. Every worker is joined: finished ones when the
// next request starts, the rest at shutdown after their requests were abandoned.
#pragma once
#include <memory>

class THttpRequest;

// The name of every worker's thread, as /proc/PID/task/TID/comm shows it while it runs.
constexpr const char* kHttpWorkerName = "http worker";

// Starts a worker running the request (main thread).
void StartHttpWorker(const std::shared_ptr<THttpRequest>& request);
void JoinFinishedHttpWorkers();
// Abandons every request still running and joins its worker; a transfer ends at its next
// progress check, so this takes about a second at the most.
void StopHttpWorkers();
int CountHttpWorkers();
