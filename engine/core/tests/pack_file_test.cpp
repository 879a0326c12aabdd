// Pack files: entries by name, damaged packs and entries refused, reads and memory blocks.
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/core/memory_file.h"
#include "engine/core/pack_file.h"
#include "engine/core/tests/file_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One pack entry for MakePack. While an override is negative the real offset or size is written;
// from zero up it replaces the number in the directory alone, and the data stays where it is. The
// 64-bit type leaves room for -1 beside every 32-bit value, so 0xfffffff0 can be forged too.
struct Entry {
    std::string name;
    std::string data;
    int64_t offsetOverride = -1;  // to forge a bad directory
    int64_t sizeOverride = -1;
};

// Writes the lowest byte first whatever the byte order of the machine: 0x20 becomes the bytes 20
// 00 00 00.
void PutUint32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Builds pack bytes: "QMPK", count, directory, then the data of each entry in order.
std::string MakePack(const std::vector<Entry>& entries) {
    // Offsets count from the start of the file, so the size of the whole directory must be known
    // before the first one is written. Four letters and the count take 8 bytes; an entry takes a
    // length byte, its name and two numbers of 4 bytes. "a.txt" thus needs 1 + 5 + 8 = 14.
    size_t directorySize = 8;
    for (const Entry& e : entries)
        directorySize += 1 + e.name.size() + 8;
    std::string pack = "QMPK";
    PutUint32(&pack, static_cast<uint32_t>(entries.size()));
    size_t offset = directorySize;
    for (const Entry& e : entries) {
        // The length has one byte, so a name given here must not be longer than 255 characters.
        pack.push_back(static_cast<char>(e.name.size()));
        pack += e.name;
        PutUint32(&pack,
                  static_cast<uint32_t>(e.offsetOverride >= 0 ? e.offsetOverride : static_cast<int64_t>(offset)));
        PutUint32(&pack,
                  static_cast<uint32_t>(e.sizeOverride >= 0 ? e.sizeOverride : static_cast<int64_t>(e.data.size())));
        // Moves on by the real size even if a forged one was written, so the entries after a bad
        // one still point at their own data.
        offset += e.data.size();
    }
    for (const Entry& e : entries)
        pack += e.data;
    return pack;
}

// Returns "<null>" for a name that does not open, which keeps a refused name apart from an empty
// file. The bytes are gathered in pieces of up to 64 until a read gives zero or less.
std::string ReadWhole(const char* name, int mode = kFileRead) {
    TFile* file = FileOpen(name, mode);
    if (!file)
        return "<null>";
    std::string bytes;
    char buffer[64];
    int got;
    while ((got = FileRead(file, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    FileClose(file);
    return bytes;
}

class Packs : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        // mRoot is used after the base set-up has run. Tests here look for the refusals in
        // user/logfile.txt.
        SetLogFolder((mRoot + "/user").c_str());
    }
    void TearDown() override {
        SetLogFolder(nullptr);
        FileFixture::TearDown();
    }
};

}  // namespace

TEST_F(Packs, EntriesOpenByCaseInsensitiveNameAndLooseFilesWin) {
    // No test line mounts this pack: BuildAssetNameMap has to find it among the assets, so both
    // files must be written before the scan. "fonts/a.mvec" is in the pack and on disk, to show
    // which of the two is served.
    WriteFile("assets/data.qmp",
              MakePack({{"Sounds/Click.ogg", "CLICK"}, {"fonts/a.mvec", "packed font"}, {"text/dos.txt", "a\r\nb"}}));
    WriteFile("assets/fonts/a.mvec", "loose font");
    BuildAssetNameMap();
    EXPECT_EQ(ReadWhole("sounds/click.ogg"), "CLICK");
    EXPECT_EQ(ReadWhole("SOUNDS/CLICK.OGG"), "CLICK");
    EXPECT_EQ(ReadWhole("assets/Sounds/Click.ogg"), "CLICK");
    EXPECT_EQ(ReadWhole("fonts/a.mvec"), "loose font");
    // The same entry read in both modes: text mode turns the carriage return and line feed into
    // one line feed, binary mode gives the bytes as stored.
    EXPECT_EQ(ReadWhole("text/dos.txt", kFileReadText), "a\nb");
    EXPECT_EQ(ReadWhole("text/dos.txt", kFileRead), "a\r\nb");
    EXPECT_TRUE(FileExists("sounds/click.ogg"));
    EXPECT_FALSE(FileDelete("sounds/click.ogg"));  // pack entries stay
    EXPECT_EQ(ReadWhole("sounds/click.ogg"), "CLICK");
}

