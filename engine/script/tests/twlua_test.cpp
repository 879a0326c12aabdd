// Runs the built script runner and compiler as whole programs.
#include "platform/tests/temp_folder.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef TWLUA_PATH
#error "TWLUA_PATH must name the twlua executable"
#endif
#ifndef TWLUAC_PATH
#error "TWLUAC_PATH must name the twluac executable"
#endif

namespace {

// Sources, chunks and captured streams of one test share the folder made in SetUp. Each Exec
// replaces out.txt, err.txt and both result strings, so a run must be checked before the next one
// starts.
class ScriptRunnerTest : public testing::Test {
protected:
    void SetUp() override { mFolder = MakeTempFolder("twlua"); }
    // Writes a file of the test's folder; scripts are named relative to it (short chunk names).
    std::string Write(const std::string& name, const std::string& text) {
        // Binary mode keeps newlines and bytes as given. The temporary stream closes at the end of
        // this statement, so the text is in the file before a program reads it.
        std::ofstream(mFolder + "/" + name, std::ios::binary) << text;
        return name;
    }
    std::string Read(const std::string& name) {
        // A file that cannot be opened reads as an empty string, not as a failure.
        std::ifstream in(mFolder + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs the program in the test's folder; stdout and stderr go to files; returns the exit status.
    int Exec(const std::vector<std::string>& arguments, std::string* out, std::string* err,
             const std::string& input = "") {
        ProgramRun run;
        run.arguments = arguments;
        run.folder = mFolder;
        run.output = mFolder + "/out.txt";
        run.errors = mFolder + "/err.txt";
        // Empty input leaves run.input unset, so an empty script cannot be fed through stdin.txt.
        if (!input.empty())
            run.input = mFolder + "/" + Write("stdin.txt", input);
        const int status = RunProgram(run);
        *out = Read("out.txt");
        *err = Read("err.txt");
        return status;
    }
    std::string mFolder;
};

}  // namespace

TEST_F(ScriptRunnerTest, RunsAScriptWithTheWindowManagerLibraries) {
    std::string script = Write("ok.lua",
                               "print('sum', 1 + 2, string.upper('x'), table.concat({'a', 'b'}, '-'))\n"
                               "print(L\"\\x20AC\", math, io, os, debug)\n");
    std::string out, err;
    EXPECT_EQ(Exec({TWLUA_PATH, script}, &out, &err), 0);
    // The wide unit 20AC comes out as its three UTF-8 bytes, and without --math the name math is
    // nil, like io, os and debug.
    EXPECT_EQ(out, "sum\t3\tX\ta-b\n\xE2\x82\xAC\tnil\tnil\tnil\tnil\n");
    EXPECT_EQ(err, "");
}

TEST_F(ScriptRunnerTest, MathOnlyWhenAsked) {
    std::string script = Write("math.lua", "print(math.floor(2.5), \"2\" ^ 3)\n");
    std::string out, err;
    EXPECT_EQ(Exec({TWLUA_PATH, "--math", script}, &out, &err), 0);
    EXPECT_EQ(out, "2\t8\n");
}

TEST_F(ScriptRunnerTest, ErrorsCarryTheirPositionAndFailTheRun) {
    std::string script = Write("fail.lua", "print('before')\nlocal t = nil\nerror('broken')\n");
    std::string out, err;
    EXPECT_EQ(Exec({TWLUA_PATH, script}, &out, &err), 1);
    EXPECT_EQ(out, "before\n");
    EXPECT_EQ(err, "twlua: " + script + ":3: broken\n");

    std::string syntax = Write("syntax.lua", "x = = 1\n");
    EXPECT_EQ(Exec({TWLUA_PATH, syntax}, &out, &err), 1);
    // Searching back from position 0 can match only at the very start, so this checks the prefix
    // and leaves the wording of the syntax error free.
    EXPECT_EQ(err.rfind("twlua: " + syntax + ":1: ", 0), 0u) << err;

    // Level 0 tells error to add no position, so the message stays a wide string, which must reach
    // the error output as UTF-8.
    std::string wide = Write("wide.lua", "error(L\"\\x20AC\", 0)\n");
    EXPECT_EQ(Exec({TWLUA_PATH, wide}, &out, &err), 1);
    EXPECT_EQ(err, "twlua: \xE2\x82\xAC\n");

    EXPECT_EQ(Exec({TWLUA_PATH, "none.lua"}, &out, &err), 1);
    EXPECT_EQ(err, "twlua: cannot read none.lua: No such file or directory\n");
}

TEST_F(ScriptRunnerTest, ReadsStandardInput) {
    std::string out, err;
    EXPECT_EQ(Exec({TWLUA_PATH}, &out, &err, "print(6 * 7)\n"), 0);
    EXPECT_EQ(out, "42\n");
    EXPECT_EQ(Exec({TWLUA_PATH, "-"}, &out, &err, "\nerror('in')\n"), 1);
    EXPECT_EQ(err, "twlua: stdin:2: in\n");
}

// Asked for, the usage is the answer, never a script to look for; a wrong command line gets it
// on the error output.
TEST_F(ScriptRunnerTest, HelpPrintsTheUsage) {
    std::string out, err;
    // none.lua is not written by this test, so the last entry succeeds only if --help wins over
    // the script name.
    const std::vector<std::vector<std::string>> askings = {
        {"--help"}, {"-h"}, {"--math", "--help"}, {"--help", "none.lua"}};
    for (const std::vector<std::string>& asked : askings) {
        std::vector<std::string> arguments = {TWLUA_PATH};
        arguments.insert(arguments.end(), asked.begin(), asked.end());
        EXPECT_EQ(Exec(arguments, &out, &err), 0) << asked[0];
        EXPECT_EQ(out.rfind("usage: twlua ", 0), 0u) << asked[0] << ": " << out;
        EXPECT_EQ(err, "") << asked[0];
    }
    // Status 2 marks a wrong command line, apart from the 1 of a script that fails.
    EXPECT_EQ(Exec({TWLUA_PATH, "a.lua", "b.lua"}, &out, &err), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("usage: twlua ", 0), 0u) << err;
}

TEST_F(ScriptRunnerTest, EmptyScriptsRunAndSucceed) {
    std::string out, err;
    EXPECT_EQ(Exec({TWLUA_PATH, Write("empty.lua", "")}, &out, &err), 0);
    EXPECT_EQ(out + err, "");
    EXPECT_EQ(Exec({TWLUA_PATH}, &out, &err), 0);  // standard input is /dev/null
    EXPECT_EQ(out + err, "");
    // loadstring('') yields a function without results, so print gets no arguments and writes just
    // the newline.
    EXPECT_EQ(Exec({TWLUA_PATH, "-"}, &out, &err, "print(loadstring('')())\n"), 0);
    EXPECT_EQ(out, "\n");
}

TEST_F(ScriptRunnerTest, CompiledChunksRunLikeTheirSource) {
    std::string script = Write("src.lua", "local function f(n) return n * 2 end\nprint(f(21), L\"w\")\n");
    std::string chunk = "src.luac";
    std::string out, err;
    EXPECT_EQ(Exec({TWLUAC_PATH, "-o", chunk, script}, &out, &err), 0);
    // The escape \x1B ends at L, which is no hex digit, so the literal is the five bytes 1B 4C 75
    // 61 50.
    EXPECT_EQ(Read(chunk).substr(0, 5), "\x1BLua\x50");
    EXPECT_EQ(Exec({TWLUA_PATH, chunk}, &out, &err), 0);
    EXPECT_EQ(out, "42\tw\n");

    std::string bad = Write("bad.lua", "return +\n");
    EXPECT_EQ(Exec({TWLUAC_PATH, "-o", chunk, bad}, &out, &err), 1);
    EXPECT_EQ(err.rfind("twluac: " + bad + ":1: ", 0), 0u) << err;
}

TEST_F(ScriptRunnerTest, CompiledChunksCarryTheSourceNameGiven) {
    std::string script = Write("fails.lua", "\nerror('late')\n");
    std::string chunk = "fails.luac";
    std::string out, err;
    // The leading @ marks a file name and is dropped in messages, so the error must report
    // library/named.lua and neither fails.lua nor fails.luac.
    EXPECT_EQ(Exec({TWLUAC_PATH, "-s", "@library/named.lua", "-o", chunk, script}, &out, &err), 0);
    EXPECT_EQ(Exec({TWLUA_PATH, chunk}, &out, &err), 1);
    EXPECT_EQ(err, "twlua: library/named.lua:2: late\n");
    EXPECT_EQ(Exec({TWLUAC_PATH, "-o", chunk, "-s"}, &out, &err), 2);  // -s needs a name
}
