// The player registry: its pairs, stems that never share files, and removing a player.
#include "game/core/user_map.h"

#include "engine/core/log.h"
#include "game/core/tests/player_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    // Week 53, after the last week, is saved too.
    int CountSaves(const std::string& stem) const {
        int count = Exists(UserFile(stem + ".dat")) ? 1 : 0;
        for (int week = 0; week <= 53; ++week)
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
        {"Jo\xE9|x|Al|y|", {{"Al", "y"}}},        // a name with a byte the game never writes is none
        {"A|x|\xFF"
         "B|y|",
         {{"A", "x"}}},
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

// The names are checked against the preferences: a registered name coming back means they could
// not be read. The old player's files stay, and the new player's stem names none of them.
TEST_F(UserMapTest, RecreatingAPlayerKeepsItsSavesAndTakesAStemOfItsOwn) {
    Registry("Anna|Anna|");
    MakeSaves("anna");
    UserMap map;
    map.AddUser("Anna");
    EXPECT_EQ(CountSaves("anna"), 54);
    EXPECT_EQ(EntriesOf(map), (Pairs{{"Anna", "Anna_2"}})) << "Anna2 would be the old Anna's week 2";
    // Saved at once: a crash now must not separate the player from its files.
    EXPECT_EQ(RegistryText(), "Anna|Anna_2|");
}

// Files no registered player owns (a registry or preferences that could not be read, a player
// forgotten elsewhere) are never a new player's.
TEST_F(UserMapTest, ANewPlayerNeverTakesFilesOnTheDisk) {
    struct Case {
        std::vector<std::string> files;
        const char* name;
        const char* stem;
    };
    const Case cases[] = {
        {{"anna.dat"}, "Anna", "Anna_2"},
        {{"anna4.dat"}, "Anna", "Anna_2"},  // Anna's week 4, or a player "anna4"'s file
        {{"anna4.dat"}, "Anna4", "Anna4_2"},
        {{"anna53.dat"}, "Anna", "Anna_2"},
        {{"bob.dat.bad"}, "Bob", "Bob_2"},  // a kept damaged file
        {{"annabel.dat"}, "Anna", "Anna"},
        {{"prefs.dat", "hiscore.dat", "logfile.txt"}, "Cy", "Cy"},
    };
    for (const Case& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(mRoot + "/user"))
            std::filesystem::remove(entry.path());
        for (const std::string& file : c.files)
            Write(UserFile(file), "keep");
        Registry("");
        UserMap map;
        map.AddUser(c.name);
        EXPECT_EQ(std::string(map.GetStem(c.name).CStr()), c.stem) << c.files[0] << " + " << c.name;
        for (const std::string& file : c.files)
            EXPECT_EQ(Read(UserFile(file)), "keep") << file;
    }
}

// While the preferences cannot be read, the registry changes in memory only.
TEST_F(UserMapTest, AHeldRegistryIsNotSavedInTheRun) {
    Registry("Anna|Anna|");
    {
        UserMap map;
        map.HoldForRun();
        map.AddUser("Ben");
        map.RenameUser("Anna", "Ann");
        EXPECT_EQ(EntriesOf(map), (Pairs{{"Ann", "Anna"}, {"Ben", "Ben"}}));
        EXPECT_FALSE(map.Save());
    }
    EXPECT_EQ(RegistryText(), "Anna|Anna|");
}

