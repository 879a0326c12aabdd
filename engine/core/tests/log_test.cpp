// The log: line layout, lines kept until it opens, the memory record, wrapping behind the banner,
// threads and write failures.
#include "engine/core/log.h"
#include "engine/core/tests/test_folder.h"
#include "platform/os/os.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kBanner = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

// The log's lines, each without its line end.
std::vector<std::string> LogLines(const std::string& folder) {
    std::vector<std::string> lines;
    std::istringstream text(ReadAll(folder + "/logfile.txt"));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The messages of the log's lines, behind their ctime text and ": ".
std::vector<std::string> LogMessages(const std::string& folder) {
    std::vector<std::string> messages;
    for (const std::string& line : LogLines(folder))
        messages.push_back(line.size() >= 26 ? line.substr(26) : "(short) " + line);
    return messages;
}

std::string TimeText(time_t when) {
    std::string text = tw::platform::LocalTimeText(when);
    text.pop_back();
    return text;
}

}  // namespace

TEST(Log, LinesHaveTimeAndMessageAndStartFresh) {
    const std::string folder = MakeTestFolder() + "/logs";  // one level not yet there
    { std::ofstream old(MakeTestFolder() + "/stale"); }
    SetLogFolder(folder.c_str());
    EXPECT_EQ(std::string(GetLogPath().CStr()), folder + "/logfile.txt");
    LogPrintf("TThing::Do: value %d", 7);
    const std::string text = ReadAll(folder + "/logfile.txt");
    // ctime text: "Www Mmm dd hh:mm:ss yyyy" then ": ".
    ASSERT_GT(text.size(), 26u);
    EXPECT_EQ(text.substr(24, 2), ": ");
    EXPECT_EQ(text.substr(26), "TThing::Do: value 7\n");

    // A new run deletes the previous log.
    SetLogFolder(folder.c_str());
    LogPrintf("second run");
    EXPECT_EQ(ReadAll(folder + "/logfile.txt").substr(26), "second run\n");

    SetLogFolder(nullptr);
    LogPrintf("off");
    EXPECT_EQ(ReadAll(folder + "/logfile.txt").substr(26), "second run\n");
}

// A run's first lines come before its folder is known: they wait and reach the log when it opens,
// in order, each once, each with the time it was written, not the time the log opened.
TEST(Log, LinesWrittenBeforeTheLogOpensReachItOnceWithTheirOwnTimes) {
    const std::string folder = MakeTestFolder();
    KeepLogLinesUntilOpen();
    const time_t from = time(nullptr);
    LogPrintf("TThing::Start: kept %d", 1);
    EXPECT_FALSE(LogMessage("TOther::Start: kept too")) << "not in the log yet";
    const time_t to = time(nullptr);
    EXPECT_EQ(std::string(GetLogPath().CStr()), "");
    while (time(nullptr) <= to)  // the log opens a second later
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetLogFolder(folder.c_str());
    EXPECT_TRUE(LogMessage("after it opened"));
    LogPrintf("and on");
    EXPECT_EQ(LogMessages(folder), (std::vector<std::string>{"TThing::Start: kept 1", "TOther::Start: kept too",
                                                             "after it opened", "and on"}));
    const std::vector<std::string> lines = LogLines(folder);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const std::string stamp = lines[i].substr(0, 24);
        EXPECT_TRUE(stamp == TimeText(from) || stamp == TimeText(to)) << lines[i];
        EXPECT_NE(stamp, lines[2].substr(0, 24)) << lines[i];
    }

    // Written once: neither a new log in the folder nor a second copy's shared one gets them again.
    SetLogFolder(folder.c_str(), true);
    LogPrintf("shared");
    SetLogFolder(folder.c_str());
    LogPrintf("next run");
    EXPECT_EQ(LogMessages(folder), std::vector<std::string>{"next run"});
    SetLogFolder(nullptr);
}

// A run whose log never opens (an embedded game has none) keeps nothing once logging is off, and
// before it opens keeps only its first lines, then says how many more there were.
TEST(Log, KeptLinesAreBoundedAndDroppedWhenLoggingIsSwitchedOff) {
    const std::string folder = MakeTestFolder();
    KeepLogLinesUntilOpen();
    LogPrintf("kept, then dropped");
    SetLogFolder(nullptr);
    for (int i = 0; i < 1000; ++i)
        LogPrintf("while off %d", i);
    SetLogFolder(folder.c_str());
    LogPrintf("after");
    EXPECT_EQ(LogMessages(folder), std::vector<std::string>{"after"});

    KeepLogLinesUntilOpen();
    constexpr int kWritten = 5000;
    for (int i = 0; i < kWritten; ++i)
        LogPrintf("early %04d", i);
    SetLogFolder(folder.c_str());
    const std::vector<std::string> messages = LogMessages(folder);
    ASSERT_GE(messages.size(), 2u);
    const int kept = int(messages.size()) - 1;
    EXPECT_LE(kept, 200) << "a few dozen";
    for (int i = 0; i < kept; ++i)
        EXPECT_EQ(messages[i], TString::Format("early %04d", i).CStr());
    EXPECT_EQ(messages.back(), "SetLogFolder: " + std::to_string(kWritten - kept) +
                                   " more lines written before the log opened were not kept");
    SetLogFolder(nullptr);
}