TEST_F(Packs, BadPacksAndEntriesAreRefused) {
    struct Case {
        const char* file;
        std::string bytes;
        bool mounts;
    };
    // Each name takes 14 directory bytes, so the full pack has 8 + 28 bytes before its data and 44
    // in all.
    std::string cut = MakePack({{"a.txt", "aaaa"}, {"b.txt", "bbbb"}});
    cut.resize(20);  // directory cut off inside the second entry
    // A count that is -1 when taken as a signed number, with no directory behind it.
    std::string negative = "QMPK";
    PutUint32(&negative, 0xffffffffu);
    // A pack without entries is valid and mounts. The wrong magic differs in its fourth letter
    // alone and keeps a good count, so nothing but the letters can be the reason for the refusal.
    const Case cases[] = {
        {"empty.qmp", MakePack({}), true}, {"wrongmagic.qmp", "QMPX" + MakePack({}).substr(4), false},
        {"short.qmp", "QM", false},        {"cut.qmp", cut, false},
        {"negative.qmp", negative, false},
    };
    for (const Case& c : cases) {
        WriteFile(c.file, c.bytes);
        EXPECT_EQ(MountPackFile(TString("::") + c.file), c.mounts) << c.file;
    }
    EXPECT_EQ(ReadWhole("a.txt"), "<null>");  // nothing of the cut pack was entered
}

TEST_F(Packs, EntriesPastTheEndOfTheFileAreRefusedAtMount) {
    // The directory ends at byte 75 and the file at 82. "long.txt" starts at 79 and would end at
    // 1079. "far.txt" would end at 0x100000010, which is 16 in 32 bits and would look as if it lay
    // inside. "edge.txt" is the byte at 81, so an end equal to the file size must be accepted.
    WriteFile("p.qmp", MakePack({{"good.txt", "good"},
                                 {"long.txt", "xy", -1, 1000},       // size runs past the end
                                 {"far.txt", "", 0xfffffff0, 0x20},  // offset + size wraps 32 bits
                                 {"edge.txt", "e"}}));               // ends exactly at the end
    // Bad entries are left out one by one; the pack still mounts and its good entries open.
    ASSERT_TRUE(MountPackFile("::p.qmp"));
    EXPECT_EQ(ReadWhole("good.txt"), "good");
    EXPECT_EQ(ReadWhole("edge.txt"), "e");
    EXPECT_EQ(ReadWhole("long.txt"), "<null>");
    EXPECT_EQ(ReadWhole("far.txt"), "<null>");
    EXPECT_NE(ReadFile("user/logfile.txt").find("entry long.txt lies past the end"), std::string::npos);
}

TEST_F(Packs, EntriesNamingPlayerFilesOrLiteralPathsAreRefused) {
    WriteFile("user/prefs.dat", "own");
    // A pack may not supply names with a folder prefix or literal paths, or it could stand in for
    // the player's own files. "COMMON:" in capitals checks that the prefix is recognised in either
    // case, and "fine.txt" that the rest of the pack is still used.
    WriteFile("shadow.qmp", MakePack({{"user:prefs.dat", "pack"},
                                      {"COMMON:scores.dat", "pack"},
                                      {"desktop:x.txt", "pack"},
                                      {"::shadow.qmp", "pack"},
                                      {"fine.txt", "fine"}}));
    ASSERT_TRUE(MountPackFile("::shadow.qmp"));
    EXPECT_EQ(ReadWhole("fine.txt"), "fine");
    EXPECT_EQ(ReadWhole("user:prefs.dat"), "own");
    // No such file is on disk, so anything but "<null>" would have come from the pack.
    EXPECT_EQ(ReadWhole("common:scores.dat"), "<null>");
    EXPECT_EQ(ReadWhole("desktop:x.txt"), "<null>");
    // The literal name still reads the pack file itself, which begins with its magic, and not the
    // four letters of the entry.
    EXPECT_EQ(ReadWhole("::shadow.qmp").substr(0, 4), "QMPK");
    EXPECT_NE(ReadFile("user/logfile.txt").find("entry user:prefs.dat of ::shadow.qmp names no asset"),
              std::string::npos);
}

