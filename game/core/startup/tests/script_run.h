// Runs of the real `furrowdale` on an input script: headless, on the stepped clock (a script's
// waits are game time, so a seeded run is the same run on any machine), with the player's
// folders inside the test's own folder and the output in out.txt there.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The exit status, -1 when it did not exit. `arguments` follow the program's path as they stand
// (quoted by the caller). The limit only catches a hang: under the sanitizers on a loaded machine
// a run takes several times its game time. The runner, when given, starts the program (another
// user's, say).
inline int RunScripted(const std::string& folder, const std::string& script, const std::string& arguments,
                       int timeoutSeconds = 600, const std::string& runner = "") {
    const std::string scriptPath = folder + "/input.txt";
    std::ofstream(scriptPath) << script;
    const std::string command = "env TW_PLATFORM=headless TW_STEPPED_CLOCK=1 TW_INPUT_SCRIPT='" + scriptPath +
                                "' XDG_DATA_HOME='" + folder + "/data' XDG_RUNTIME_DIR='" + folder +
                                "/run' XDG_DESKTOP_DIR='" + folder + "/desktop' " + runner + " timeout " +
                                std::to_string(timeoutSeconds) + " '" TW_FURROWDALE "' " + arguments + " > '" +
                                folder + "/out.txt' 2>&1";
    const int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Copies a run's captures to build/previews/NAME, kept there for a look.
inline void KeepPreviews(const std::vector<std::string>& paths, const std::string& name) {
    const std::filesystem::path previews = std::filesystem::path(TW_SOURCE_DIR) / "build/previews" / name;
    std::filesystem::create_directories(previews);
    for (const std::string& path : paths)
        std::filesystem::copy_file(path, previews / std::filesystem::path(path).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}
