// The autopilot program's exit status, which CI reads: 1 for a week with a fault (its snapshot
// not saved, its day still open after closing) even when its goal was met, and for a week whose
// goal was missed without any fault; 0 for a week met without one.
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;  // the rows, on standard output
    std::string err;
};

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the program headless in the player folder given, as play.sh does.
ProgramRun RunProgram(const std::string& home, const std::vector<std::string>& arguments) {
    std::filesystem::create_directories(home + "/run");
    chmod((home + "/run").c_str(), 0700);
    std::vector<std::string> texts = {AUTOPILOT_RUN};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const std::string out = home + "/out.txt", err = home + "/err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TW_PLATFORM", "headless", 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (home + "/desktop").c_str(), 1);
        unsetenv("TW_INPUT_SCRIPT");
        unsetenv("AUTOPILOT_TRACE");
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}

// The week's row: its verdict ("expert", "met" or "MISSED") and its fault lines.
struct Row {
    std::string verdict;
    std::vector<std::string> faults;
};

Row RowOf(const std::string& out, const std::string& week) {
    Row row;
    std::istringstream lines(out);
    std::string line;
    bool inRow = false;
    while (std::getline(lines, line)) {
        if (line.rfind(week + " ", 0) == 0) {
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i < 5 && fields >> field; ++i)
                row.verdict = field;
            inRow = true;
        } else if (inRow && line.find("fault: ") != std::string::npos) {
            row.faults.push_back(line.substr(line.find("fault: ") + 7));
        } else {
            inRow = false;
        }
    }
    return row;
}

bool HasFaultStartingWith(const Row& row, const std::string& start) {
    for (const std::string& fault : row.faults)
        if (fault.rfind(start, 0) == 0)
            return true;
    return false;
}

TEST(AutopilotRun, AMetWeekWhoseSnapshotCouldNotBeSavedExitsWithOne) {
    const std::string home = MakeTempFolder("autopilot_run");
    const ProgramRun first = RunProgram(home, {"1"});
    SCOPED_TRACE(first.out + first.err);
    const Row one = RowOf(first.out, "W1");
    EXPECT_NE(one.verdict, "MISSED");
    EXPECT_TRUE(one.faults.empty());
    EXPECT_EQ(first.status, 0) << "week 1 met, saved and without faults";
    ASSERT_TRUE(std::filesystem::exists(home + "/data/Quillbrook/furrowdale/autopilot1.dat"));

    // Week 2 opens from week 1's files; a folder stands where its own snapshot goes.
    std::filesystem::create_directories(home + "/data/Quillbrook/furrowdale/autopilot2.dat");
    const ProgramRun second = RunProgram(home, {"2", "--reload"});
    SCOPED_TRACE(second.out + second.err);
    const Row two = RowOf(second.out, "W2");
    EXPECT_NE(two.verdict, "MISSED") << "the goal was met: only the fault can fail the run";
    EXPECT_TRUE(HasFaultStartingWith(two, "the week's snapshot was not saved"));
    EXPECT_EQ(second.status, 1);
}

TEST(AutopilotRun, ADayStillOpenAfterClosingOrAMissedGoalExitsWithOne) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* week;
        bool met;
        const char* fault;  // the row's one fault; null: none
    };
    const Case cases[] = {
        // Week 1's last customers are still walking out a second after closing.
        {"a met day still open past the limit",
         {"1", "--closing-limit", "1"},
         "W1",
         true,
         "the day was open 1 s after closing"},
        // A new shop's starting cash buys too little for the last week's crowd.
        {"week 52 played by a new shop", {"52"}, "W52", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunProgram(MakeTempFolder(std::string("autopilot_run_") + c.week), c.arguments);
        SCOPED_TRACE(run.out + run.err);
        const Row row = RowOf(run.out, c.week);
        ASSERT_FALSE(row.verdict.empty()) << "the week was played";
        EXPECT_EQ(row.verdict != "MISSED", c.met);
        if (c.fault) {
            EXPECT_EQ(row.faults.size(), 1u);
            EXPECT_TRUE(HasFaultStartingWith(row, c.fault));
        } else {
            EXPECT_TRUE(row.faults.empty()) << "only the missed goal can fail the run";
        }
        EXPECT_EQ(run.status, 1);
    }
}

}  // namespace