// Callers pass a message without a line end; one its text still ends with (a script's error, a
// file's line) does not leave an empty line behind it, kept or written at once.
TEST(Log, EveryLineEndsWithExactlyOneLineEnd) {
    const std::vector<std::string> messages = {"plain", "one end\n", "two ends\n\n", "a file's line\r\n", ""};
    const std::vector<std::string> expected = {"plain", "one end", "two ends", "a file's line", ""};
    const std::string folder = MakeTestFolder();
    KeepLogLinesUntilOpen();
    for (const std::string& message : messages)
        LogPrintf("%s", message.c_str());
    SetLogFolder(folder.c_str());
    for (const std::string& message : messages)
        LogMessage(message.c_str());
    std::vector<std::string> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(LogMessages(folder), twice) << ReadAll(folder + "/logfile.txt");
    SetLogFolder(nullptr);
}

// Threads write while the log opens: every line is there once, whether it was kept or written.
TEST(Log, LinesOfThreadsWhileTheLogOpensAreWrittenOnce) {
    const std::string folder = MakeTestFolder();
    KeepLogLinesUntilOpen();
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 12;  // all of them fit among the kept lines
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &written] {
            for (int i = 0; i < kLinesEach; ++i) {
                LogPrintf("thread %d line %02d", t, i);
                ++written;
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
    while (written < kThreads * kLinesEach / 3)
        std::this_thread::yield();
    SetLogFolder(folder.c_str());
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> messages = LogMessages(folder);
    EXPECT_EQ(messages.size(), size_t(kThreads * kLinesEach)) << ReadAll(folder + "/logfile.txt");
    // Each thread's lines, once each and in its order.
    for (int t = 0; t < kThreads; ++t) {
        const std::string prefix = "thread " + std::to_string(t) + " ";
        std::vector<std::string> own, expected;
        std::copy_if(messages.begin(), messages.end(), std::back_inserter(own),
                     [&](const std::string& message) { return message.rfind(prefix, 0) == 0; });
        for (int i = 0; i < kLinesEach; ++i)
            expected.push_back(TString::Format("thread %d line %02d", t, i).CStr());
        EXPECT_EQ(own, expected);
    }
    SetLogFolder(nullptr);
}

TEST(Log, MemoryMaxFormOnlyRecordsTheBudget) {
    const std::string folder = MakeTestFolder();
    SetLogFolder(folder.c_str());
    SetLogFolder("__MEMORYMAX__=12345");
    EXPECT_EQ(GetLogMemoryMax(), 12345);
    EXPECT_EQ(std::string(GetLogPath().CStr()), folder + "/logfile.txt");
    EXPECT_FALSE(std::filesystem::exists("__MEMORYMAX__=12345"));
    EXPECT_EQ(GetMemoryInUse(), 0);
}

TEST(Log, WrapsBackBehindTheBannerKeepingTheStart) {
    const std::string folder = MakeTestFolder();
    SetLogFolder(folder.c_str());
    const std::string filler(70, 'x');
    int lines = 0;
    do
        LogPrintf("%05d %s", lines++, filler.c_str());
    while (std::filesystem::file_size(folder + "/logfile.txt") <= 102400);
    const std::string before = ReadAll(folder + "/logfile.txt");
    LogPrintf("after the wrap");
    const std::string after = ReadAll(folder + "/logfile.txt");
    EXPECT_EQ(after.substr(0, 51200), before.substr(0, 51200));
    EXPECT_EQ(after.substr(51200, kBanner.size()), kBanner);
    EXPECT_EQ(after.substr(51200 + kBanner.size() + 26, 15), "after the wrap\n");
    EXPECT_EQ(after.size(), before.size());  // older lines beyond stay until overwritten

    // Writing continues behind the new line, not at the wrap point again.
    LogPrintf("next");
    const std::string next = ReadAll(folder + "/logfile.txt");
    EXPECT_EQ(next.find(kBanner, 51200 + 1), std::string::npos);
    EXPECT_NE(next.find("after the wrap\n"), std::string::npos);
    EXPECT_NE(next.find("next\n"), std::string::npos);
}

// Copies run side by side (--multiple) share the log: a copy started later keeps the lines of
// the one running, and each line of either goes at the end, none over another's.
TEST(Log, CopiesSideBySideKeepEachOthersLines) {
    const std::string folder = MakeTestFolder();
    SetLogFolder(folder.c_str(), true);
    LogPrintf("first copy starts");
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        SetLogFolder(folder.c_str(), true);
        LogPrintf("second copy starts");
        _exit(0);
    }
    int status = 0;
    waitpid(second, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    LogPrintf("first copy goes on");
    const std::string text = ReadAll(folder + "/logfile.txt");
    std::vector<std::string> messages;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        messages.push_back(line.size() > 26 ? line.substr(26) : line);
    const std::vector<std::string> expected = {"first copy starts", "second copy starts", "first copy goes on"};
    EXPECT_EQ(messages, expected) << text;
    SetLogFolder(nullptr);
}

TEST(Log, LinesFromManyThreadsStayWhole) {
    const std::string folder = MakeTestFolder();
    SetLogFolder(folder.c_str());
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i)
                LogPrintf("thread %d line %03d end", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::ifstream in(folder + "/logfile.txt");
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ASSERT_GT(line.size(), 26u) << line;
        const std::string message = line.substr(26);
        EXPECT_EQ(message.rfind("thread ", 0), 0u) << line;
        EXPECT_EQ(message.substr(message.size() - 4), " end") << line;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLinesEach);
}

