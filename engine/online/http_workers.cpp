// Worker threads of HTTP requests.
#include "engine/online/http_workers.h"

#include "engine/online/http_request.h"

#include <curl/curl.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Worker {
    std::thread thread;
    std::shared_ptr<THttpRequest> request;
    std::shared_ptr<std::atomic<bool>> done;
};

struct Workers {
    std::mutex mutex;
    std::vector<Worker> list;
    ~Workers() { StopHttpWorkers(); }  // a worker left running would end the process at exit
};

Workers& State() {
    static Workers workers;
    return workers;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // A server closing the connection must not end the game.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

}  // namespace

void StartHttpWorker(const std::shared_ptr<THttpRequest>& request) {
    InitCurlOnce();
    JoinFinishedHttpWorkers();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([request, done] {
        request->Run();
        done->store(true);
    });
    // Named before the request's caller goes on, so that a request under way can be told from
    // outside (ps; a scripted run that holds the game until its requests are answered).
    pthread_setname_np(thread.native_handle(), kHttpWorkerName);
    std::lock_guard<std::mutex> lock(State().mutex);
    State().list.push_back({std::move(thread), request, done});
}

void JoinFinishedHttpWorkers() {
    std::vector<Worker> finished;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        auto& list = State().list;
        for (auto it = list.begin(); it != list.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Worker& worker : finished)
        worker.thread.join();
}

void StopHttpWorkers() {
    std::vector<Worker> all;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        all.swap(State().list);
    }
    for (Worker& worker : all)
        worker.request->Abandon();
    for (Worker& worker : all)
        worker.thread.join();
}

int CountHttpWorkers() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return int(State().list.size());
}
