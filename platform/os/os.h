// Operating-system services the engine needs: clock, sleep, time text, folders, version, ids.
#pragma once
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tw::platform {

// Milliseconds since an arbitrary start, 1 ms resolution, wrapping at 2^32.
uint32_t Milliseconds();
void SleepMilliseconds(int ms);

// The C library's ctime text of a moment in local time, newline included.
std::string LocalTimeText(time_t when);

// Folders end with '/'. The executable's folder and full path.
std::string ExecutablePath();
std::string ExecutableFolder();
std::string WorkingFolder();
bool SetWorkingFolder(const std::string& folder);
// The working folder the program was started in (the game then moves into its own): a relative
// path the player gave (an input script, a capture) is read from there, as the player meant it.
std::string StartFolder();
// The path itself when it is absolute or empty, else the path inside StartFolder().
std::string FromStartFolder(const std::string& path);

// Per-user application-data root ($XDG_DATA_HOME, else ~/.local/share), the all-users root
// (a folder under the per-user root: Linux has no writable shared one) and the desktop. The
// home folder is $HOME, else the password database's; without one each is "".
std::string UserDataRoot();
std::string CommonDataRoot();
std::string DesktopFolder();
// Per-user cache root ($XDG_CACHE_HOME, else ~/.cache); "" without a home folder.
std::string UserCacheRoot();
// Creates a folder and its missing parents.
bool MakeFolders(const std::string& folder);

// What the executable says about itself; the program registers it before the engine starts.
struct VersionInfo {
    int major = 1, minor = 0, patch = 0, build = 0;
    std::string productName;
    std::string internalName;
};
void RegisterVersionInfo(const VersionInfo& info);
VersionInfo GetVersionInfo();

// The hardware address of the first network adapter that is not a loopback one; empty when none.
std::vector<uint8_t> FirstAdapterAddress();

// A random 128-bit identifier (version 4 layout) as four 32-bit words.
std::array<uint32_t, 4> NewRandomGuid();

}  // namespace tw::platform