// A program the game starts (the browser) while a line is being written must not keep the log
// open: the file is opened close-on-exec whether it is opened to add the line or made anew
// ("r+" refused, as for a file its player may only write). A second copy holds the file's lock
// so that the line's writer waits with the file open, and its descriptor is looked at then.
TEST(Log, ALineIsWrittenThroughAFileThatAStartedProgramDoesNotInherit) {
    struct Case {
        const char* what;
        mode_t mode;
        unsigned long opened;  // how the writer opens it
    };
    for (const Case& c : {Case{"added to", 0600, O_RDWR}, Case{"made anew", 0200, O_WRONLY}}) {
        SCOPED_TRACE(c.what);
        const std::string folder = MakeTestFolder();
        const std::string path = folder + "/logfile.txt";
        std::ofstream(path) << "";
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        // Root opens any file for reading and writing: the writer runs as "nobody" then.
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0) {
            ASSERT_EQ(chown(path.c_str(), kNobody, gid_t(-1)), 0);
            ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        }
        const int held = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(held);  // the second copy's, not the writer's
            close(ready[0]);
            if (geteuid() == 0 && setresuid(kNobody, kNobody, kNobody) != 0)
                _exit(2);
            close(ready[1]);
            SetLogFolder(folder.c_str(), true);
            LogPrintf("written");
            _exit(0);
        }
        close(ready[1]);
        char none = 0;
        EXPECT_EQ(read(ready[0], &none, 1), 0);  // the writer holds nothing of the second copy's now
        close(ready[0]);
        // The writer's descriptor of the log, once it waits for the lock: its flags.
        std::string flags;
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 3000 && flags.empty() && !ended; ++i) {
            ended = waitpid(writer, &status, WNOHANG) == writer;
            std::error_code error;
            const std::string fds = "/proc/" + std::to_string(writer) + "/fd";
            for (const auto& fd : std::filesystem::directory_iterator(fds, error))
                if (std::filesystem::read_symlink(fd.path(), error) == path) {
                    std::ifstream info("/proc/" + std::to_string(writer) + "/fdinfo/" + fd.path().filename().string());
                    for (std::string line; std::getline(info, line);)
                        if (line.rfind("flags:", 0) == 0)
                            flags = line.substr(6);
                }
            if (flags.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        flock(held, LOCK_UN);
        close(held);
        if (!ended)
            waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_FALSE(flags.empty()) << "the writer never held the log open";
        const unsigned long bits = std::strtoul(flags.c_str(), nullptr, 8);
        EXPECT_EQ(bits & O_ACCMODE, c.opened) << "flags " << flags;
        EXPECT_NE(bits & O_CLOEXEC, 0u) << "flags " << flags;
        EXPECT_NE(ReadAll(path).find(": written\n"), std::string::npos) << ReadAll(path);
    }
}

// A log that cannot be written is said once on standard error, and never lands at the root.
TEST(Log, ALogThatCannotBeWrittenIsReportedOnceOnStandardError) {
    const std::string folder = MakeTestFolder();
    std::filesystem::create_directories(folder + "/logfile.txt");  // a folder where the log goes
    testing::internal::CaptureStderr();
    SetLogFolder(folder.c_str());
    LogPrintf("first");
    LogPrintf("second");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(folder + "/logfile.txt cannot be written"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "once: " << errors;

    testing::internal::CaptureStderr();
    SetLogFolder("");
    LogPrintf("nowhere");
    errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("The log file has no folder"), std::string::npos) << errors;
    EXPECT_EQ(std::string(GetLogPath().CStr()), "");
    SetLogFolder(nullptr);
}

// A full disk opens the log and fails the line's write. That is said once on standard error like
// any other log that cannot be written.
TEST(Log, ALogOnAFullDiskIsReportedOnceOnStandardError) {
    const std::string folder = MakeTestFolder();
    SetLogFolder(folder.c_str());
    std::filesystem::create_symlink("/dev/full", folder + "/logfile.txt");
    testing::internal::CaptureStderr();
    LogPrintf("first");
    LogPrintf("second");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(folder + "/logfile.txt cannot be written (No space left on device)"), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "once: " << errors;
    SetLogFolder(nullptr);
}
