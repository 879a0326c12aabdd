// The player file: its tagged text, reading, huge and failed files, and damaged files kept.
#include "game/core/player_file.h"

#include "engine/core/save_failures.h"
#include "game/core/tests/player_folder.h"
#include "game/core/week_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using PlayerFile = PlayerFolderTest;

std::string ZerosAfter(int values) {
    std::string text;
    for (int i = 0; i < kWeekCount - values; ++i)
        text += "0 ";
    return text;
}

TEST_F(PlayerFile, WritesTheTaggedTextAndReadsItBack) {
    PlayerFileData data;
    data.highestWeek = 1;
    data.bestEarnings[0] = 75;
    ASSERT_TRUE(WritePlayerFile("Anna", data));
    EXPECT_EQ(Read(UserFile("anna.dat")), "ver030 1 75 " + ZerosAfter(1));
    // Leaving the play window twice writes the same text twice.
    ASSERT_TRUE(WritePlayerFile("Anna", data));
    EXPECT_EQ(Read(UserFile("anna.dat")), "ver030 1 75 " + ZerosAfter(1));

    data.highestWeek = 51;
    data.bestEarnings[51] = -3;
    ASSERT_TRUE(WritePlayerFile("Anna", data));
    PlayerFileData read;
    bool damaged = true;
    ASSERT_TRUE(ReadPlayerFile("Anna", &read, &damaged));
    EXPECT_FALSE(damaged);
    EXPECT_EQ(read.highestWeek, 51);
    EXPECT_EQ(read.bestEarnings, data.bestEarnings);
}

TEST_F(PlayerFile, Reading) {
    struct Case {
        const char* why;
        std::string text;
        bool loads;
        bool damaged;
        int week;
        int first;
        int last;
    };
    const Case cases[] = {
        {"whole file", "ver030 51 10 " + ZerosAfter(2) + "52 ", true, false, 51, 10, 52},
        // A week's best day is banked before its save: a failed one leaves it past the highest.
        {"a best day in the week being played", "ver030 0 75 " + ZerosAfter(1), true, false, 0, 75, 0},
        {"a best day in a week not yet played", "ver030 4 10 " + ZerosAfter(2) + "52 ", true, true, 4, 10, 0},
        {"a leading zero the game never writes", "ver030 4 044 " + ZerosAfter(1), true, true, 4, 0, 0},
        {"a week with a leading zero", "ver030 04 10 " + ZerosAfter(1), true, true, 0, 10, 0},
        {"a plus sign the game never writes", "ver030 4 +10 " + ZerosAfter(1), true, true, 4, 0, 0},
        {"carriage returns and tabs", "ver030\r\n4\t10 " + ZerosAfter(1), true, false, 4, 10, 0},
        {"another tag", "ver031 4 10 " + ZerosAfter(1), false, true, 9, 9, 9},
        {"tag differs in case", "VER030 4 10 " + ZerosAfter(1), false, true, 9, 9, 9},
        {"empty", "", false, true, 9, 9, 9},
        {"short file reads the rest as 0", "ver030 4 10", true, true, 4, 10, 0},
        {"overflowing number reads 0", "ver030 99999999999 10 " + ZerosAfter(1), true, true, 0, 10, 0},
        {"not a number reads 0", "ver030 x 7abc " + ZerosAfter(1), true, true, 0, 0, 0},
        {"bytes after a value's digits", "ver030 4 2x4 " + ZerosAfter(2) + "24$ ", true, true, 4, 0, 0},
        {"a NUL after a value's digits", "ver030 4 10" + std::string(1, '\0') + " " + ZerosAfter(1), true, true, 4, 0, 0},
        {"a value split in two", "ver030 4 1 0 " + ZerosAfter(1), true, true, 4, 1, 0},
        {"a value's last digit turned into a blank", "ver030 4 24\xb4 " + ZerosAfter(1), true, true, 4, 0, 0},
        {"a word beyond the last value", "ver030 51 10 " + ZerosAfter(2) + "52 7 ", true, true, 51, 10, 52},
        {"a week no snapshot can have", "ver030 60 10 " + ZerosAfter(1), true, true, 0, 10, 0},
        {"the last week a snapshot can have", "ver030 " + std::to_string(kLastSnapshotWeek) + " 10 " + ZerosAfter(1),
         true, false, kLastSnapshotWeek, 10, 0},
        {"the week after it", "ver030 " + std::to_string(kLastSnapshotWeek + 1) + " 10 " + ZerosAfter(1), true, true,
         0, 10, 0},
        {"the first week", "ver030 " + std::to_string(kFirstSnapshotWeek) + " 10 " + ZerosAfter(1), true, false,
         kFirstSnapshotWeek, 10, 0},
        {"a week below the first", "ver030 -1 10 " + ZerosAfter(1), true, true, 0, 10, 0},
        {"high bytes separate values", "ver030\xA0" "4\xFF" "10\x80" + ZerosAfter(1), true, false, 4, 10, 0},
        {"larger than a player file can be", "ver030 4 10 " + std::string(4096, ' '), false, true, 9, 9, 9},
    };
    for (const Case& c : cases) {
        Write(UserFile("anna.dat"), c.text);
        PlayerFileData read;
        read.highestWeek = 9;
        read.bestEarnings.fill(9);
        bool damaged = !c.damaged;
        EXPECT_EQ(ReadPlayerFile("Anna", &read, &damaged), c.loads) << c.why;
        EXPECT_EQ(damaged, c.damaged) << c.why;
        EXPECT_EQ(read.highestWeek, c.week) << c.why;
        EXPECT_EQ(read.bestEarnings[0], c.first) << c.why;
        EXPECT_EQ(read.bestEarnings[51], c.last) << c.why;
        EXPECT_EQ(Read(UserFile("anna.dat")), c.text) << "reading never changes the file: " << c.why;
    }
}

