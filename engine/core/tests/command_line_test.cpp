// The command line: options become settings, the working folder, the host program and quoted values.
#include "engine/core/command_line.h"
#include "engine/core/global_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::map<std::string, std::string> Settings() {
    std::map<std::string, std::string> result;
    for (const auto& [key, value] : GetGlobalSettingsMap())
        result[key.CStr()] = value.CStr();
    return result;
}

}  // namespace

TEST(CommandLine, OptionsBecomeSettings) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* line;
        Map expected;
    };
    const Case cases[] = {
        {"options=a=1&b=2 -x", {{"a", "1"}, {"b", "2"}}},
        {"options=a=&b=2", {{"a", ""}, {"b", "2"}}},
        {"options=a=1 b=2", {{"a", "1"}}},  // a space ends the list
        {"options=novalue", {}},
        {"options= a=1", {}},  // begins with a space
        {"options=", {}},
        {"options=a=1&", {{"a", "1"}}},
        {"-x options=a=x=y", {{"a", "x=y"}}},
        // A quoted list, as an argument with a space is joined: spaces belong to the values.
        {"options=\"a=x y&b=2\" -x", {{"a", "x y"}, {"b", "2"}}},
        {"options=\"a=x y", {{"a", "x y"}}},  // no closing quote: to the end
        {"options=\" a=1\"", {}},             // begins with a space

        // Identity and secrets never come from the command line.
        {"options=computerid=1&encryptionkey=k&cheatcode=c&cheatmode=1&installkey=/x&ok=1", {{"ok", "1"}}},
    };
    for (const Case& c : cases) {
        ClearGlobalSettings();
        ApplyCommandLineOptions(c.line);
        EXPECT_EQ(Settings(), c.expected) << c.line;
    }
    ClearGlobalSettings();
}

TEST(CommandLine, CheatCodeNeverReadsPastTheEnd) {
    struct Case {
        const char* line;
        const char* code;
    };
    const Case cases[] = {
        {"--cheat ABCD -x", "ABCD"},
        {"--cheat ABCD", "ABCD"},
        {"-a --cheat=XY", "XY"},
        {"--cheat", ""},  // nothing after the switch
        {"--cheat ", ""},
        {"no switch", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadCheatCode(c.line), c.code) << c.line;
}

TEST(CommandLine, WorkingFolderQuotedOrToTheSpace) {
    struct Case {
        const char* line;
        const char* folder;
    };
    const Case cases[] = {
        {"-wd=\"/my games/x\" -y", "/my games/x"},
        {"-wd=/plain/folder -y", "/plain/folder"},
        {"-wd=/at/end", "/at/end"},
        {"-wd=\"/no closing quote", "/no closing quote"},  // stops at the end of the line
        {"-wd=\"", ""},
        {"-wd=", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadWorkingFolderSwitch(c.line), c.folder) << c.line;
}

TEST(CommandLine, HostProgramIntervalAndWindow) {
    EXPECT_EQ(ReadHostProgram("-host=firefox -pq=1"), "firefox");
    EXPECT_EQ(ReadHostProgram("-host="), "");
    EXPECT_EQ(ReadHostProgram("-host=   "), "");
    EXPECT_EQ(ReadComInterval("-tarvo -com_interval 300"), 300);
    EXPECT_EQ(ReadComInterval("-com_interval"), -1);  // no number after it
    EXPECT_EQ(ReadComInterval("-com_interval "), -1);
    EXPECT_EQ(ReadComInterval("-x"), -1);
    EXPECT_EQ(ReadHostWindow("-wnd=1A2b -x"), 0x1a2bu);
    EXPECT_EQ(ReadHostWindow("-wnd=zz"), 0u);
    EXPECT_TRUE(HasSwitch("x--multiplex", "--multiple"));  // found anywhere, also inside a word
}

TEST(CommandLine, ArgumentsWithSpacesKeepTheirValueQuoted) {
    const char* argv[] = {"furrowdale", "-wd=/my games", "--multiple", "two words"};
    const TString joined = JoinArguments(4, argv);
    EXPECT_EQ(joined, "-wd=\"/my games\" --multiple \"two words\"");
    EXPECT_EQ(ReadWorkingFolderSwitch(joined), "/my games");
}
