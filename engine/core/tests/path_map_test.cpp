// The path map: prefixed names, folders a name may not leave, literal paths and the start-up scan.
#include "engine/core/file.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/memory_file.h"
#include "engine/core/path_map.h"
#include "engine/core/tests/file_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using PathMap = FileFixture;

TEST_F(PathMap, PrefixedNamesTranslateCaseInsensitively) {
    // An empty expected path means that the name is refused or not found. No scan has run here, so
    // the capitals in a prefixed name must be folded by the translation itself. With mustExist
    // false the path of a file still to be created is returned, as for "common:new.txt".
    struct Case {
        const char* name;
        bool mustExist;
        std::string expected;
    };
    WriteFile("user/saves/a.dat", "x");
    const Case cases[] = {
        {"USER:Saves/A.DAT", true, mRoot + "/user/saves/a.dat"},
        {"user:saves/a.dat", true, mRoot + "/user/saves/a.dat"},
        {"user:saves\\a.dat", true, mRoot + "/user/saves/a.dat"},  // Windows separators
        {"common:new.txt", true, ""},                              // not there yet
        {"common:new.txt", false, mRoot + "/common/new.txt"},
        {"desktop:shot.png", false, mRoot + "/desktop/shot.png"},
        {"nothing/known.png", false, ""},  // plain names need the map
        {"", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(TranslatePath(c.name, c.mustExist).CStr()), c.expected) << c.name;
}

TEST_F(PathMap, FolderNamesCannotLeaveTheirFolder) {
    WriteFile("secret.txt", "outside");
    // Names that climb out with "..", absolute paths and drive letters behind a prefix, and a "::"
    // that is not at the start. "user:saves/../../secret.txt" goes down one folder and up two, so
    // looking at its first part alone would miss it.
    const char* names[] = {
        "user:../secret.txt",   "user:saves/../../secret.txt",
        "user:..\\secret.txt",  "common:/etc/passwd",
        "common:\\etc\\passwd", "desktop:C:/windows/x.ini",
        "user:c:secret.txt",    "assets/../secret.txt",
        "../secret.txt",        "user:..",
        "assets/::secret.txt",
    };
    for (const char* name : names) {
        // Each name is tried as a translation and in both open modes, since an open for writing
        // could create or change a file where a read finds nothing.
        EXPECT_STREQ(TranslatePath(name, false).CStr(), "") << name;
        TFile* file = FileOpen(name, kFileRead);
        EXPECT_EQ(file, nullptr) << name;
        // The pointer is null when the case passes. If a file did open, it is closed before the
        // next attempt.
        FileClose(file);
        file = FileOpen(name, kFileWrite);
        EXPECT_EQ(file, nullptr) << name;
        FileClose(file);
    }
    EXPECT_EQ(ReadFile("secret.txt"), "outside");
    // Dots inside a name are fine.
    EXPECT_STRNE(TranslatePath("user:save..1.dat", false).CStr(), "");
}

TEST_F(PathMap, FolderNamesWithoutTheirFolderAreRefused) {
    // The log folder is given as a full path, so the refusals can still be written down once the
    // three roots are empty.
    SetLogFolder((mRoot + "/common").c_str());
    SetPathRoots("", "", "");
    // One name for each folder prefix, opened for writing because that is when a missing root
    // could put a file in the wrong place.
    for (const char* name : {"user:x", "common:saves/a.dat", "desktop:shot.png"}) {
        EXPECT_STREQ(TranslatePath(name, false).CStr(), "") << name;
        TFile* file = FileOpen(name, kFileWrite);
        EXPECT_EQ(file, nullptr) << name;
        FileClose(file);
    }
    SetLogFolder(nullptr);
    EXPECT_NE(ReadFile("common/logfile.txt").find("ResolvePath: no folder is set for user:x"), std::string::npos);
    // Setting the folder later makes the name work.
    SetPathRoots((mRoot + "/user").c_str(), "", "");
    // The same name was refused a moment ago, so a refusal must not be remembered once a root is
    // set.
    EXPECT_EQ(std::string(TranslatePath("user:x", false).CStr()), mRoot + "/user/x");
}

// A second game in one process (the tests run several) sets other folders: what was translated
// under the old ones must not lead back into them; names under a root that stays keep their target.
TEST_F(PathMap, NewFolderRootsForgetWhatWasTranslatedUnderTheOldOnes) {
    WriteFile("assets/fonts/a.mvec", "font");
    // Two ways into the map: "prefs.dat" is also translated by name below, while "best.dat" is
    // known from the scan alone. Both must be forgotten when the root changes.
    WriteFile("old/user/prefs.dat", "old");
    WriteFile("old/user/best.dat", "old");
    std::filesystem::create_directories(mRoot + "/new/user");
    SetPathRoots((mRoot + "/old/user").c_str(), (mRoot + "/common").c_str(), (mRoot + "/desktop").c_str());
    BuildAssetNameMap();  // scans the old user folder: "user:best.dat"
    // Asks for each name once under the old roots. Without this the checks after the change would
    // prove nothing, hence the ASSERT.
    for (const char* name : {"user:prefs.dat", "common:usermap.dat", "desktop:shot.png"})
        ASSERT_STRNE(TranslatePath(name, false).CStr(), "") << name;

    // The user and desktop folders change and the common folder stays, so both the forgetting and
    // the keeping are tested in one call.
    SetPathRoots((mRoot + "/new/user").c_str(), (mRoot + "/common").c_str(), (mRoot + "/elsewhere").c_str());
    struct Case {
        const char* name;
        bool mustExist;
        std::string expected;
    };
    const Case cases[] = {
        {"user:prefs.dat", false, mRoot + "/new/user/prefs.dat"},
        {"user:best.dat", true, ""},  // found by the scan, but only in the old folder
        {"desktop:shot.png", false, mRoot + "/elsewhere/shot.png"},
        {"common:usermap.dat", false, mRoot + "/common/usermap.dat"},
        {"fonts/a.mvec", true, mRoot + "/assets/fonts/a.mvec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(TranslatePath(c.name, c.mustExist).CStr()), c.expected) << c.name;
    // Writing is the costly case: a remembered path would overwrite the save file of the other
    // game. The last two checks show that the new file was made and the old one kept its text.
    TFile* file = FileOpen("user:prefs.dat", kFileWrite);
    ASSERT_NE(file, nullptr);
    FileClose(file);
    EXPECT_TRUE(Exists("new/user/prefs.dat"));
    EXPECT_EQ(ReadFile("old/user/prefs.dat"), "old");
}

TEST_F(PathMap, LiteralPathsOnlyWhenTheFileExists) {
    WriteFile("here.txt", "x");
    // The "::" is taken off and the rest returned as it stands, relative to the current folder.
    EXPECT_STREQ(TranslatePath("::here.txt", false).CStr(), "here.txt");
    // With mustExist false a prefixed name would still give a path; a literal one does not.
    EXPECT_STREQ(TranslatePath("::missing.txt", false).CStr(), "");
    TFile* file = FileOpen("::missing.txt", kFileWrite);  // not even for writing
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(Exists("missing.txt"));
    // A literal name that looks like a memory or pack target is still just a file name.
    WriteFile("&4096,16", "plain");
    WriteFile("@0:0,5", "plain");
    for (const char* name : {"::&4096,16", "::@0:0,5"}) {
        TFile* literal = FileOpen(name, kFileRead);
        ASSERT_NE(literal, nullptr) << name;
        // Eight zero bytes for a text of five letters: the count of 5 shows that the file on disk
        // was read, and the zeros left over end the string for the comparison.
        char bytes[8] = {};
        EXPECT_EQ(FileRead(literal, bytes, 8), 5) << name;
        EXPECT_STREQ(bytes, "plain");
        FileClose(literal);
    }
}

TEST_F(PathMap, StartupScanFindsAssetsAndHonoursTheHiddenList) {
    WriteFile("assets/Fonts/Default.mvec", "font");
    WriteFile("assets/scripts/main.lua", "lua");
    WriteFile("assets/secret/inner/x.txt", "hidden by folder");
    WriteFile("assets/draft.png", "hidden file");
    WriteFile("user/prefs.dat", "prefs");
    WriteFile("user/strings_extra.xml", "s");
    WriteFile("common/usermap.dat", "map");
    // Words may be separated by spaces, tabs or line ends of either kind. "Draft.png" hides the
    // file whatever its case, "secret" hides everything below that folder, and a word that matches
    // nothing does no harm. The list must be on disk before the scan.
    WriteFile("final.txt", "Draft.png\r\nsecret\tnotthere.txt\n");
    BuildAssetNameMap();

    struct Case {
        const char* name;
        std::string target;
    };
    // Names are looked up without regard to case, with or without "assets/" and with either slash,
    // but the path returned keeps the spelling on disk, which matters where file names are
    // case-sensitive. A hidden asset translates to nothing, as if it did not exist.
    const Case cases[] = {
        {"fonts/default.mvec", mRoot + "/assets/Fonts/Default.mvec"},  // real case kept on disk
        {"FONTS/DEFAULT.MVEC", mRoot + "/assets/Fonts/Default.mvec"},
        {"assets/fonts/default.mvec", mRoot + "/assets/Fonts/Default.mvec"},
        {"assets\\scripts/main.lua", mRoot + "/assets/scripts/main.lua"},
        {"secret/inner/x.txt", ""},
        {"draft.png", ""},
        {"user:prefs.dat", mRoot + "/user/prefs.dat"},
        {"common:usermap.dat", mRoot + "/common/usermap.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(TranslatePath(c.name, true).CStr()), c.target) << c.name;
    EXPECT_FALSE(IsAssetVisible("DRAFT.PNG"));
    EXPECT_TRUE(IsAssetVisible("fonts/default.mvec"));
    TFile* file = FileOpen("fonts/default.mvec", kFileRead);
    ASSERT_NE(file, nullptr);
    FileClose(file);
}

TEST_F(PathMap, StartupScanDoesNotFollowLinksToFolders) {
    WriteFile("assets/sub/a.txt", "a");
    WriteFile("outside/b.txt", "b");
    // From assets/sub the ".." leads back to assets, so a scan that followed it would find
    // sub/up/sub/up and so on without end.
    std::filesystem::create_directory_symlink("..", mRoot + "/assets/sub/up");  // a loop
    std::filesystem::create_directory_symlink(mRoot + "/outside", mRoot + "/assets/out");
    // A link to a single file is taken as an asset under the name of the link.
    std::filesystem::create_symlink(mRoot + "/outside/b.txt", mRoot + "/assets/linked.txt");
    BuildAssetNameMap();
    TString cursor;
    std::vector<std::string> names;
    // An empty cursor starts the walk. Each call puts the next name into it, and false ends the
    // loop.
    while (FindNextAssetName("", &cursor, true))
        names.push_back(cursor.CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"linked.txt", "sub/a.txt"}));
}

TEST_F(PathMap, EmbeddedRunsScanOnlyTheAssets) {
    WriteFile("assets/a.txt", "a");
    WriteFile("user/prefs.dat", "prefs");
    // With this setting on, the scan leaves out the user folder, so "user:prefs.dat" is missing
    // from the names below.
    SetGlobalSetting("activex", "1");
    BuildAssetNameMap();
    // Settings are shared by the whole process; it is put back straight after the scan so that
    // later tests get the normal one.
    SetGlobalSetting("activex", "0");
    TString cursor;
    std::vector<std::string> names;
    while (FindNextAssetName("", &cursor, true))
        names.push_back(cursor.CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt"}));
}

TEST_F(PathMap, HiddenListWordsApplyInOrder) {
    ParseHiddenAssetList("a.png b.png", true);
    // The list is kept from call to call and its words work from left to right: c joins a and b,
    // "-*" empties the list, then d is hidden. With the last two words swapped, nothing would stay
    // hidden.
    EXPECT_TRUE(ParseHiddenAssetList("c.png -* D.PNG", true));  // "-*" drops a, b and c
    EXPECT_TRUE(IsAssetVisible("a.png"));
    EXPECT_TRUE(IsAssetVisible("c.png"));
    EXPECT_FALSE(IsAssetVisible("d.png"));
    // With false as the second argument the words are taken off the hidden list.
    EXPECT_FALSE(ParseHiddenAssetList("d.png", false));
    EXPECT_TRUE(IsAssetVisible("d.png"));
}

TEST_F(PathMap, HiddenListOfOneHundredThousandBytesIsIgnored) {
    WriteFile("assets/big.png", "x");
    std::string list = "big.png ";
    // The word stays at the front and spaces fill the rest, so a list that was read even in part
    // would hide big.png.
    list.resize(100000, ' ');
    WriteFile("final.txt", list);
    BuildAssetNameMap();
    EXPECT_TRUE(IsAssetVisible("big.png"));
}

TEST_F(PathMap, FindNextAssetNameWalksOneLevelOrAll) {
    // Blocks in memory put names into the map without any file on disk; FindNextAssetName walks
    // the map, not the folders.
    for (const char* name : {"user:a.xml", "user:b/c.xml", "user:strings1.xml", "common:z.xml", "top.txt"})
        RegisterMemoryFile(name, "x", 1);
    // Collects the names in the order of the walk, with a new cursor for each call.
    auto collect = [](const char* prefix, bool recursive) {
        std::vector<std::string> names;
        TString cursor;
        while (FindNextAssetName(prefix, &cursor, recursive))
            names.push_back(cursor.CStr());
        return names;
    };
    // Without recursion a name with a slash after the prefix is left out, here "user:b/c.xml".
    EXPECT_EQ(collect("user:", false), (std::vector<std::string>{"user:a.xml", "user:strings1.xml"}));
    EXPECT_EQ(collect("USER:", true), (std::vector<std::string>{"user:a.xml", "user:b/c.xml", "user:strings1.xml"}));
    // The empty prefix matches prefixed and plain names alike. The count of five also relies on
    // the map being empty when the test starts.
    EXPECT_EQ(collect("", true).size(), 5u);
    EXPECT_TRUE(collect("nothing:", true).empty());
}

TEST_F(PathMap, DeleteOnlyPlayerFiles) {
    WriteFile("user/old.dat", "x");
    WriteFile("assets/fonts/default.mvec", "font");
    BuildAssetNameMap();
    struct Case {
        const char* name;
        bool deleted;
    };
    // The order matters: "user:old.dat" can be deleted once, so the refused spelling in capitals
    // has to come before it. The second name tries to reach an asset through the user prefix.
    const Case cases[] = {
        {"fonts/default.mvec", false},  // an asset
        {"user:../assets/fonts/default.mvec", false},
        {"USER:old.dat", false},  // the prefix must be written in lower case
        {"user:old.dat", true},
        {"user:old.dat", false},  // already gone
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDelete(c.name), c.deleted) << c.name;
    EXPECT_TRUE(Exists("assets/fonts/default.mvec"));
    EXPECT_FALSE(Exists("user/old.dat"));
    // The name must leave the map together with the file, or a later lookup would lead to a path
    // that is gone.
    EXPECT_FALSE(FileExists("user:old.dat"));
}
