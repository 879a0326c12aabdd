// The failed saves of this run: said on standard error at once, shown by the game later.
#include "engine/core/save_failures.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {

struct Failures {
    std::mutex mutex;
    std::set<std::pair<std::string, int>> seen;  // name and error, said once each
    std::vector<TSaveFailure> unshown;
    std::atomic<bool> anyUnshown{false};
};

Failures& TheFailures() {
    static Failures failures;
    return failures;
}

}  // namespace

void NoteSaveFailure(const TString& name, int error) {
    Failures& f = TheFailures();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (!f.seen.insert({name.CStr(), error}).second)
        return;
    // The log may be on the same full disk: standard error always reaches someone.
    std::fprintf(stderr, "Saving %s failed: %s\n", name.CStr(), std::strerror(error));
    std::fflush(stderr);
    f.unshown.push_back({name, error});
    f.anyUnshown = true;
}

std::vector<TSaveFailure> TakeSaveFailures() {
    Failures& f = TheFailures();
    std::lock_guard<std::mutex> lock(f.mutex);
    std::vector<TSaveFailure> taken;
    taken.swap(f.unshown);
    f.anyUnshown = false;
    return taken;
}

bool TakeSaveFailure(const TString& name, TSaveFailure* failure) {
    Failures& f = TheFailures();
    std::lock_guard<std::mutex> lock(f.mutex);
    for (auto it = f.unshown.begin(); it != f.unshown.end(); ++it) {
        if (it->name == name) {
            if (failure)
                *failure = *it;
            f.unshown.erase(it);
            f.anyUnshown = !f.unshown.empty();
            return true;
        }
    }
    return false;
}

bool HasUnshownSaveFailures() { return TheFailures().anyUnshown; }

void ClearSaveFailures() {
    Failures& f = TheFailures();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.seen.clear();
    f.unshown.clear();
    f.anyUnshown = false;
}
