// The log: line layout, the memory record, wrapping behind the banner, threads and write failures.
#include "engine/core/log.h"
#include "engine/core/tests/test_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace

TEST(Log, LinesHaveTimeAndMessageAndStartFresh) {
    const std::string folder = MakeTestFolder() + "/logs";  // one level not yet there
    LogPrintf("dropped before the folder is set");
    { std::ofstream old(MakeTestFolder() + "/stale"); }
    SetLogFolder(folder.c_str());
    EXPECT_EQ(std::string(GetLogPath().CStr()), folder + "/logfile.txt");
    LogPrintf("TThing::Do: value %d", 7);
    const std::string text = ReadAll(folder + "/logfile.txt");
    EXPECT_EQ(text.find("dropped"), std::string::npos);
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
