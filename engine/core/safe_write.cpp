// Temporary file, flushed to the disk, renamed over the old one, then the folder flushed so the
// rename itself survives a power loss.
#include "engine/core/safe_write.h"

#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/save_failures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Saves, cleans up and sets aside files on disk, after resolving their virtual names. A save first
// compares the content, then fills a ".tmp" file beside the target and renames it only if every
// earlier step succeeded. The cleanup deletes leftovers of that form whose name matches a declared
// pattern, so the declarations must have run before it. The observer, the patterns and the
// only-copy flag are process-wide state, used here without a lock.
std::function<void(const char*, const std::string&)>& Observer() {
    static std::function<void(const char*, const std::string&)> observer;
    return observer;
}

// Called before the step it names, so an observer also sees a step that then fails.
void Step(const char* step, const std::string& path) {
    if (Observer())
        Observer()(step, path);
}

// A rename is an entry of the folder: only the folder's own flush makes it last.
bool SyncFolder(const std::string& folder) {
    Step("sync folder", folder);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    // close may change errno, and the caller logs the reason fsync failed.
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
}

// The file already holds exactly these bytes (and, for a private file, only its owner may read
// it): writing it again would change nothing, and on a full or read-only disk would fail for
// nothing.
bool HoldsAlready(const std::string& path, const void* data, size_t size, bool privateFile) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != off_t(size))
        return false;
    // Any group or other permission forces a rewrite even when the bytes match: 0644 & 0077 is
    // 0044, so the file is replaced by one with mode 0600.
    if (privateFile && (info.st_mode & 0077) != 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string held(size, '\0');
    // The extra fgetc catches a file that grew after stat. With size 0 memcmp is skipped, so data
    // may then be null.
    const bool same = std::fread(held.data(), 1, size, file) == size && std::fgetc(file) == EOF &&
                      (size == 0 || std::memcmp(held.data(), data, size) == 0);
    std::fclose(file);
    return same;
}

std::vector<std::string>& SavedFilePatterns() {
    // Built on first use, because declarations run while the program loads, in no fixed order
    // between source files.
    static std::vector<std::string> patterns;
    return patterns;
}

bool IsStemCharacter(char c) {
    // isalnum is undefined for negative values, hence the cast; the 0x80 limit keeps bytes outside
    // ASCII out in any locale.
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isalnum(u) || c == '-' || c == '_');
}

// "*" takes one or more stem characters, which owns must accept (none without it); every other
// character stands for itself.
bool Matches(const char* pattern, const char* name, const std::function<bool(const std::string&)>& owns) {
    if (*pattern == '\0')
        return *name == '\0';
    // The end of name needs no test of its own: its zero differs from any pattern character that
    // gets here.
    if (*pattern != '*')
        return *pattern == *name && Matches(pattern + 1, name + 1, owns);
    // Tries the shortest run first. For "*4.dat" and "anna44.dat", the run "anna" leaves "44.dat",
    // which fails; "anna4" leaves "4.dat", which fits, and owns is asked about "anna4". If it
    // refuses, longer runs are tried.
    for (const char* end = name; IsStemCharacter(*end);)
        if (Matches(pattern + 1, ++end, owns) && owns && owns(std::string(name, end)))
            return true;
    return false;
}

bool IsDeclaredSavedFile(const std::string& name, const std::function<bool(const std::string&)>& owns) {
    for (const std::string& pattern : SavedFilePatterns())
        if (Matches(pattern.c_str(), name.c_str(), owns))
            return true;
    return false;
}

bool gOnlyCopy = false;

bool DiskPathOf(const TString& name, std::string* path) {
    TPathTarget target;
    if (!ResolvePath(name, false, &target) || target.kind != TPathTarget::Kind::Disk)
        return false;
    *path = target.path.CStr();
    return true;
}

}  // namespace

void SetSaveStepObserver(std::function<void(const char* step, const std::string& path)> observer) {
    Observer() = std::move(observer);
}

