// The folder of the instance files, one per user and the user's alone.
#include "platform/instance/lock_files.h"

#include "platform/log/log_sink.h"
#include "platform/os/os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tw::platform {

namespace {

// A trailing slash would make the checks below follow a link at the folder's own name.
std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Makes the folder, open to this user alone, when nothing stands at its path; its parents as usual.
void MakeWhenMissing(const std::string& folder) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) == 0 || errno != ENOENT)
        return;
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0)
        MakeFolders(folder.substr(0, slash));
    mkdir(folder.c_str(), 0700);  // the umask can only narrow it
}

// Why the folder cannot hold the instance files, "" when it can. Looked at through a descriptor
// opened without following a link, so what is checked is what is changed. `makePrivate`: a
// folder of the game's own naming that others may only read is closed to them.
std::string WhyUnusable(const std::string& folder, bool makePrivate) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        if ((error == ELOOP || error == ENOTDIR) && lstat(folder.c_str(), &info) == 0)
            return S_ISLNK(info.st_mode) ? "it is a link" : "it is not a folder";
        return std::string("it cannot be opened: ") + strerror(error);
    }
    struct stat info {};
    std::string why;
    if (fstat(fd, &info) != 0)
        why = std::string("it cannot be looked at: ") + strerror(errno);
    else if (info.st_uid != getuid())
        why = "it belongs to user " + std::to_string(info.st_uid);
    else if (info.st_mode & (S_IWGRP | S_IWOTH))
        why = "others may write in it";
    else if (makePrivate && (info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0)
        why = std::string("it cannot be closed to others: ") + strerror(errno);
    close(fd);
    return why;
}

// Each copy asks for the folder several times; the reason for the choice is said once.
void LogOnce(const std::string& line) {
    static std::mutex mutex;
    static std::string said;
    std::lock_guard lock(mutex);
    if (line == said)
        return;
    said = line;
    LogLine("%s", line.c_str());
}

}  // namespace

std::string InstanceFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const bool fromRuntime = runtime && runtime[0] == '/';
    // The runtime folder is the session's: it is checked, never changed. The session named it, so
    // a link there is followed; the folder it reaches is checked as any other. Two copies that name
    // one folder through different links still share their lock.
    std::string first = "/tmp/tanglewood-" + std::to_string(getuid());
    if (fromRuntime) {
        first = WithoutTrailingSlash(runtime);
        if (char* real = realpath(first.c_str(), nullptr)) {
            first = real;
            free(real);
        }
    }
    MakeWhenMissing(first);
    const std::string whyNotFirst = WhyUnusable(first, !fromRuntime);
    if (whyNotFirst.empty())
        return first;

    const std::string cache = UserCacheRoot();
    const std::string own = cache.empty() ? cache : cache + "tanglewood";
    std::string whyNotOwn = "there is no home folder";
    if (!own.empty()) {
        MakeWhenMissing(own);
        whyNotOwn = WhyUnusable(own, true);
    }
    if (!whyNotOwn.empty()) {
        LogOnce("InstanceFilePath: neither " + first + " (" + whyNotFirst + ") nor " +
                (own.empty() ? std::string("a cache folder") : own) + " (" + whyNotOwn +
                ") can hold the instance files");
        return "";
    }
    LogOnce("InstanceFilePath: " + first + " is not used for the instance files (" + whyNotFirst + "); they go to " +
            own);
    return own;
}

std::string InstanceFilePath(const std::string& name, const char* suffix) {
    const std::string folder = InstanceFolder();
    if (folder.empty())
        return "";
    std::string safeName = name;
    for (char& c : safeName)
        if (c == '/')
            c = '_';
    return folder + "/" + safeName + suffix;
}

}  // namespace tw::platform
