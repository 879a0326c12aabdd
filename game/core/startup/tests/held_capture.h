// Captures into named pipes: the game's capture waits until the test reads it, which holds the game
// and its stepped clock at that command for as long as the test needs.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

// A named pipe at `path`, made afresh; false when it could not be made.
inline bool MakePipe(const std::string& path) {
    std::filesystem::remove(path);
    return mkfifo(path.c_str(), 0600) == 0;
}

// Reads what a copy of the game captures into the pipe, which lets the copy go on, and keeps it
// as "<pipe>.png"; false when the copy ended without writing there whole, or after ten minutes (a hung
// copy; a sanitised run on a loaded machine takes a few at the most). `whileHeld`, when given, runs
// once the copy is writing the capture and before it is read: the pipe is made one page small, so
// the copy waits in its write until then.
inline bool ReadPipe(const std::string& pipe, pid_t copy, const std::function<void()>& whileHeld = nullptr) {
    const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool holding = bool(whileHeld);
    if (holding)
        fcntl(fd, F_SETPIPE_SZ, 4096);
    std::ofstream kept(pipe + ".png", std::ios::binary);
    bool began = false, whole = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (holding) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)) {
                whileHeld();
                holding = false;
                continue;
            }
        } else {
            char buffer[1 << 16];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0) {
                kept.write(buffer, got);
                began = true;
                continue;
            }
            // 0: no writer yet, or the capture is whole; -1 with EAGAIN: nothing to read yet.
            whole = got == 0 && began;
            if (whole || (got < 0 && errno != EAGAIN))
                break;
        }
        siginfo_t ended{};
        if (waitid(P_PID, id_t(copy), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == copy)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(fd);
    return whole;
}
