// Whole-file reads of the player's data, through the system calls so that errno tells why.
#include "engine/core/stored_file.h"

#include "engine/core/file.h"
#include "engine/core/path_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

TStoredFile Unreadable(const TString& reason, int error) {
    TStoredFile file;
    file.state = TStoredFileState::Unreadable;
    file.reason = reason;
    file.error = error;
    return file;
}

}  // namespace

TStoredFile ReadStoredFile(const TString& name, size_t maxBytes) {
    TStoredFile result;
    TPathTarget target;
    if (!ResolvePath(name, false, &target))
        return result;
    if (target.kind != TPathTarget::Kind::Disk) {
        // Served from memory or a pack: nothing of the player's, but read it as it is.
        if (ReadWholeFile(name, &result.bytes, maxBytes))
            result.state = TStoredFileState::Read;
        return result;
    }
    const int fd = open(target.path.CStr(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return error == ENOENT ? result : Unreadable(std::strerror(error), error);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        close(fd);
        return Unreadable(folder ? "a folder is in its place" : "it is not a plain file", folder ? EISDIR : EINVAL);
    }
    if (uint64_t(info.st_size) > maxBytes) {
        close(fd);
        return Unreadable(TString::Format("it holds %lld bytes, more than the %zu it can hold", (long long)info.st_size,
                                          maxBytes),
                          EFBIG);
    }
    result.bytes.reserve(size_t(info.st_size));
    // The size is only a hint: a file that grows meanwhile is still held to the limit.
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            close(fd);
            return Unreadable(std::strerror(error), error);
        }
        if (got == 0)
            break;
        if (result.bytes.size() + size_t(got) > maxBytes) {
            close(fd);
            return Unreadable(TString::Format("it holds more than the %zu bytes it can hold", maxBytes), EFBIG);
        }
        result.bytes.insert(result.bytes.end(), chunk, chunk + got);
    }
    close(fd);
    result.state = TStoredFileState::Read;
    return result;
}