// A damaged file gives up each value that still reads whole in its own place, and nothing that
// could stand in another's.
TEST_F(PlayerFile, RecoveringADamagedFile) {
    const std::string values = "3 244 370 418 " + ZerosAfter(3);
    struct Case {
        const char* why;
        std::string text;
        bool weekKnown;
        std::vector<int> known;  // the weeks whose best day was recovered
    };
    std::vector<int> all;
    for (int week = 1; week <= kWeekCount; ++week)
        all.push_back(week);
    auto allBut = [&all](std::vector<int> lost) {
        std::vector<int> weeks;
        for (int week : all)
            if (std::find(lost.begin(), lost.end(), week) == lost.end())
                weeks.push_back(week);
        return weeks;
    };
    // A byte changed in the tag, in week 1's value and in the empty weeks 20 and 40.
    std::string damaged = "ve\x11" "030 3 24' 370 418";
    for (int week = 4; week <= kWeekCount; ++week)
        damaged += week == 20 ? " ?" : week == 40 ? " \x7f" : " 0";
    damaged += " ";
    const Case cases[] = {
        {"only the tag flipped", "ver03O " + values, true, all},
        {"the tag and values damaged in place", damaged, true, allBut({1, 20, 40})},
        {"another version's tag", "ver031 " + values, false, {}},
        {"a word unlike the tag", "hello! " + values, false, {}},
        {"the tag gone", values, false, {}},  // 53 words: the first would be the tag
        {"the tag damaged and the file cut", "ver03O 3 244 370 41", false, {}},
        {"one value no number", "ver030 3 244 3x0 418 " + ZerosAfter(3), true, allBut({2})},
        {"a digit turned into a leading zero", "ver030 3 244 070 418 " + ZerosAfter(3), true, allBut({2})},
        // Whether week 9 was reached is for the weeks saved to tell: the week may be the damaged value.
        {"a best day past the file's week", "ver030 3 244 370 418 0 0 0 0 0 5 " + ZerosAfter(9), true,
         all},
        {"cut inside week 3's value", "ver030 3 244 370 41", true, {1, 2}},
        {"two values run together", "ver030 3 244 370x418 " + ZerosAfter(3), true, {1}},
        // These may as well have lost a word anywhere: every later week would read the next one's value.
        {"two values run together into a number", "ver030 3 244 3707418 " + ZerosAfter(3), false, {}},
        {"a word lost mid-file", "ver030 3 244 418 " + ZerosAfter(3), false, {}},
        {"cut after week 2's value", "ver030 3 244 370 ", false, {}},
        {"a value split in two", "ver030 3 244 37 0 418 " + ZerosAfter(3), false, {}},
        // The game writes one blank between values: beside a longer run a digit may be gone.
        {"a value's last digit turned into a blank", "ver030 3 244 37  418 " + ZerosAfter(3), true, allBut({2, 3})},
        {"a value's first digit turned into a blank", "ver030 3 244 370 \xb4" "18 " + ZerosAfter(3), true, allBut({2, 3})},
        {"a line end is one blank", "ver030\r\n3 244\r\n370 418 " + ZerosAfter(3), true, all},
        {"random bytes", std::string("\x93q\x07Z 8 17 k\x01\xfe 2", 16), false, {}},
        {"NUL bytes", std::string(200, '\0'), false, {}},
        {"the tag alone, cut", "ver030", false, {}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        Write(UserFile("anna.dat"), c.text);
        const RecoveredPlayerFile recovered = RecoverPlayerFile("Anna");
        EXPECT_EQ(recovered.weekKnown, c.weekKnown) << c.why;
        EXPECT_EQ(recovered.data.highestWeek, c.weekKnown ? 3 : 0) << c.why;
        std::vector<int> known;
        for (int week = 1; week <= kWeekCount; ++week)
            if (recovered.known[size_t(week) - 1])
                known.push_back(week);
        EXPECT_EQ(known, c.known) << c.why;
        // Each week kept holds its own value; the others read 0.
        const int expected[] = {244, 370, 418};
        for (int week = 1; week <= 3; ++week)
            EXPECT_EQ(recovered.data.bestEarnings[size_t(week) - 1],
                      recovered.known[size_t(week) - 1] ? expected[week - 1] : 0)
                << c.why << ", week " << week;
        EXPECT_FALSE(recovered.unreadable) << c.why;
    }
}

// The tag is checked and the size limited before anything is split: a huge file costs nothing.
TEST_F(PlayerFile, AHugeFileIsRefusedAtOnce) {
    std::string ones(10 << 20, ' ');  // 10 MB of "1 "
    for (size_t i = 0; i < ones.size(); i += 2)
        ones[i] = '1';
    for (const std::string& text : {"ver030 " + ones, ones}) {
        Write(UserFile("anna.dat"), text);
        PlayerFileData read;
        read.highestWeek = 9;
        EXPECT_FALSE(ReadPlayerFile("Anna", &read));
        EXPECT_EQ(read.highestWeek, 9);
    }
}

// A file far larger than a player file can be is damaged, not withheld, and too large to copy:
// it is moved aside whole and the new file written, with no failed save to tell.
TEST_F(PlayerFile, AFileTooLargeToCopyIsMovedAside) {
    const std::string huge(2 << 20, '1');
    Write(UserFile("anna.dat"), huge);
    const RecoveredPlayerFile recovered = RecoverPlayerFile("Anna");
    EXPECT_FALSE(recovered.unreadable);
    EXPECT_FALSE(recovered.weekKnown);
    ClearSaveFailures();
    PlayerFileData data;
    data.highestWeek = 2;
    ASSERT_TRUE(WritePlayerFile("Anna", data));
    EXPECT_FALSE(HasUnshownSaveFailures());
    EXPECT_EQ(Read(UserFile("anna.dat.bad")), huge);
    EXPECT_EQ(Read(UserFile("anna.dat")), "ver030 2 " + ZerosAfter(0));
}

TEST_F(PlayerFile, AnEmptyStemReadsAndWritesNothing) {
    PlayerFileData data;
    EXPECT_FALSE(WritePlayerFile("", data));
    EXPECT_FALSE(ReadPlayerFile("", &data));
    EXPECT_FALSE(Exists(UserFile(".dat")));
}

TEST_F(PlayerFile, AFailedWriteKeepsTheOldFile) {
    Write(UserFile("anna.dat"), "ver030 3 " + ZerosAfter(0));
    std::filesystem::create_directories(UserFile("anna.dat.tmp"));
    PlayerFileData data;
    data.highestWeek = 7;
    EXPECT_FALSE(WritePlayerFile("Anna", data));
    EXPECT_EQ(Read(UserFile("anna.dat")), "ver030 3 " + ZerosAfter(0));
}

// Replacing a file that was not a whole player file keeps a copy beside it first; a file that
// cannot even be read is not replaced at all.
TEST_F(PlayerFile, ADamagedFileIsKeptBeforeItIsReplaced) {
    struct Case {
        const char* why;
        std::string text;
    };
    const Case cases[] = {
        {"another tag", "ver031 4 10 " + ZerosAfter(1)},
        {"short", "ver030 4 10"},
        {"a value no number", "ver030 4 x " + ZerosAfter(1)},
        {"bytes after a value's digits", "ver030 4 2x4 " + ZerosAfter(1)},
        {"a leading zero", "ver030 4 044 " + ZerosAfter(1)},
        {"a best day in a week not yet played", "ver030 4 0 " + ZerosAfter(2) + "8 "},
        {"a value split by a high byte", "ver030 4 3\xb7" "0 " + ZerosAfter(1)},
        {"larger than a player file", "ver030 4 10 " + ZerosAfter(1) + std::string(5000, ' ')},
    };
    PlayerFileData data;
    data.highestWeek = 2;
    for (const Case& c : cases) {
        std::filesystem::remove(UserFile("anna.dat.bad"));
        Write(UserFile("anna.dat"), c.text);
        ASSERT_TRUE(WritePlayerFile("Anna", data)) << c.why;
        EXPECT_EQ(Read(UserFile("anna.dat.bad")), c.text) << c.why;
        EXPECT_EQ(Read(UserFile("anna.dat")), "ver030 2 " + ZerosAfter(0)) << c.why;
        // The next save finds a whole file: the copy stays the damaged one.
        data.highestWeek = 3;
        ASSERT_TRUE(WritePlayerFile("Anna", data)) << c.why;
        EXPECT_EQ(Read(UserFile("anna.dat.bad")), c.text) << c.why;
        data.highestWeek = 2;
    }

    std::filesystem::remove(UserFile("anna.dat.bad"));
    Write(UserFile("anna.dat"), "ver030 5 " + ZerosAfter(0));
    ASSERT_TRUE(WritePlayerFile("Anna", data));
    EXPECT_FALSE(Exists(UserFile("anna.dat.bad"))) << "a whole file is simply replaced";

    std::filesystem::remove(UserFile("anna.dat"));
    std::filesystem::create_directories(UserFile("anna.dat"));
    ClearSaveFailures();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WritePlayerFile("Anna", data)) << "what cannot be read cannot be kept";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Saving user:Anna.dat failed: Is a directory\n");
    EXPECT_TRUE(HasUnshownSaveFailures()) << "the player hears of it";
    ClearSaveFailures();
    EXPECT_TRUE(std::filesystem::is_directory(UserFile("anna.dat")));
}

}  // namespace
