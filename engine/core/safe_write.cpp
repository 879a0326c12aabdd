// Temporary file, flushed to the disk, then renamed over the old one.
#include "engine/core/safe_write.h"

#include "engine/core/log.h"
#include "engine/core/path_map.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

bool WriteFileReplacing(const TString& name, const void* data, size_t size, bool privateFile) {
    TPathTarget target;
    if (!ResolvePath(name, false, &target) || target.kind != TPathTarget::Kind::Disk) {
        LogPrintf("WriteFileReplacing: %s is not a disk file, nothing written", name.CStr());
        return false;
    }
    const std::string finalPath = target.path.CStr();
    const std::string tempPath = finalPath + ".tmp";
    std::error_code folderError;
    std::filesystem::create_directories(std::filesystem::path(finalPath).parent_path(), folderError);
    bool ok = false;
    int error = 0;
    auto note = [&error](bool step) {
        if (!step && error == 0)
            error = errno != 0 ? errno : EIO;
        return step;
    };
    errno = 0;
    if (FILE* file = std::fopen(tempPath.c_str(), "wb")) {
        ok = note(!privateFile || fchmod(fileno(file), S_IRUSR | S_IWUSR) == 0);
        ok = note(size == 0 || std::fwrite(data, 1, size, file) == size) && ok;
        ok = note(std::fflush(file) == 0) && ok;
        ok = note(fsync(fileno(file)) == 0) && ok;
        ok = note(std::fclose(file) == 0) && ok;
        ok = ok && note(std::rename(tempPath.c_str(), finalPath.c_str()) == 0);
        if (!ok)
            std::remove(tempPath.c_str());
    } else {
        note(false);
    }
    if (!ok)
        LogPrintf("WriteFileReplacing: writing %s failed (%s), the previous file is kept", name.CStr(),
                  std::strerror(error));
    return ok;
}
