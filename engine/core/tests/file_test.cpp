// Engine files: open modes, folders made on the way, reading, line ends and seeking.
#include "engine/core/file.h"
#include "engine/core/tests/file_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using Files = FileFixture;

// Checks the engine's file calls, both through the FileOpen family and on TFile directly, against
// bytes that the fixture writes and reads by other means. A handle from FileOpen stays with the
// test until FileClose, and opening for writing closes again before the content is compared.
// Binary mode must keep each byte, while text mode drops carriage returns, so sizes and line ends
// differ between the two.
TEST_F(Files, OpenModesAndFailures) {
    WriteFile("user/data.bin", "abc");
    TFile* file = FileOpen("", kFileRead);
    EXPECT_EQ(file, nullptr);
    file = FileOpen(nullptr, kFileRead);
    EXPECT_EQ(file, nullptr);
    file = FileOpen("user:missing.bin", kFileRead);
    EXPECT_EQ(file, nullptr);
    std::filesystem::create_directories(mRoot + "/user/folder");
    file = FileOpen("user:folder", kFileRead);  // a folder is not a file
    EXPECT_EQ(file, nullptr);
    file = FileOpen("user:data.bin", 9);  // unknown modes read text
    ASSERT_NE(file, nullptr);
    // One byte more than is read, all zero, so the three bytes end as a string.
    char bytes[4] = {};
    EXPECT_EQ(FileRead(file, bytes, 3), 3);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(FileWrite(file, "z", 1), 0);  // opened for reading
    FileClose(file);
    FileClose(nullptr);

    file = FileOpen("user:data.bin", kFileAppend);
    ASSERT_NE(file, nullptr);
    // Appending turns "abc" into "abcde". The text write below starts from an empty file, so "new"
    // is not followed by the old "de".
    EXPECT_EQ(FileWrite(file, "de", 2), 2);
    FileClose(file);
    EXPECT_EQ(ReadFile("user/data.bin"), "abcde");
    file = FileOpen("user:data.bin", kFileWriteText);
    EXPECT_EQ(FileWrite(file, "new", 3), 3);
    FileClose(file);
    EXPECT_EQ(ReadFile("user/data.bin"), "new");
}

TEST_F(Files, WritingMakesTheFoldersOnTheWay) {
    // A failed read must leave no folders behind, so this is checked before the write that does
    // create them.
    TFile* file = FileOpen("user:new/deeper/file.txt", kFileRead);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(Exists("user/new"));
    file = FileOpen("user:new/deeper/file.txt", kFileWrite);
    ASSERT_NE(file, nullptr);
    FileWrite(file, "hi", 2);
    FileClose(file);
    EXPECT_EQ(ReadFile("user/new/deeper/file.txt"), "hi");
    file = FileOpen("common:a/b.txt", kFileWriteText);
    ASSERT_NE(file, nullptr);
    // Nothing was written; opening for writing is enough to make both the folder and the file.
    FileClose(file);
    EXPECT_TRUE(Exists("common/a/b.txt"));
}

TEST_F(Files, ClosedAndNullHandlesGiveNeutralResults) {
    // Never opened. Reads give 0 and Eof() is true, so a loop that reads until the end stops at
    // once; Tell() gives -1, which is no valid position.
    TFile closed;
    char byte = 0;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.Read(&byte, 1), 0);
    EXPECT_EQ(closed.Tell(), -1);
    EXPECT_EQ(closed.GetSize(), 0);
    EXPECT_TRUE(closed.Eof());
    EXPECT_EQ(FileGetc(nullptr), -1);
    EXPECT_EQ(FileTell(nullptr), -1);
    EXPECT_TRUE(FileEof(nullptr));
    EXPECT_TRUE(FileError(nullptr));
    EXPECT_EQ(FileReadLine(nullptr, &byte, 1), nullptr);
}

TEST_F(Files, GetcAndEofOnAOneByteFile) {
    WriteFile("user/one", "Z");
    TFile* file = FileOpen("user:one", kFileRead);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(FileError(file));
    EXPECT_FALSE(FileEof(file));
    EXPECT_EQ(FileGetc(file), 'Z');
    EXPECT_FALSE(FileEof(file));  // only a read that hits the end sets it
    EXPECT_EQ(FileGetc(file), -1);
    EXPECT_TRUE(FileEof(file));
    EXPECT_EQ(FileGetc(file), -1);
    FileClose(file);
}

TEST_F(Files, UngetStepsBackOneByte) {
    WriteFile("user/ab", "ab");
    TFile* file = FileOpen("user:ab", kFileRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileGetc(file), 'a');
    // Takes no character, unlike the C library's ungetc: it moves back over the byte just read, so
    // 'a' comes a second time.
    FileUngetc(file);
    EXPECT_EQ(FileGetc(file), 'a');
    EXPECT_EQ(FileGetc(file), 'b');
    FileClose(file);
}

