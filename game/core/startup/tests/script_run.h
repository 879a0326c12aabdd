// Runs of the real `furrowdale` on an input script: headless, on the stepped clock (a script's
// waits are game time, so a seeded run is the same run on any machine), with the player's
// folders inside the test's own folder and the output in out.txt there.
#pragma once
#include "testing/run_program.h"

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The user the tests hand files to, or run the game as, to see it meet files it may not touch.
constexpr uid_t kNobody = 65534;
// Ends a run through the quit prompt: the close box, then the prompt's Yes.
constexpr const char* kQuitThroughPrompt = "close\nwait 800\nclick 310 358\nwait 1000\n";

// A run of the game on the script, written to the folder's file `scriptName`; its output goes to
// the folder's `outputName`. `arguments` follow the program's path, each as it stands. The limit
// only catches a hang: under the sanitizers on a loaded machine a run takes several times its game
// time. The runner, when given, starts the program (another user's, say).
inline ProgramRun ScriptedRun(const std::string& folder, const std::string& scriptName, const std::string& outputName,
                              const std::string& script, const std::vector<std::string>& arguments,
                              int timeoutSeconds = 600, const std::vector<std::string>& runner = {}) {
    const std::string scriptPath = folder + "/" + scriptName;
    std::ofstream(scriptPath) << script;
    ProgramRun run;
    run.environment = {"TW_PLATFORM=headless", "TW_STEPPED_CLOCK=1", "TW_INPUT_SCRIPT=" + scriptPath,
                       "XDG_DATA_HOME=" + folder + "/data", "XDG_RUNTIME_DIR=" + folder + "/run",
                       "XDG_DESKTOP_DIR=" + folder + "/desktop"};
    run.arguments = runner;
    run.arguments.insert(run.arguments.end(), {"timeout", std::to_string(timeoutSeconds), TW_FURROWDALE});
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.output = folder + "/" + outputName;
    return run;
}

// The exit status of a run on the script (input.txt, its output in out.txt), -1 when it did not exit.
inline int RunScripted(const std::string& folder, const std::string& script,
                       const std::vector<std::string>& arguments, int timeoutSeconds = 600,
                       const std::vector<std::string>& runner = {}) {
    return RunProgram(ScriptedRun(folder, "input.txt", "out.txt", script, arguments, timeoutSeconds, runner));
}

// The script with each "{name}" in it replaced by the capture's path, `pathStart` + name + ".png";
// each path is also added to `captures`.
inline std::string ExpandCaptures(const std::string& script, const std::string& pathStart,
                                  std::vector<std::string>& captures) {
    std::string text = script;
    for (size_t at; (at = text.find('{')) != std::string::npos;) {
        const size_t end = text.find('}', at);
        captures.push_back(pathStart + text.substr(at + 1, end - at - 1) + ".png");
        text.replace(at, end - at + 1, captures.back());
    }
    return text;
}

// Copies a run's captures to build/previews/NAME, kept there for a look.
inline void KeepPreviews(const std::vector<std::string>& paths, const std::string& name) {
    const std::filesystem::path previews = std::filesystem::path(TW_SOURCE_DIR) / "build/previews" / name;
    std::filesystem::create_directories(previews);
    for (const std::string& path : paths)
        std::filesystem::copy_file(path, previews / std::filesystem::path(path).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}
