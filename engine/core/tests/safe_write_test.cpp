// Safe writes: the rename and folder flush, failures told once, full disks and damaged files kept.
#include "engine/core/safe_write.h"

#include "engine/core/log.h"
#include "engine/core/save_failures.h"
#include "engine/core/tests/file_fixture.h"
#include "platform/tests/small_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class SafeWriteTest : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        ClearSaveFailures();
    }
    void TearDown() override {
        SetSaveStepObserver(nullptr);
        ClearSaveFailures();
        FileFixture::TearDown();
    }
};

// Without the folder's flush a power loss can undo the rename and leave the old file, or none.
TEST_F(SafeWriteTest, TheFolderIsFlushedAfterTheRename) {
    std::vector<std::pair<std::string, std::string>> steps;
    SetSaveStepObserver([&](const char* step, const std::string& path) { steps.emplace_back(step, path); });
    ASSERT_TRUE(WriteFileReplacing("user:saves/anna.dat", "ver030 ", 7));
    const std::string folder = mRoot + "/user/saves";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"write", folder + "/anna.dat.tmp"},
        {"sync file", folder + "/anna.dat.tmp"},
        {"rename", folder + "/anna.dat"},
        {"sync folder", folder},
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(ReadFile("user/saves/anna.dat"), "ver030 ");
}

// Each failure is said on standard error and kept for the player once, with why it failed; the
// same failure again says nothing more, another file's does.
TEST_F(SafeWriteTest, AFailedSaveIsToldOnceWithItsReason) {
    std::filesystem::create_directories(mRoot + "/user/anna4.dat");  // a folder where the file goes
    testing::internal::CaptureStderr();
    int error = 0;
    EXPECT_FALSE(WriteFileReplacing("user:anna4.dat", "x", 1, false, &error));
    EXPECT_FALSE(WriteFileReplacing("user:anna4.dat", "x", 1));
    std::filesystem::create_directories(mRoot + "/user/prefs.dat");
    EXPECT_FALSE(WriteFileReplacing("user:prefs.dat", "x", 1));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(errors, "Saving user:anna4.dat failed: Is a directory\nSaving user:prefs.dat failed: Is a directory\n");
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/user/anna4.dat.tmp"));

    TSaveFailure mine;
    ASSERT_TRUE(TakeSaveFailure("user:anna4.dat", &mine));
    EXPECT_EQ(mine.error, EISDIR);
    const std::vector<TSaveFailure> rest = TakeSaveFailures();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(std::string(rest[0].name.CStr()), "user:prefs.dat");
    EXPECT_FALSE(HasUnshownSaveFailures());
}

TEST_F(SafeWriteTest, AFullDiskKeepsTheOldFileAndSaysSo) {
    TW_SMALL_DISK(disk, mRoot + "/user", 8);
    ASSERT_TRUE(WriteFileReplacing("user:anna.dat", "old", 3));
    const std::string large(16 * 1024, 'x');
    testing::internal::CaptureStderr();
    int error = 0;
    EXPECT_FALSE(WriteFileReplacing("user:anna.dat", large.data(), large.size(), false, &error));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(errors, "Saving user:anna.dat failed: No space left on device\n");
    EXPECT_EQ(ReadFile("user/anna.dat"), "old");
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/user/anna.dat.tmp"));
}