TEST_F(Files, ReadLineKeepsLineEndsInBinaryMode) {
    // In binary mode either character ends a line, so the pair splits in two: "ab\r", then "\n",
    // then "cd".
    WriteFile("user/lines", "ab\r\ncd");
    TFile* file = FileOpen("user:lines", kFileRead);
    ASSERT_NE(file, nullptr);
    char buffer[16];
    char* end = FileReadLine(file, buffer, sizeof buffer);
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(buffer, "ab\r");
    // The result points at the terminating zero, so end - buffer is the line's length, 3 here.
    EXPECT_EQ(end, buffer + 3);
    ASSERT_NE(FileReadLine(file, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "\n");
    // Null does not mean that nothing was read: the last line has no line end, and its text is
    // still in the buffer. A caller that stops on null must look there first.
    EXPECT_EQ(FileReadLine(file, buffer, sizeof buffer), nullptr);  // hit the end
    EXPECT_STREQ(buffer, "cd");
    FileClose(file);
}

TEST_F(Files, TextModeDropsCarriageReturns) {
    WriteFile("user/dos.txt", "ab\r\ncd\r\n\r\ne");
    TFile* file = FileOpen("user:dos.txt", kFileReadText);
    ASSERT_NE(file, nullptr);
    char buffer[32] = {};
    // The file holds 11 bytes, three of them carriage returns, which leaves 8. The count returned
    // is that of the bytes delivered, not of those on disk.
    EXPECT_EQ(FileRead(file, buffer, 31), 8);
    EXPECT_STREQ(buffer, "ab\ncd\n\ne");
    FileClose(file);

    file = FileOpen("user:dos.txt", kFileReadText);
    char line[16];
    ASSERT_NE(FileReadLine(file, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "ab\n");
    std::string bytes;
    // An int, so that the end mark -1 stays distinct from a byte of value 255.
    int c;
    while ((c = FileGetc(file)) != -1)
        bytes += static_cast<char>(c);
    EXPECT_EQ(bytes, "cd\n\ne");
    FileClose(file);
}

TEST_F(Files, SeekOriginsAndSize) {
    WriteFile("user/digits", "0123456789");
    TFile* file = FileOpen("user:digits", kFileRead);
    ASSERT_NE(file, nullptr);
    struct Case {
        int offset, origin, position;
    };
    // The rows share one handle and depend on their order: 4 from the start, 4 + 2 = 6, 10 - 3 = 7
    // from the end, back to 0, and then a refused step that leaves the position at 0.
    const Case cases[] = {
        {4, kSeekStart, 4}, {2, kSeekCurrent, 6},  {-3, kSeekEnd, 7},
        {0, kSeekStart, 0}, {-1, kSeekCurrent, 0},  // the C library refuses to go before the start
    };
    for (const Case& c : cases) {
        FileSeek(file, c.offset, c.origin);
        EXPECT_EQ(FileTell(file), c.position) << c.offset << " from " << c.origin;
    }
    // A second handle on the same file, with a position of its own.
    TFile direct;
    ASSERT_TRUE(direct.Open("user:digits", kFileRead));
    direct.Seek(5, kSeekStart);
    EXPECT_EQ(direct.GetSize(), 10);
    EXPECT_EQ(direct.Tell(), 5);  // measuring the size keeps the position
    FileClose(file);
}

TEST_F(Files, ReadWholeFileUpToALimit) {
    // 20000 letters, two line-end bytes and "end" make 20005 bytes, or 20004 once text mode has
    // dropped the carriage return.
    WriteFile("user/big.txt", std::string(20000, 'x') + "\r\nend");
    struct Case {
        const char* name;
        size_t limit;
        int mode;
        bool read;
        size_t size;
    };
    const Case cases[] = {
        {"user:big.txt", SIZE_MAX, kFileRead, true, 20005},      // more than one read's worth
        {"user:big.txt", 20005, kFileRead, true, 20005},         // the limit itself is allowed
        {"user:big.txt", 20004, kFileRead, false, 0},            // one byte over
        {"user:big.txt", SIZE_MAX, kFileReadText, true, 20004},  // text mode drops the carriage return
        {"user:missing.txt", SIZE_MAX, kFileRead, false, 0},
    };
    for (const Case& c : cases) {
        // Starts with three bytes so that leftovers would show: a successful read replaces them,
        // giving 20005 and not 20008, and a failed one leaves the vector empty.
        std::vector<uint8_t> bytes = {1, 2, 3};
        EXPECT_EQ(ReadWholeFile(c.name, &bytes, c.limit, c.mode), c.read) << c.name << " " << c.limit;
        EXPECT_EQ(bytes.size(), c.size) << c.name << " " << c.limit;
    }
}

// A name that does not open is described for the log line that names it: a folder in a file's
// place is told apart from a missing file, and a file the player may not read gives the reason.
TEST_F(Files, ReadFailuresAreDescribed) {
    WriteFile("user/data.bin", "abc");
    WriteFile("assets/events/week.dat", "1 x");
    WriteFile("assets/locked.txt", "secret");
    std::filesystem::create_directories(mRoot + "/user/folder");
    std::filesystem::create_directories(mRoot + "/assets/events/events04.dat");
    // Scanned after the files and the folder named like a file exist, and before the locked file
    // loses its permissions.
    ScanAssetFolder((mRoot + "/assets").c_str(), "");
    std::filesystem::permissions(mRoot + "/assets/locked.txt", std::filesystem::perms::none);
    struct Case {
        const char* name;
        const char* expected;
    };
    // An empty text means the name can be read. The last two rows reach the same folder, once by
    // its asset name and once by its path from the working folder, which is mRoot.
    const Case cases[] = {
        {"user:data.bin", ""},
        {"events/week.dat", ""},
        {"user:missing.bin", "is missing"},
        {"events/missing.dat", "is missing"},
        {"user:folder", "is a folder"},
        {"events/events04.dat", "is a folder"},
        {"assets/events/events04.dat", "is a folder"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(DescribeReadFailure(c.name).CStr(), c.expected) << c.name;
    // Root reads whatever the permission bits say: that look runs as an ordinary user.
    const bool lowered = geteuid() == 0 && seteuid(65534) == 0;
    // The text is copied, since the object that CStr() points into is gone after this statement.
    // The comparison waits until the user has been switched back.
    const std::string locked = DescribeReadFailure("locked.txt").CStr();
    if (lowered) {
        EXPECT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(locked, "cannot be read (Permission denied)");
}
