// Runs a program from a list of arguments, never through a shell: a path with spaces, quotes or
// any other byte reaches the program as it stands, wherever the project was cloned.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

struct ProgramRun {
    std::vector<std::string> arguments;    // the program (looked up on PATH when it has no "/") first
    std::vector<std::string> environment;  // "NAME=value", set over this process's; a later one wins
    std::string folder;                    // the working folder; "" keeps this process's
    std::string input;                     // the file read as standard input; "" reads /dev/null
    std::string output;                    // the file standard output goes to; "" keeps this process's
    std::string errors;                    // the file standard error goes to; "" goes with the output
};

// Starts the program without waiting for it: its process id, or -1 when it could not start.
inline pid_t StartProgram(const ProgramRun& run) {
    if (run.arguments.empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& argument : run.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // This process's variables and the run's, each name once: a later setting replaces an earlier.
    std::vector<char*> envp;
    auto set = [&envp](char* setting) {
        const size_t nameLength = std::strcspn(setting, "=");
        std::erase_if(envp, [&](const char* earlier) {
            return std::strncmp(earlier, setting, nameLength) == 0 &&
                   (earlier[nameLength] == '=' || earlier[nameLength] == '\0');
        });
        envp.push_back(setting);
    };
    for (char** variable = environ; *variable; ++variable)
        set(*variable);
    for (const std::string& setting : run.environment)
        set(const_cast<char*>(setting.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!run.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, run.input.empty() ? "/dev/null" : run.input.c_str(), O_RDONLY, 0);
    if (!run.output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!run.errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, run.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else if (!run.output.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The program's exit status; -1 when it could not start or a signal ended it.
inline int RunProgram(const ProgramRun& run) {
    const pid_t child = StartProgram(run);
    int status = 0;
    pid_t waited = -1;
    do
        waited = child < 0 ? -1 : waitpid(child, &status, 0);
    while (waited < 0 && child >= 0 && errno == EINTR);
    if (waited != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for a started program: its exit status, 128 + the signal that ended it, or -1 when it
// still ran after `limit` (it is then killed).
inline int WaitForProgram(pid_t child, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        usleep(20000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
