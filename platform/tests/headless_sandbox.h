// The environment of a test that runs the engine: the headless back end with no input script, and
// the player's data, the one-copy lock and the desktop in a folder of the test's own.
#pragma once
#include <cstdlib>
#include <string>

inline void UseHeadlessSandbox(const std::string& folder) {
    setenv("TW_PLATFORM", "headless", 1);
    unsetenv("TW_INPUT_SCRIPT");
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (folder + "/desktop").c_str(), 1);
}