TEST_F(Packs, RemountFromAShorterFileCannotReachPastIt) {
    // Both packs have 24 bytes before their data. The old entry covers bytes 24 to 124, while the
    // new file is 25 bytes long, so following the old entry after the remount would read far
    // outside it.
    WriteFile("re.qmp", MakePack({{"old.txt", std::string(100, 'o')}}));
    ASSERT_TRUE(MountPackFile("::re.qmp"));
    TFile* stillOpen = FileOpen("old.txt", kFileRead);
    ASSERT_NE(stillOpen, nullptr);
    // Replaced the way installers do: a new file renamed over the old one.
    WriteFile("re.qmp.new", MakePack({{"new.txt", "n"}}));
    // Writing into the old file would change the bytes under the handle still open on it; a rename
    // puts another file under the name instead.
    std::filesystem::rename(mRoot + "/re.qmp.new", mRoot + "/re.qmp");
    ASSERT_TRUE(MountPackFile("::re.qmp"));  // same pack index, new mapping
    EXPECT_EQ(ReadWhole("new.txt"), "n");
    EXPECT_EQ(ReadWhole("old.txt"), "<null>");  // its old entry lies past the new file
    // A handle opened before the remount keeps reading its own mapping.
    char bytes[100];
    EXPECT_EQ(FileRead(stillOpen, bytes, 100), 100);
    EXPECT_EQ(bytes[99], 'o');
    FileClose(stillOpen);
}

TEST_F(Packs, EntryReadsSetEndOfFileLikeTheCLibrary) {
    WriteFile("e.qmp", MakePack({{"four", "abcd"}}));
    ASSERT_TRUE(MountPackFile("::e.qmp"));
    char bytes[10];
    TFile* exact = FileOpen("four", kFileRead);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(FileRead(exact, bytes, 4), 4);
    // Reading up to the last byte does not set end of file. The flag comes with the read that
    // finds too little, here the one for a fifth byte.
    EXPECT_FALSE(FileEof(exact));
    EXPECT_EQ(FileRead(exact, bytes, 1), 0);
    EXPECT_TRUE(FileEof(exact));
    FileSeek(exact, 1, kSeekStart);  // seeking inside clears it
    EXPECT_FALSE(FileEof(exact));
    EXPECT_EQ(FileGetc(exact), 'b');
    // FileUngetc takes no character: it steps the position back by one, from 2 to 1, so the same
    // 'b' is read again.
    FileUngetc(exact);
    EXPECT_EQ(FileGetc(exact), 'b');
    FileSeek(exact, -1, kSeekStart);  // before the start lands on the end
    EXPECT_EQ(FileTell(exact), 4);
    FileClose(exact);

    TFile* over = FileOpen("four", kFileRead);
    // Asking for 10 bytes of a 4-byte entry gives the 4 there are and sets end of file in the same
    // call.
    EXPECT_EQ(FileRead(over, bytes, 10), 4);
    EXPECT_TRUE(FileEof(over));
    EXPECT_EQ(FileWrite(over, "x", 1), 0);
    FileClose(over);
}

TEST_F(Packs, PackInASubFolderMountsFromWhereItLies) {
    // The entry opens as "deep.txt", without "sub/": the folder a pack lies in adds nothing to the
    // names inside.
    WriteFile("assets/sub/more.qmp", MakePack({{"deep.txt", "deep"}}));
    BuildAssetNameMap();
    EXPECT_EQ(ReadWhole("deep.txt"), "deep");
}

TEST_F(Packs, MemoryBlocksAreReadOnlyAndRemovable) {
    static const char kBlock[] = "a\r\nb";
    // The length of 4 leaves out the zero that ends the literal. The name is registered in mixed
    // case and found in any.
    RegisterMemoryFile("Logo.PNG", kBlock, 4);
    EXPECT_EQ(ReadWhole("logo.png"), "a\r\nb");
    EXPECT_EQ(ReadWhole("LOGO.png", kFileReadText), "a\nb");
    EXPECT_EQ(FileOpen("logo.png", kFileWrite), nullptr);

    TFile* file = FileOpen("logo.png", kFileRead);
    ASSERT_NE(file, nullptr);
    FileSeek(file, -1, kSeekStart);  // before the start lands on the end
    EXPECT_EQ(FileTell(file), 4);
    // A block reports end of file from its position alone, with no read before. A pack entry at
    // the same position does not, as the test of entry reads shows.
    EXPECT_TRUE(FileEof(file));
    // Two before the end of 4 is position 2, the line feed. After the step back, the read of 10
    // gets that byte and the 'b'.
    FileSeek(file, -2, kSeekEnd);
    EXPECT_EQ(FileGetc(file), '\n');
    FileUngetc(file);
    EXPECT_EQ(FileTell(file), 2);
    char bytes[10];
    EXPECT_EQ(FileRead(file, bytes, 10), 2);
    EXPECT_TRUE(FileEof(file));  // at the end, however it got there
    FileClose(file);

    // A null block of length 0 takes the name out of the map again.
    RegisterMemoryFile("LOGO.png", nullptr, 0);
    EXPECT_EQ(ReadWhole("logo.png"), "<null>");
    RegisterMemoryFile("gone.png", kBlock, 4);
    EXPECT_TRUE(FileDelete("gone.png"));  // drops the name only
    EXPECT_FALSE(FileExists("gone.png"));
}
