// The save folders this process holds locked, each counted by the nested locks taken on it.
#include "engine/core/save_lock.h"

#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "platform/instance/folder_lock.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

namespace {

struct HeldFolder {
    std::unique_ptr<tw::platform::FolderLock> lock;
    int depth = 0;
};

std::map<std::string, HeldFolder>& HeldFolders() {
    static std::map<std::string, HeldFolder> held;
    return held;
}

// A save writes a few small files: seconds past that, the other copy is stopped or stuck, and the
// player is told rather than kept waiting.
int gSaveLockWait = 3000;

}  // namespace

int SetSaveLockWait(int milliseconds) { return std::exchange(gSaveLockWait, milliseconds); }

TSaveLock::TSaveLock(const TString& name) {
    TPathTarget target;
    if (name.IsEmpty() || !ResolvePath(name, false, &target) || target.kind != TPathTarget::Kind::Disk)
        return;
    const std::string folder = std::filesystem::path(target.path.CStr()).parent_path().string();
    HeldFolder& held = HeldFolders()[folder];
    if (held.depth == 0) {
        // A first save makes the folder; the lock needs it first.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        held.lock = std::make_unique<tw::platform::FolderLock>();
        const auto result = held.lock->Acquire(folder, std::chrono::milliseconds(gSaveLockWait));
        if (result != tw::platform::FolderLock::Result::Acquired) {
            HeldFolders().erase(folder);
            mBusy = result == tw::platform::FolderLock::Result::Busy;
            if (mBusy)
                LogPrintf("TSaveLock: another copy of the program kept %s locked for %d ms (for %s)", folder.c_str(),
                          gSaveLockWait, name.CStr());
            return;
        }
    }
    ++held.depth;
    mFolder = folder;
}

TSaveLock::~TSaveLock() {
    if (mFolder.empty())
        return;
    auto found = HeldFolders().find(mFolder);
    if (found != HeldFolders().end() && --found->second.depth == 0)
        HeldFolders().erase(found);
}
