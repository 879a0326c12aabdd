// game/core/tests/user_map_test.cpp
#include "game/core/user_map.h"

#include "game/core/tests/player_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs EntriesOf(const UserMap& map) {
    Pairs pairs;
    for (const auto& [name, stem] : map.GetEntries())
        pairs.emplace_back(name.CStr(), stem.CStr());
    return pairs;
}

class UserMapTest : public PlayerFolderTest {
protected:
    void Registry(const std::string& text) { Write(CommonFile("usermap.dat"), text); }
    std::string RegistryText() const { return Read(CommonFile("usermap.dat")); }
    // The player file and every week snapshot of a stem.
    void MakeSaves(const std::string& stem) {
        Write(UserFile(stem + ".dat"), "ver030 ");
        for (int week = 0; week <= 52; ++week)
            Write(UserFile(stem + std::to_string(week) + ".dat"), "x");
    }
    int CountSaves(const std::string& stem) const {
        int count = Exists(UserFile(stem + ".dat")) ? 1 : 0;
        for (int week = 0; week <= 52; ++week)
            count += Exists(UserFile(stem + std::to_string(week) + ".dat")) ? 1 : 0;
        return count;
    }
};

TEST_F(UserMapTest, LoadsPairsOfTokens) {
    struct Case {
        const char* text;
        Pairs expected;
    };
    const Case cases[] = {
        {"Anna|Anna|Ben|Ben2|", {{"Anna", "Anna"}, {"Ben", "Ben2"}}},
        {"A|x|B|", {{"A", "x"}}},                // a lone last token is ignored
        {"|||Anna||Anna|", {{"Anna", "Anna"}}},  // empty tokens are skipped
        {"A|x|A|y|", {{"A", "y"}}},              // a later pair replaces an earlier one
        {"Jo\xE9|x|", {{"Jo", "x"}}},            // a high byte separates tokens
        {"A|x|\xFF"
         "B|y|",
         {{"A", "x"}}},  // 0xFF ends the reading
    };
    for (const Case& c : cases) {
        Registry(c.text);
        UserMap map;
        EXPECT_EQ(EntriesOf(map), c.expected) << c.text;
    }
}

TEST_F(UserMapTest, MissingFileGivesAnEmptyRegistryAndTheGlobalFollowsTheObject) {
    EXPECT_EQ(UserMap::Get(), nullptr);
    {
        UserMap map;
        EXPECT_EQ(UserMap::Get(), &map);
        EXPECT_TRUE(map.GetEntries().empty());
        EXPECT_EQ(std::string(map.GetStem("Nobody").CStr()), "");
    }
    EXPECT_EQ(UserMap::Get(), nullptr);
}

TEST_F(UserMapTest, StemsNeverShareFiles) {
    struct Case {
        const char* registry;
        const char* name;
        const char* stem;
    };
    const Case cases[] = {
        {"", "Anna", "Anna"},
        {"Bob|Anna|", "Anna", "Anna_2"},     // every AnnaN would be a week file of Bob's
        {"Anna|Anna|", "Anna2", "Anna2_2"},  // Anna's week-2 snapshot is user:Anna2.dat
        {"Anna|Anna|", "anna", "anna_2"},    // file names ignore case: anna2 is Anna's week 2
        {"Bob|Anna2|", "Anna", "Anna3"},     // Anna's week-2 snapshot would be Bob's player file
        {"", "Prefs", "Prefs2"},             // the preferences file
        {"", "hiscore", "hiscore2"},         // the score cache
        {"", "a/b", "a_b"},
        {"", "Zo\xC3\xAB", "Zo__"},
    };
    for (const Case& c : cases) {
        Registry(c.registry);
        UserMap map;
        map.AddUser(c.name);
        EXPECT_EQ(std::string(map.GetStem(c.name).CStr()), c.stem) << c.registry << " + " << c.name;
    }
}

TEST_F(UserMapTest, LongNamesGetStemsOfAtMost64Bytes) {
    const std::string name(300, 'x');
    UserMap map;
    map.AddUser(name.c_str());
    map.AddUser((name + "y").c_str());
    EXPECT_EQ(std::string(map.GetStem(name.c_str()).CStr()), std::string(64, 'x'));
    const std::string second = map.GetStem((name + "y").c_str()).CStr();
    EXPECT_LE(second.size(), 64u);
    EXPECT_NE(second, std::string(64, 'x'));
}

TEST_F(UserMapTest, RecreatingAPlayerDeletesItsSavesAndTakesANewStem) {
    Registry("Anna|Anna|");
    MakeSaves("anna");
    UserMap map;
    map.AddUser("Anna");
    EXPECT_EQ(CountSaves("anna"), 0);
    EXPECT_EQ(EntriesOf(map), (Pairs{{"Anna", "Anna2"}}));
    // Saved at once: a crash now must not separate the player from its files.
    EXPECT_EQ(RegistryText(), "Anna|Anna2|");
}

TEST_F(UserMapTest, RemoveDeletesOnlyThatPlayersFiles) {
    Registry("Anna|Anna|Ben|Ben|");
    MakeSaves("anna");
    MakeSaves("ben");
    UserMap map;
    map.RemoveUser("Anna");
    map.RemoveUser("Carl");
    EXPECT_EQ(CountSaves("anna"), 0);
    EXPECT_EQ(CountSaves("ben"), 54);
    EXPECT_EQ(RegistryText(), "Ben|Ben|");
}

TEST_F(UserMapTest, Rename) {
    struct Case {
        const char* registry;
        const char* from;
        const char* to;
        Pairs expected;
        int benSaves;
    };
    const Case cases[] = {
        {"Anna|Anna|Ben|Ben|", "Anna", "Bob", {{"Ben", "Ben"}, {"Bob", "Anna"}}, 54},
        {"Anna|Anna|Ben|Ben|", "Anna", "Ben", {{"Ben", "Anna"}}, 0},  // Ben's files go
        {"Anna|Anna|", "Anna", "Anna", {{"Anna", "Anna"}}, 54},
        {"", "Nobody", "Carl", {{"Carl", "Carl"}}, 54},
    };
    for (const Case& c : cases) {
        Registry(c.registry);
        MakeSaves("anna");
        MakeSaves("ben");
        UserMap map;
        map.RenameUser(c.from, c.to);
        EXPECT_EQ(EntriesOf(map), c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ(CountSaves("anna"), 54) << "the stem keeps its files";
        EXPECT_EQ(CountSaves("ben"), c.benSaves);
    }
}

TEST_F(UserMapTest, SurvivesARestart) {
    {
        UserMap map;
        map.AddUser("Anna");
        map.AddUser("Ben");
        map.RenameUser("Ben", "Bea");
    }
    UserMap map;
    EXPECT_EQ(EntriesOf(map), (Pairs{{"Anna", "Anna"}, {"Bea", "Ben"}}));
}

TEST_F(UserMapTest, AFailedWriteKeepsTheOldFile) {
    Registry("Anna|Anna|");
    UserMap map;
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directories(CommonFile("usermap.dat.tmp"));
    map.AddUser("Ben");
    EXPECT_FALSE(map.Save());
    EXPECT_EQ(RegistryText(), "Anna|Anna|");
    std::filesystem::remove_all(CommonFile("usermap.dat.tmp"));
    EXPECT_TRUE(map.Save());
    EXPECT_EQ(RegistryText(), "Anna|Anna|Ben|Ben|");
}

}  // namespace