TEST_F(UserMapTest, RemoveDeletesOnlyThatPlayersFiles) {
    Registry("Anna|Anna|Ben|Ben|");
    MakeSaves("anna");
    MakeSaves("ben");
    Write(UserFile("anna53.dat"), "x");  // the shop after the last week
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
        {"Anna|Anna|Ben|Ben|", "Anna", "Ben", {{"Ben", "Anna"}}, 54},  // Ben's entry goes, not his files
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

// A stem names files that get deleted: one that could name the score cache, the preferences or
// a path is dropped at load, logged, and its player given a fresh stem; nothing else is touched.
TEST_F(UserMapTest, StoredStemsAreCheckedAtLoad) {
    struct Case {
        const char* registry;
        const char* name;
        const char* stem;  // after the load
    };
    const Case cases[] = {
        {"Bob|hiscore|", "Bob", "Bob"},
        {"Anna|prefs|", "Anna", "Anna"},
        {"Anna|PREFS|", "Anna", "Anna"},
        {"Cy|usermap|", "Cy", "Cy"},
        {"Dee|.|", "Dee", "Dee"},                 // "." and ".." are no stems
        {"Eve|a.b|", "Eve", "Eve"},
        {"Fay|Fay|Gus|fay|", "Gus", "Gus"},      // Gus's files would be Fay's
        {"Hal|Hal|Ida|Hal7|", "Ida", "Ida"},     // Ida's file would be Hal's week-7 snapshot
        {"Jo|Jo|", "Jo", "Jo"},                  // a sound stem stays
    };
    for (const Case& c : cases) {
        SetLogFolder((mRoot + "/logs").c_str());
        Registry(c.registry);
        for (const char* file : {"hiscore.dat", "prefs.dat", "fay.dat", "hal7.dat"})
            Write(UserFile(file), "keep");
        const std::string before = RegistryText();
        {
            UserMap map;
            EXPECT_EQ(std::string(map.GetStem(c.name).CStr()), c.stem) << c.registry;
            const bool dropped = std::string(c.registry) != "Jo|Jo|";
            EXPECT_EQ(Read(mRoot + "/logs/logfile.txt").find("the player gets a new one") != std::string::npos, dropped)
                << c.registry;
            map.RemoveUser(c.name);
            map.AddUser(c.name);
        }
        for (const char* file : {"hiscore.dat", "prefs.dat", "fay.dat", "hal7.dat"})
            EXPECT_EQ(Read(UserFile(file)), "keep") << c.registry << " touched " << file;
        SetLogFolder(nullptr);
    }
}

// A registry that is there but could not be read may hold players whose saves would be cut off
// if it were written over: the run goes on without saving it. A damaged one keeps what could
// be read and is written again once the player adds, removes or renames a player.
TEST_F(UserMapTest, ARegistryThatDidNotLoadWholeIsNotSavedOver) {
    struct Case {
        const char* what;
        std::string text;  // empty: a folder in its place
        bool couldNotBeRead;
        const Pairs* loaded;  // null: not checked
    };
    std::string random(500, '\0');
    uint32_t seed = 3;
    for (char& byte : random)
        byte = char((seed = seed * 1103515245u + 12345u) >> 16);
    const Pairs none, anna = {{"Anna", "Anna"}};
    const Case cases[] = {
        {"random bytes", random, false, nullptr},
        {"control bytes", "Anna|Anna|B\nb|Bob|", false, &anna},
        {"cut off inside an entry", "Anna|Anna|Ben|Be", false, &anna},
        {"a name without a stem", "Anna|Anna|Ben|", false, &anna},
        {"larger than a registry can be", std::string((1 << 20) + 1, 'x') + "|", true, &none},
        {"a folder in its place", "", true, &none},
    };
    auto current = [this] {
        return std::filesystem::is_directory(CommonFile("usermap.dat")) ? std::string("/") : RegistryText();
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(CommonFile("usermap.dat"));
        SetLogFolder((mRoot + "/logs").c_str());
        if (c.text.empty()) {
            std::filesystem::create_directory(CommonFile("usermap.dat"));
        } else {
            Registry(c.text);
        }
        const std::string before = current();
        {
            UserMap map;
            if (c.loaded) {
                EXPECT_EQ(EntriesOf(map), *c.loaded) << c.what;
            }
            EXPECT_EQ(map.CouldNotBeRead(), c.couldNotBeRead) << c.what;
            EXPECT_FALSE(map.Save()) << c.what;
        }
        EXPECT_EQ(current(), before) << c.what;
        const std::string log = Read(mRoot + "/logs/logfile.txt");
        EXPECT_NE(log.find("UserMap::Load: common:usermap.dat"), std::string::npos) << c.what;
        EXPECT_EQ(log.find("UserMap::Load"), log.rfind("UserMap::Load")) << "logged once: " << c.what;

        {
            UserMap map;
            map.AddUser("Carl");
        }
        if (c.couldNotBeRead) {
            EXPECT_EQ(current(), before) << c.what;
        } else {
            EXPECT_NE(RegistryText().find("Carl|Carl|"), std::string::npos) << c.what;
        }
        SetLogFolder(nullptr);
    }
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

// The registry has no check of its own: Mend holds it against the players the preferences list
// and the player files on the disk, keeps a file it changes as ".bad" and says what it did.
TEST_F(UserMapTest, MendHoldsTheRegistryAgainstThePlayersAndTheirFiles) {
    struct Case {
        const char* what;
        std::string registry;
        std::vector<TString> players;
        std::vector<std::string> files;  // player files and weeks, by stem
        Pairs mended;
        bool told;
    };
    const Case cases[] = {
        {"a stem one byte off, an unclaimed file fits", "Autopilot|Qutopilot|", {"Autopilot"},
         {"autopilot", "autopilot3"}, {{"Autopilot", "autopilot"}}, true},
        {"a name one byte off a player's", "AutopOlot|Autopilot|", {"Autopilot"}, {"autopilot"},
         {{"Autopilot", "Autopilot"}}, true},
        {"a name one byte off two players' is neither's", "Ann\xe1|Anna|", {"Anne", "Anna"}, {"anna"}, {}, true},
        {"a stem turned into no stem", "Autopilot|Aut/pilot|", {"Autopilot"}, {"autopilot"},
         {{"Autopilot", "autopilot"}}, true},
        {"a separator turned into a letter", "Autopilot|AutopilotlBob|Bob|", {"Autopilot", "Bob"},
         {"autopilot", "bob"}, {{"Autopilot", "autopilot"}}, true},
        {"a letter turned into a separator", "Au|opilot|Autopilot|Bob|Bob|", {"Autopilot", "Bob"},
         {"autopilot", "bob"}, {{"Bob", "Bob"}}, true},
        {"two unclaimed files fit: both listed", "Bob|Bog|", {"Bob"}, {"bob", "boh"},
         {{"Bob", "Bog"}, {"bob", "bob"}, {"boh", "boh"}}, true},
        {"a stem ending in a digit cut short: its week's file is no player's", "Bob 2|Bob_2\xfc",
         {"Bob 2"}, {"bob_2", "bob_21"}, {{"Bob 2", "bob_2"}}, true},
        {"a control byte in a name nobody has", "Anna|Anna|X\x01|Bob|", {"Anna"}, {"anna"}, {{"Anna", "Anna"}},
         true},
        {"a player who has not played yet", "Anna|Anna|Bob|Bob|", {"Anna", "Bob"}, {"anna"},
         {{"Anna", "Anna"}, {"Bob", "Bob"}}, false},
        {"a player the preferences lost", "Anna|Anna|Cy|Cy|", {"Anna"}, {"anna", "cy"},
         {{"Anna", "Anna"}, {"Cy", "Cy"}}, false},
        {"an unclaimed file one byte off a sound stem", "Anna|Anna|", {"Anna"}, {"anna", "anne"},
         {{"Anna", "Anna"}}, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(mRoot + "/user");
        std::filesystem::remove_all(mRoot + "/common");
        std::filesystem::create_directories(mRoot + "/user");
        std::filesystem::create_directories(mRoot + "/common");
        Registry(c.registry);
        for (const std::string& stem : c.files)
            Write(UserFile(stem + ".dat"), "ver030 ");
        {
            UserMap map;
            const TString told = map.Mend(c.players);
            EXPECT_EQ(!told.IsEmpty(), c.told) << c.what << ": " << told.CStr();
            EXPECT_EQ(EntriesOf(map), c.mended) << c.what;
        }
        // What was changed is saved, the file as it was kept aside; nothing else is written.
        EXPECT_EQ(Exists(CommonFile("usermap.dat.bad")), c.told) << c.what;
        if (c.told) {
            EXPECT_EQ(Read(CommonFile("usermap.dat.bad")), c.registry) << c.what;
            UserMap again;
            EXPECT_EQ(EntriesOf(again), c.mended) << c.what << ": read back";
        } else {
            EXPECT_EQ(RegistryText(), c.registry) << c.what;
        }
        for (const std::string& stem : c.files)
            EXPECT_TRUE(Exists(UserFile(stem + ".dat"))) << c.what << ": " << stem;
    }
}

// A bit flipped anywhere in a registry the game saved, in each of the eight places of every byte,
// then the start-up's mending and its registering of players missing from the registry: every
// player keeps the files of his story and no player appears that the preferences do not list. Bob's
// stem ends in a digit, as a name does that ends in one: his week 1 is "bob_21".
// The player is told where the file changed what it says; where it did not (a letter of a stem
// in the other case names the same files), nothing is told and nothing needs to be.
TEST_F(UserMapTest, EveryBitFlippedInASavedRegistryKeepsEachPlayersStory) {
    const std::vector<TString> players = {"Autopilot", "Bob 2"};
    {
        UserMap map;
        for (const TString& name : players)
            map.AddUser(name);
    }
    const std::string good = RegistryText();
    ASSERT_EQ(good, "Autopilot|Autopilot|Bob 2|Bob_2|");
    int told = 0, unchanged = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::filesystem::remove_all(mRoot + "/user");
            std::filesystem::create_directories(mRoot + "/user");
            for (const char* file : {"autopilot.dat", "autopilot1.dat", "autopilot2.dat", "bob_2.dat", "bob_21.dat"})
                Write(UserFile(file), "ver030 ");
            std::filesystem::remove(CommonFile("usermap.dat.bad"));
            std::string flipped = good;
            flipped[at] = char(flipped[at] ^ (1 << bit));
            Registry(flipped);
            const std::string where = "byte " + std::to_string(at) + " bit " + std::to_string(bit);
            UserMap map;
            const bool mended = !map.Mend(players).IsEmpty();
            for (const TString& name : players)
                map.AddMissingUser(name);
            Pairs stems;
            for (const auto& [name, stem] : map.GetEntries())
                stems.emplace_back(name.CStr(), stem.Lowered().CStr());
            EXPECT_EQ(stems, (Pairs{{"Autopilot", "autopilot"}, {"Bob 2", "bob_2"}})) << where;
            if (mended) {
                ++told;
                EXPECT_EQ(Read(CommonFile("usermap.dat.bad")), flipped) << where;
            } else {
                ++unchanged;
            }
        }
    }
    EXPECT_GT(told, 0);
    std::printf("usermap.dat, %zu bytes: %d flips noticed and told, %d unchanged\n", good.size(), told, unchanged);
}

}  // namespace