// A save of what the file already holds writes nothing, so a full disk is no failure for it; a
// change of one byte, or of a private file's mode, is written.
TEST_F(SafeWriteTest, UnchangedBytesAreNotWrittenAgain) {
    TW_SMALL_DISK(disk, mRoot + "/user", 8);
    const std::string text(3000, 'a');
    ASSERT_TRUE(WriteFileReplacing("user:anna.dat", text.data(), text.size()));
    ASSERT_TRUE(WriteFileReplacing("user:hiscore.dat", "s", 1, true));
    for (int i = 0; std::ofstream(mRoot + "/user/filler" + std::to_string(i)) << std::string(1024, 'x'); ++i)
        if (std::filesystem::file_size(mRoot + "/user/filler" + std::to_string(i)) < 1024)
            break;
    std::vector<std::string> steps;
    SetSaveStepObserver([&](const char* step, const std::string&) { steps.emplace_back(step); });
    testing::internal::CaptureStderr();
    int error = -1;
    EXPECT_TRUE(WriteFileReplacing("user:anna.dat", text.data(), text.size(), false, &error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(WriteFileReplacing("user:hiscore.dat", "s", 1, true));
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(HasUnshownSaveFailures());

    std::string changed = text;
    changed[2999] = 'b';
    std::filesystem::permissions(mRoot + "/user/hiscore.dat", std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteFileReplacing("user:anna.dat", changed.data(), changed.size())) << "the disk is full";
    testing::internal::GetCapturedStderr();
    ClearSaveFailures();
    EXPECT_FALSE(steps.empty());
    steps.clear();
    WriteFileReplacing("user:hiscore.dat", "s", 1, true);
    EXPECT_FALSE(steps.empty()) << "a private file readable by others is written again";
}

TEST_F(SafeWriteTest, ADamagedFileIsMovedAsideOnlyWhenItIsAPlainFile) {
    WriteFile("user/anna4.dat", "ver03");
    WriteFile("user/anna4.dat.bad", "an older damaged copy");
    EXPECT_TRUE(KeepDamagedFileAside("user:anna4.dat"));
    EXPECT_FALSE(Exists("user/anna4.dat"));
    EXPECT_EQ(ReadFile("user/anna4.dat.bad"), "ver03");

    EXPECT_TRUE(KeepDamagedFileAside("user:anna5.dat")) << "nothing there: the name is free";
    std::filesystem::create_directories(mRoot + "/user/anna6.dat/inside");
    EXPECT_FALSE(KeepDamagedFileAside("user:anna6.dat"));
    EXPECT_TRUE(Exists("user/anna6.dat/inside"));
    EXPECT_FALSE(Exists("user/anna6.dat.bad"));
}

// The names of this test's saves; "*" one or more letters, digits, "-" or "_".
[[maybe_unused]] const bool kDeclared = DeclareSavedFile("*.sav") && DeclareSavedFile("ledger.db");

// Only a temporary of a declared name is the program's own, and of a "*" name only where the
// program owns the stem: a player's file that merely ends in ".tmp" stays, and is not named in
// the log.
TEST_F(SafeWriteTest, OnlyTheTemporariesOfDeclaredNamesAreRemoved) {
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"anna.sav.tmp", true},      {"anna-4_b.sav.tmp", true},  {"ledger.db.tmp", true},
        {"notes.tmp", false},        {"anna.sav", false},         {".sav.tmp", false},
        {"my notes.sav.tmp", false}, {"anna.sav.old.tmp", false}, {"xledger.db.tmp", false},
        {"todo.sav.tmp", false},     // nobody's stem
    };
    for (const Case& c : cases)
        WriteFile(std::string("user/") + c.name, "x");
    std::filesystem::create_directories(mRoot + "/user/folder.sav.tmp");
    SetLogFolder((mRoot + "/logs").c_str());
    RemoveStaleTemporaries((mRoot + "/user").c_str(),
                           [](const std::string& stem) { return stem == "anna" || stem == "anna-4_b"; });
    SetLogFolder(nullptr);
    const std::string log = ReadFile("logs/logfile.txt");
    for (const Case& c : cases) {
        EXPECT_EQ(Exists(std::string("user/") + c.name), !c.removed) << c.name;
        const bool named = log.find(std::string("removed ") + c.name + ", left by a save that was cut short") !=
                           std::string::npos;
        EXPECT_EQ(named, c.removed) << c.name << "\n" << log;
    }
    EXPECT_TRUE(std::filesystem::is_directory(mRoot + "/user/folder.sav.tmp"));
}

}  // namespace
