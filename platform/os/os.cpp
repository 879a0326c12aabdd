// Operating-system services: clock, sleep, time text, folders, version and adapter address.
#include "platform/os/os.h"

#include "platform/os/stepped_clock.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace tw::platform {

namespace {

// Answers the engine's questions about time, folders, version and identity with Linux and C
// library calls, reporting most failures as an empty result, false or a fallback value. Clock and
// sleep both ask Stepped() first, so they agree on which clock is in use. The per-user folders
// share one lookup, from an environment variable down to the home folder, and keep the ending '/'
// so that names can be appended directly. The start folder is captured once during static
// initialization, while the version record changes under a mutex.
uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits; unsigned subtraction still spans the wrap, as 0x10 -
    // 0xFFFFFFF0 gives 32.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// TW_STEPPED_CLOCK=1 (scripted headless runs): the clock moves only by the sleeps of the thread
// that first reads it, the main loop's. It starts at the same time in every run, so what the
// program seeds from the clock repeats too. Made on first use and kept to the end.
constexpr uint32_t kSteppedClockStart = 10'000'000;

SteppedClock* Stepped() {
    // The initializer runs once even when threads race here, and its thread becomes the clock's
    // owner, so the main loop must be first to read the time or sleep. A null result is kept as
    // well: setting the variable later changes nothing.
    static SteppedClock* clock = [] {
        const char* flag = std::getenv("TW_STEPPED_CLOCK");
        return flag && std::strcmp(flag, "1") == 0 ? new SteppedClock(kSteppedClockStart) : nullptr;
    }();
    return clock;
}

}  // namespace

uint32_t Milliseconds() {
    if (const SteppedClock* stepped = Stepped())
        return stepped->Now();
    return SteadyMilliseconds();
}

void SleepMilliseconds(int ms) {
    if (SteppedClock* stepped = Stepped())
        stepped->Sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 0));
}

std::string LocalTimeText(time_t when) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm parts {};
    // The _r form fills the caller's struct instead of a buffer shared between threads. The
    // fallback has the normal text's layout.
    if (!localtime_r(&when, &parts))
        return "??? ??? ?? ??:??:?? ????\n";
    char text[64];
    // %3d also supplies the space after the month, so day 5 gives "Jan  5" and day 15 "Jan 15".
    snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[parts.tm_wday % 7],
             kMonths[parts.tm_mon % 12], parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
             1900 + parts.tm_year);
    return text;
}

std::string ExecutablePath() {
    char path[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    return std::string(path, static_cast<size_t>(length));
}

std::string ExecutableFolder() {
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    // Keeps the slash: "/opt/game/run" has its last one at 9, and ten characters give
    // "/opt/game/".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string WorkingFolder() {
    char path[4096];
    if (!getcwd(path, sizeof path))
        return std::string("./");
    std::string folder = path;
    // The root folder already ends in '/' and must not become "//".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool SetWorkingFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

namespace {
// Taken while the program starts, before anything can change the working folder.
const std::string gStartFolder = WorkingFolder();
}  // namespace

std::string StartFolder() { return gStartFolder; }

std::string FromStartFolder(const std::string& path) {
    // The empty test comes first because front() needs at least one character.
    return path.empty() || path.front() == '/' ? path : gStartFolder + path;
}

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// $HOME, else the password database's entry for the user; "" when neither names a folder.
std::string HomeFolder() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/')
        return WithSlash(home);
    // The strings in entry point into this buffer, so pw_dir must be copied out before it goes.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without an entry still returns 0 but leaves found null, hence both tests.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return WithSlash(found->pw_dir);
    return std::string();
}

// XDG variables only count when they hold an absolute path; "" without a home folder.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* value = getenv(variable);
    if (value && value[0] == '/')
        return WithSlash(value);
    const std::string home = HomeFolder();
    // The fallback must be relative and end in '/': "/home/u/" and ".cache/" make
    // "/home/u/.cache/".
    return home.empty() ? home : home + fallbackUnderHome;
}

}  // namespace

std::string UserDataRoot() { return XdgFolder("XDG_DATA_HOME", ".local/share/"); }

std::string CommonDataRoot() {
    const std::string user = UserDataRoot();
    // Without this test a missing home would yield a relative folder.
    return user.empty() ? user : user + "tanglewood-common/";
}

std::string DesktopFolder() { return XdgFolder("XDG_DESKTOP_DIR", "Desktop/"); }

std::string UserCacheRoot() { return XdgFolder("XDG_CACHE_HOME", ".cache/"); }

bool MakeFolders(const std::string& folder) {
    std::string path;
    size_t start = 0;
    // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one is skipped, and start then
    // becomes 5, past the size of 4.
    while (start <= folder.size()) {
        size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        path = folder.substr(0, slash);
        if (!path.empty() && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    struct stat info {};
    // EEXIST is also reported for a plain file, so only this check proves a folder stands there.
    // It also makes an empty argument return false.
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {
std::mutex gVersionMutex;
VersionInfo gVersion;
}  // namespace

void RegisterVersionInfo(const VersionInfo& info) {
    std::lock_guard lock(gVersionMutex);
    gVersion = info;
}

VersionInfo GetVersionInfo() {
    // The copy is made before the lock is released, so a caller never sees half-written strings.
    std::lock_guard lock(gVersionMutex);
    return gVersion;
}

std::vector<uint8_t> FirstAdapterAddress() {
    std::vector<uint8_t> address;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return address;
    for (struct ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An entry may have no address at all, so null is tested before the family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const struct sockaddr_ll*>(entry->ifa_addr);
        size_t length = link->sll_halen;
        if (length == 0 || length > sizeof link->sll_addr)
            continue;
        address.assign(link->sll_addr, link->sll_addr + length);
        // Leaves the loop rather than the function, so that the list is still freed.
        break;
    }
    freeifaddrs(list);
    return address;
}

std::array<uint32_t, 4> NewRandomGuid() {
    std::random_device source;
    std::array<uint32_t, 4> words{};
    for (uint32_t& word : words)
        word = static_cast<uint32_t>(source());
    // Version 4, variant 1, where the standard layout keeps them.
    words[1] = (words[1] & 0xffff0fffu) | 0x00004000u;
    // The top two bits become binary 10: 0xffffffff turns into 0xbfffffff.
    words[2] = (words[2] & 0x3fffffffu) | 0x80000000u;
    return words;
}

}  // namespace tw::platform