bool WriteFileReplacing(const TString& name, const void* data, size_t size, bool privateFile, int* errorOut) {
    std::string finalPath;
    if (!DiskPathOf(name, &finalPath)) {
        LogPrintf("WriteFileReplacing: %s is not a disk file, nothing written", name.CStr());
        if (errorOut)
            *errorOut = EINVAL;
        return false;
    }
    if (HoldsAlready(finalPath, data, size, privateFile)) {
        if (errorOut)
            *errorOut = 0;
        return true;
    }
    // In the same folder, since rename cannot cross file systems.
    const std::string tempPath = finalPath + ".tmp";
    const std::string folder = std::filesystem::path(finalPath).parent_path().string();
    std::error_code folderError;
    // A failure here is not examined: the fopen below then fails and supplies the error.
    std::filesystem::create_directories(folder, folderError);
    bool ok = false;
    int error = 0;
    // Keeps the errno of the first failed step, so a full disk met by fwrite is not hidden by a
    // later failure of fclose. EIO stands in when errno is zero.
    auto note = [&error](bool step) {
        if (!step && error == 0)
            error = errno != 0 ? errno : EIO;
        return step;
    };
    // Clears what the folder calls may have left, so that note does not report it.
    errno = 0;
    if (FILE* file = std::fopen(tempPath.c_str(), "wb")) {
        Step("write", tempPath);
        // The mode is narrowed before any content goes in.
        ok = note(!privateFile || fchmod(fileno(file), S_IRUSR | S_IWUSR) == 0);
        // The step stands left of "&& ok" so that it runs even after a failure; the file must
        // reach fclose in every case.
        ok = note(size == 0 || std::fwrite(data, 1, size, file) == size) && ok;
        ok = note(std::fflush(file) == 0) && ok;
        Step("sync file", tempPath);
        // fflush only hands the bytes to the system. They must be on the disk before the rename,
        // or a power loss could leave the final name on incomplete content.
        ok = note(fsync(fileno(file)) == 0) && ok;
        ok = note(std::fclose(file) == 0) && ok;
        if (ok) {
            Step("rename", finalPath);
            ok = note(std::rename(tempPath.c_str(), finalPath.c_str()) == 0);
        }
        if (!ok)
            std::remove(tempPath.c_str());
        // The new file is in place; a folder that cannot be flushed only loses the power-loss
        // guarantee, which is logged but is no failed save.
        else if (!SyncFolder(folder))
            LogPrintf("WriteFileReplacing: the folder of %s could not be flushed (%s)", name.CStr(),
                      std::strerror(errno));
    } else {
        note(false);
    }
    if (!ok) {
        LogPrintf("WriteFileReplacing: writing %s failed (%s), the previous file is kept", name.CStr(),
                  std::strerror(error));
        NoteSaveFailure(name, error);
    }
    if (errorOut)
        *errorOut = ok ? 0 : error;
    return ok;
}

bool DeclareSavedFile(const char* pattern) {
    SavedFilePatterns().emplace_back(pattern);
    return true;
}

void SetStartIsOnlyCopy(bool only) { gOnlyCopy = only; }

bool StartIsOnlyCopy() { return gOnlyCopy; }

void RemoveStaleTemporaries(const TString& folder, const std::function<bool(const std::string& stem)>& owns) {
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields an empty loop instead of an
    // exception.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder.CStr(), error)) {
        const std::string name = entry.path().filename().string();
        // A bare ".tmp" has no name in front and is passed over; "prefs.dat.tmp" is looked up as
        // "prefs.dat".
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".tmp") != 0 ||
            !IsDeclaredSavedFile(name.substr(0, name.size() - 4), owns) || !entry.is_regular_file(error))
            continue;
        if (std::filesystem::remove(entry.path(), error))
            LogPrintf("RemoveStaleTemporaries: removed %s, left by a save that was cut short", name.c_str());
    }
}

bool KeepDamagedFileAside(const TString& name) {
    std::string path;
    if (!DiskPathOf(name, &path))
        return true;
    struct stat info {};
    // lstat looks at a symbolic link itself, so a link is refused below as no plain file, whatever
    // it points to.
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode)) {
        LogPrintf("KeepDamagedFileAside: %s is no plain file; it is left in place", name.CStr());
        errno = S_ISDIR(info.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    const std::string kept = path + ".bad";
    if (std::rename(path.c_str(), kept.c_str()) != 0) {
        // Saved across the log call, which may change errno; the caller reads it after a false
        // answer.
        const int error = errno;
        LogPrintf("KeepDamagedFileAside: %s could not be kept as %s.bad (%s)", name.CStr(), name.CStr(),
                  std::strerror(error));
        errno = error;
        return false;
    }
    // A failed flush does not change the answer: the name is already free.
    SyncFolder(std::filesystem::path(path).parent_path().string());
    LogPrintf("KeepDamagedFileAside: %s was damaged; it is kept as %s.bad", name.CStr(), name.CStr());
    return true;
}
