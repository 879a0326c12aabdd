// Preferences: the record layout, shared installations, faulty records and files not saved over.
#include "engine/core/prefs.h"

#include "engine/core/cipher.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/memory_file.h"
#include "engine/core/path_map.h"
#include "engine/core/tests/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Used by RecordWriter and by the setting in SetUp. The two must agree, or TPrefs could not read
// the records built by hand.
const char kKey[] = "Qm7sPx2LwR9a";

using Bytes = std::vector<uint8_t>;

// File records built by hand, the way the format describes them.
class RecordWriter {
public:
    RecordWriter() : mCipher(kKey) {}
    // Frames a record: four tag letters without a zero, the payload length in four bytes with the
    // lowest first, then the payload as given. Nothing is checked, so tests can write faulty
    // records with it. Returning the writer lets records be chained in file order.
    RecordWriter& Raw(const char* tag, const Bytes& payload) {
        mBytes.insert(mBytes.end(), tag, tag + 4);
        const uint32_t n = uint32_t(payload.size());
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(uint8_t(n >> (8 * i)));
        mBytes.insert(mBytes.end(), payload.begin(), payload.end());
        return *this;
    }
    RecordWriter& Sealed(const char* tag, const Bytes& plain) {
        // Encrypt is called twice: with no output buffer it returns the size needed, then it fills
        // a buffer of that size. The length in the frame is that of the enciphered bytes, not of
        // the plain ones.
        Bytes sealed(size_t(mCipher.Encrypt(plain.data(), int(plain.size()), nullptr, 0, false)));
        mCipher.Encrypt(plain.data(), int(plain.size()), sealed.data(), int(sealed.size()), false);
        return Raw(tag, sealed);
    }
    RecordWriter& Ikey(const std::string& key) {
        // The zero that ends the text is part of the enciphered payload, hence the + 1.
        return Sealed("IKEY", Bytes(key.c_str(), key.c_str() + key.size() + 1));
    }
    // The index takes two bytes, lowest first, so 1025 is 01 04. Index 0 holds the values shared
    // by all users, which TPrefs calls user -1; its user 0 is index 1 here, and so on.
    RecordWriter& User(int index) { return Raw("USER", {uint8_t(index), uint8_t(index >> 8)}); }
    // The plain payload is the key length in two bytes, the key and the value, each text with its
    // zero. For "volume" and "80" the length is 7 and the payload 2 + 7 + 3 = 12 bytes before it
    // is enciphered.
    RecordWriter& Kvpr(const std::string& key, const std::string& value) {
        const size_t c = key.size() + 1;
        Bytes plain = {uint8_t(c), uint8_t(c >> 8)};
        plain.insert(plain.end(), key.c_str(), key.c_str() + c);
        plain.insert(plain.end(), value.c_str(), value.c_str() + value.size() + 1);
        return Sealed("KVPR", plain);
    }
    const Bytes& bytes() const { return mBytes; }

private:
    TCipher mCipher;
    Bytes mBytes;
};

class Prefs : public testing::Test {
protected:
    void SetUp() override {
        mFolder = MakeTestFolder();
        // The name map and the settings belong to the process. What an earlier test left there
        // would lead to its folder, which is another one.
        ClearAssetNameMap();
        SetPathRoots(TString(mFolder.c_str()), TString((mFolder + "/common").c_str()),
                     TString((mFolder + "/desk").c_str()));
        SetGlobalSetting(kSettingEncryptionKey, kKey);
        // Mixed case on purpose: the files below carry the key in lower case, so each test that
        // finds its section also checks the folding.
        SetGlobalSetting(kSettingInstallKey, "/opt/Games/Shop");
        SetLogFolder((mFolder + "/logs").c_str());
    }
    void TearDown() override {
        SetLogFolder(nullptr);
        RegisterMemoryFile("install.txt", nullptr, 0);
        ClearAssetNameMap();
        ClearGlobalSettings();
    }
    std::string PrefsPath() const { return mFolder + "/prefs.dat"; }
    void WriteFile(const Bytes& bytes) const {
        std::ofstream(PrefsPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteFile(const std::string& text) const { std::ofstream(PrefsPath(), std::ios::binary) << text; }
    // A file that does not exist reads as no bytes, the same as an empty one.
    Bytes ReadFile() const {
        std::ifstream in(PrefsPath(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string LogText() const {
        std::ifstream in(mFolder + "/logs/logfile.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void SetInstallText(const char* text) {
        // The bytes handed over are kept in a member, so they stay valid until TearDown takes the
        // name out again.
        mInstallText = text;
        RegisterMemoryFile("install.txt", mInstallText.data(), int(mInstallText.size()));
    }

    std::string mFolder;
    std::string mInstallText;
};

}  // namespace

TEST_F(Prefs, SavedFileHasTheRecordLayout) {
    {
        // The constructor argument allows saving. The last argument of SetString and SetInt asks
        // for a save at once; with false the values wait for Save.
        TPrefs prefs(true);
        prefs.SetString("volume", "80", -1, false);
        prefs.SetString("name", "Ann", 0, false);
        prefs.SetInt("level", 3, 0, false);
        prefs.SetString("name", "Bob", 1, false);
        ASSERT_TRUE(prefs.Save());
    }
    // The install key is lower-cased; values go in key order within each section.
    RecordWriter expected;
    // The first key names the installation that wrote the file last, the second opens its section.
    // "level" comes before "name" although it was set later.
    expected.Ikey("/opt/games/shop")
        .Ikey("/opt/games/shop")
        .User(0)
        .Kvpr("volume", "80")
        .User(1)
        .Kvpr("level", "3")
        .Kvpr("name", "Ann")
        .User(2)
        .Kvpr("name", "Bob");
    EXPECT_EQ(ReadFile(), expected.bytes());
    // The file is written under a temporary name first, and nothing of that may be left after a
    // good save.
    EXPECT_FALSE(std::filesystem::exists(PrefsPath() + ".tmp"));

    TPrefs again(true);
    // The shared values are not counted as a user.
    EXPECT_EQ(again.GetUserCount(), 2);
    EXPECT_STREQ(again.GetString("volume", "x", -1).CStr(), "80");
    EXPECT_STREQ(again.GetString("name", "x", 1).CStr(), "Bob");
    EXPECT_EQ(again.GetInt("level", 0, 0), 3);
}

TEST_F(Prefs, TwoInstallationsShareOneFile) {
    RecordWriter file;
    // The header names the other installation as the last writer, but the section is chosen by the
    // install key in the settings, so "10" and not "99" is read.
    file.Ikey("other")
        .Ikey("/opt/games/shop")
        .User(0)
        .Kvpr("volume", "10")
        .User(1)
        .Kvpr("name", "Mine")
        .Ikey("other")
        .User(0)
        .Kvpr("volume", "99")
        .User(1)
        .Kvpr("name", "Theirs")
        .User(2)
        .Kvpr("name", "Two");
    WriteFile(file.bytes());

    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetUserCount(), 1);
        EXPECT_STREQ(prefs.GetString("volume", "", -1).CStr(), "10");
        EXPECT_STREQ(prefs.GetString("name", "", 0).CStr(), "Mine");
        // Saving one installation rewrites the file they share, so the other's section has to be
        // carried over whole. The reads that follow check both sides.
        prefs.SetString("volume", "20", -1, true);
    }
    SetGlobalSetting(kSettingInstallKey, "OTHER");
    TPrefs theirs(true);
    EXPECT_EQ(theirs.GetUserCount(), 2);
    EXPECT_STREQ(theirs.GetString("volume", "", -1).CStr(), "99");
    EXPECT_STREQ(theirs.GetString("name", "", 1).CStr(), "Two");
    SetGlobalSetting(kSettingInstallKey, "/opt/games/shop");
    TPrefs mine(true);
    EXPECT_STREQ(mine.GetString("volume", "", -1).CStr(), "20");
}

TEST_F(Prefs, InstallTextChoosesTheSection) {
    RecordWriter file;
    file.Ikey("LastWriter").Ikey("lastwriter").User(0).Kvpr("k", "last").Ikey("fromtext").User(0).Kvpr("k", "text");
    WriteFile(file.bytes());

    // With an install text present the setting is not used. The header key is written in mixed
    // case and its section in lower case, so this lookup ignores case too.
    SetInstallText("");  // empty: the installation that last wrote the file
    EXPECT_STREQ(TPrefs(false).GetString("k", "", -1).CStr(), "last");
    SetInstallText("FromText");
    TPrefs prefs(false);
    EXPECT_STREQ(prefs.GetString("k", "", -1).CStr(), "text");
    // The key from the text is kept in lower case, the form in which sections are written.
    EXPECT_STREQ(prefs.GetInstallKey().CStr(), "fromtext");
}

// Each file holds a good value, then a faulty record, then a value after it.
TEST_F(Prefs, FaultyRecordsEndOrSkip) {
    struct Case {
        const char* what;
        // Adds the faulty records between the two good values, so one loop can test damage of very
        // different kinds.
        std::function<void(RecordWriter&)> fault;
        bool laterValueRead;
    };
    // All but the last case end the reading, since after a bad record the next frame cannot be
    // relied on. A key length of 2 covers 'q' and its zero, so the 'v' behind it is a value
    // without an end; a key length of 9 claims more than the two bytes that follow. The last case
    // has sound frames and loses just the stray value, so reading goes on.
    const Case cases[] = {
        {"user payload of 3 bytes",
         [](RecordWriter& w) {
             w.Raw("USER", {1, 0, 0});
         },
         false},
        {"user index 1025", [](RecordWriter& w) { w.User(1025); }, false},
        {"value without its zero byte",
         [](RecordWriter& w) {
             w.Sealed("KVPR", {2, 0, 'q', 0, 'v'});
         },
         false},
        {"payload shorter than its key",
         [](RecordWriter& w) {
             w.Sealed("KVPR", {9, 0, 'q', 0});
         },
         false},
        {"zero-length record", [](RecordWriter& w) { w.Raw("KVPR", {}); }, false},
        {"unknown tag", [](RecordWriter& w) { w.Raw("ZZZZ", {1}); }, false},
        {"undecipherable record",
         [](RecordWriter& w) {
             w.Raw("KVPR", {1, 2, 3, 4, 5, 6, 7, 8});
         },
         false},
        {"value before any user record", [](RecordWriter& w) { w.Ikey("/opt/games/shop").Kvpr("stray", "s").User(0); },
         true},
    };
    for (const Case& c : cases) {
        RecordWriter file;
        file.Ikey("/opt/games/shop").Ikey("/opt/games/shop").User(0).Kvpr("before", "b");
        c.fault(file);
        file.Kvpr("after", "a");
        WriteFile(file.bytes());
        TPrefs prefs(false);
        // What was read before the fault is kept in every case, not thrown away with the rest.
        EXPECT_STREQ(prefs.GetString("before", "-", -1).CStr(), "b") << c.what;
        EXPECT_STREQ(prefs.GetString("after", "-", -1).CStr(), c.laterValueRead ? "a" : "-") << c.what;
        EXPECT_STREQ(prefs.GetString("stray", "-", -1).CStr(), "-") << c.what;
    }
    EXPECT_NE(LogText().find("a value record before any user record of \"/opt/games/shop\""), std::string::npos);

    Bytes huge = RecordWriter().Ikey("/opt/games/shop").bytes();
    // Bytes 01 00 40 00 are 0x00400001, one more than 4 MiB, and no payload follows. The size must
    // be refused before anything is read or reserved for it.
    const uint8_t header[8] = {'U', 'S', 'E', 'R', 0x01, 0x00, 0x40, 0x00};  // 4194305 bytes
    huge.insert(huge.end(), header, header + 8);
    WriteFile(huge);
    EXPECT_EQ(TPrefs(false).GetUserCount(), 0);
}

// A byte flipped anywhere in a saved file is noticed, whether it hits a record's frame (a tag
// that still begins like a known one, a user index) or an enciphered install key, which would
// leave the values under a name no installation looks up; or it changed nothing the file says
// (a pad byte), and saving what was read gives the file back. Here every value and the other
// installation's key are shorter than a cipher block, whose padding then shows any change.
TEST_F(Prefs, EveryByteFlippedInASavedFileIsNoticed) {
    // The file is laid out just as Save writes it, with the own key in the header and the values
    // in key order. Otherwise a save after a harmless flip could not give the same bytes back.
    RecordWriter file;
    file.Ikey("/opt/games/shop")
        .Ikey("/opt/games/shop")
        .User(0)
        .Kvpr("curuser", "1")
        .Kvpr("volume", "80")
        .User(1)
        .Kvpr("name", "Ann")
        .User(2)
        .Kvpr("name", "Bob")
        .Ikey("other")
        .User(0)
        .Kvpr("k", "v");
    WriteFile(file.bytes());
    ASSERT_TRUE(TPrefs(false).LoadedWhole());
    for (size_t at = 0; at < file.bytes().size(); ++at) {
        // A low, a middle and the top bit of each byte, so that small changes and large ones are
        // both tried.
        for (const uint8_t bit : {0x01, 0x10, 0x80}) {
            Bytes flipped = file.bytes();
            flipped[at] ^= bit;
            WriteFile(flipped);
            TPrefs prefs(true);
            // A flip passes if the load reports damage. If it does not, saving must restore the
            // original bytes, which shows that nothing the file says was altered.
            if (!prefs.LoadedWhole())
                continue;
            ASSERT_TRUE(prefs.Save());
            EXPECT_EQ(ReadFile(), file.bytes()) << "byte " << at << " bit " << int(bit) << " changed the file unnoticed";
        }
    }
}

TEST_F(Prefs, NotAPrefsFileStartsEmpty) {
    const char* contents[] = {"", "garbage that is no record", "USER\x02\0\0\0\0\0"};
    for (const char* text : contents) {
        WriteFile(std::string(text));
        TPrefs prefs(false);
        EXPECT_EQ(prefs.GetUserCount(), 0) << text;
        EXPECT_STREQ(prefs.GetString("a", "def", -1).CStr(), "def");
    }
}

// A damaged file keeps what could be read and stays as it is until an explicit save (the player
// changed something); one that could not be read at all is never written over in the run.
TEST_F(Prefs, AFileThatDidNotLoadIsLoggedOnceAndNotSavedOver) {
    RecordWriter good;
    good.Ikey("/opt/games/shop").Ikey("/opt/games/shop").User(0).Kvpr("curuser", "1").User(1).Kvpr("name", "Ann");
    good.User(2).Kvpr("name", "Bob");
    Bytes truncated = good.bytes();
    // The cut falls in the last value record. The record that opens Bob's section is still whole,
    // so two users are counted although his name is lost.
    truncated.resize(truncated.size() - 5);
    Bytes random(3000);
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. The unsigned
    // product wraps around by definition, and the higher bits are taken because the low ones of
    // such a generator repeat quickly.
    uint32_t seed = 7;
    for (uint8_t& byte : random)
        byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);

    struct Case {
        const char* what;
        std::function<void()> make;
        int users;        // what could be read
        bool savedLater;  // an explicit save writes the file
    };
    // The first three files could be read, though not understood in full, so a save may replace
    // them. One byte over 8 MiB is not read, and a folder cannot be; what they hold is unknown, so
    // saving is refused.
    const Case cases[] = {
        {"empty", [&] { WriteFile(Bytes()); }, 0, true},
        {"cut off", [&] { WriteFile(truncated); }, 2, true},
        {"random bytes", [&] { WriteFile(random); }, 0, true},
        {"larger than a preferences file can be", [&] { WriteFile(Bytes((8 << 20) + 1, 'x')); }, 0, false},
        {"a folder in its place", [&] { std::filesystem::create_directory(PrefsPath()); }, 0, false},
    };
    // A folder has no bytes to compare, so one '/' stands for it; the check then still tells
    // whether it was replaced by a file.
    auto snapshot = [this] {
        return std::filesystem::is_directory(PrefsPath()) ? Bytes{'/'} : ReadFile();
    };
    // Counts how often the text stands in the log, searching on from one character after each hit.
    auto linesNaming = [this](const std::string& text) {
        const std::string log = LogText();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    };
    for (const Case& c : cases) {
        // The case before may have left a file or a folder here, and remove_all takes either. The
        // log is started afresh below because its lines are counted.
        std::filesystem::remove_all(PrefsPath());
        SetLogFolder((mFolder + "/logs").c_str());  // a fresh log
        c.make();
        const Bytes before = snapshot();
        {
            TPrefs prefs(true);
            EXPECT_EQ(prefs.GetUserCount(), c.users) << c.what;
            EXPECT_FALSE(prefs.LoadedWhole()) << c.what;
            // The value is set without a save, and the object goes out of scope. Destroying it
            // must not write, or a damaged file would be lost just by starting the game.
            prefs.SetString("volume", "5", -1, false);
        }
        EXPECT_EQ(snapshot(), before) << "nothing saved it: " << c.what;
        EXPECT_EQ(linesNaming("user:prefs.dat"), 1) << c.what << "\n" << LogText();

        TPrefs prefs(true);
        prefs.SetString("volume", "5", -1, false);
        EXPECT_EQ(prefs.Save(), c.savedLater) << c.what;
        EXPECT_EQ(snapshot() == before, !c.savedLater) << c.what;
        // Both objects logged a failed load, which makes two lines. Where saving is refused the
        // first Save adds a third, and this second one must add none.
        prefs.Save();
        EXPECT_EQ(linesNaming("user:prefs.dat"), c.savedLater ? 2 : 3) << "the refusal is logged once: " << c.what;
    }
}

TEST_F(Prefs, UsersGrowAndShrink) {
    TPrefs prefs(false);
    prefs.SetString("global", "g", -1, false);
    prefs.SetString("name", "A", 0, false);
    prefs.SetString("name", "B", 1, false);
    // Reading a user that does not exist returns the fallback and makes no user; setting one does.
    EXPECT_STREQ(prefs.GetString("name", "none", 5).CStr(), "none");
    // There are two users so far. Setting a value for user 5 makes users 2 to 5 as well, six in
    // all.
    prefs.SetString("name", "F", 5, false);
    EXPECT_EQ(prefs.GetUserCount(), 6);
    EXPECT_STREQ(prefs.GetString("name", "none", 3).CStr(), "none");  // made, with no values

    // The users behind the removed one move down by one: B goes from 1 to 0 and F from 5 to 4. The
    // shared values are not part of this list and stay.
    prefs.RemoveUser(0);
    EXPECT_EQ(prefs.GetUserCount(), 5);
    EXPECT_STREQ(prefs.GetString("name", "", 0).CStr(), "B");
    EXPECT_STREQ(prefs.GetString("name", "", 4).CStr(), "F");
    EXPECT_STREQ(prefs.GetString("global", "", -1).CStr(), "g");
    prefs.RemoveUser(7);  // no such user
    EXPECT_EQ(prefs.GetUserCount(), 5);

    // Numbers are kept as decimal text, so the same value can be read either way.
    prefs.SetInt("n", -3, 2, false);
    EXPECT_EQ(prefs.GetInt("n", 0, 2), -3);
    EXPECT_STREQ(prefs.GetString("n", "", 2).CStr(), "-3");
    EXPECT_EQ(prefs.GetInt("missing", 42, 2), 42);

    // Indexes outside the range are ignored without making users; below zero, -1 is the one with a
    // meaning.
    prefs.SetString("x", "y", kPrefsMaxUserIndex, false);  // past what a file can hold
    prefs.SetString("x", "y", -2, false);
    EXPECT_EQ(prefs.GetUserCount(), 5);
}

TEST_F(Prefs, SavingDisabledLeavesTheDiskAlone) {
    TPrefs prefs(false);
    // The call asks for a save, but the object was made with saving off, which comes first.
    prefs.SetString("a", "b", -1, true);
    EXPECT_FALSE(std::filesystem::exists(PrefsPath()));
}

TEST_F(Prefs, FailedWriteKeepsTheOldFile) {
    {
        TPrefs prefs(true);
        prefs.SetString("a", "old", -1, true);
    }
    const Bytes before = ReadFile();
    // A folder under the temporary name makes the write fail before the real file is touched.
    // Because the old file is replaced as the last step, it keeps its bytes.
    std::filesystem::create_directory(PrefsPath() + ".tmp");  // the temporary file cannot be made
    TPrefs prefs(true);
    prefs.SetString("a", "new", -1, false);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(ReadFile(), before);
    EXPECT_NE(LogText().find("writing user:prefs.dat failed"), std::string::npos);
}

TEST_F(Prefs, NoUserFolderMeansNoSave) {
    ClearAssetNameMap();
    // With no user folder, joining an empty root to the name would give "/prefs.dat" at the top of
    // the disk; the last check looks for exactly that.
    SetPathRoots("", "", "");
    TPrefs prefs(true);
    prefs.SetString("a", "b", -1, false);
    EXPECT_FALSE(prefs.Save());
    EXPECT_FALSE(std::filesystem::exists("/prefs.dat"));
}

TEST_F(Prefs, OnlyADiskFileIsSavedTo) {
    // A name served from memory translates to a text, not a path: nothing may be written under it.
    static const char kBlock[] = "12345678";
    RegisterMemoryFile("user:prefs.dat", kBlock, 8);
    // The current folder belongs to the whole process. Between here and the line that restores it
    // stands an EXPECT, which lets the test run on; a failing ASSERT would leave the other tests
    // in this folder.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(mFolder);  // a stray file would land here
    TPrefs prefs(true);
    prefs.SetString("a", "b", -1, false);
    EXPECT_FALSE(prefs.Save());
    std::filesystem::current_path(before);
    RegisterMemoryFile("user:prefs.dat", nullptr, 0);
    EXPECT_FALSE(std::filesystem::exists(PrefsPath()));
    EXPECT_FALSE(std::filesystem::exists(mFolder + "/&8"));
    EXPECT_FALSE(std::filesystem::exists(mFolder + "/&8.tmp"));
    EXPECT_NE(LogText().find("TPrefs::Save: user:prefs.dat is not a disk file"), std::string::npos);
}

TEST_F(Prefs, OldXmlFormIsImportedAndRewritten) {
    // Two installations in the old form. The first spells its key in other capitals and names the
    // shared values "global", the second "g"; both must be read as shared values.
    const std::string document =
        "<>\n<install\n    qminstallkey=\"/OPT/Games/Shop\">\n<global volume=\"70\" curuser=\"1\"/>\n"
        "<user name=\"Ann\"/>\n<user name=\"Bob &amp; Co\"/>\n</install>\n"
        "<install qminstallkey=\"other\"><g volume=\"5\"/></install>\n</>\n";
    TCipher cipher(kKey);
    // The same two calls as in RecordWriter::Sealed, but with the last argument true, for the form
    // that can stand inside an XML attribute.
    std::string sealed(size_t(cipher.Encrypt(document.data(), int(document.size()), nullptr, 0, true)), '\0');
    cipher.Encrypt(document.data(), int(document.size()), sealed.data(), int(sealed.size()), true);
    sealed.resize(sealed.size() - 1);
    // The checksum covers the plain text: each character is widened with its sign, shifted by 0,
    // 8, 16 or 24 bits in turn and combined by exclusive or. The first four characters, 3c 3e 0a
    // 3c, give 0x3c0a3e3c. The file holds it as a signed decimal number.
    uint32_t sum = 0;
    for (size_t i = 0; i < document.size(); ++i)
        sum ^= uint32_t(int32_t(static_cast<signed char>(document[i]))) << (8 * (i % 4));

    struct Case {
        const char* what;
        int32_t checksum;
        const char* volume;
    };
    // A "-" as expected volume means that nothing was imported, and the loop derives the expected
    // state of the file from it.
    const Case cases[] = {{"matching checksum", int32_t(sum), "70"}, {"wrong checksum", int32_t(sum + 1), "-"}};
    for (const Case& c : cases) {
        const std::string old = "<>\n<data1\n    data=\"" + sealed + "\">\n</data1>\n<data2\n    data=\"" +
                                std::to_string(c.checksum) + "\">\n</data2>\n</>\n";
        WriteFile(old);
        {
            // No value is set and Save is not called: the import by itself rewrites the file,
            // provided that saving is allowed.
            TPrefs prefs(true);
            EXPECT_STREQ(prefs.GetString("volume", "-", -1).CStr(), c.volume) << c.what;
        }
        const Bytes rewritten = ReadFile();
        ASSERT_GE(rewritten.size(), 4u);
        // A file that fails its check is kept for the player to recover, not replaced by nothing.
        const bool imported = c.volume[0] != '-';
        // A file in the new form begins with an install key record, so its first four bytes tell
        // which form is on disk.
        EXPECT_EQ(std::memcmp(rewritten.data(), "IKEY", 4) == 0, imported) << c.what;
        EXPECT_EQ(rewritten == Bytes(old.begin(), old.end()), !imported) << c.what;
    }

    // The loop ended with the case of the wrong checksum, so a good old file is written once more.
    // The first object imports it, and the second reads the records that replaced it.
    WriteFile("<>\n<data1\n    data=\"" + sealed + "\">\n</data1>\n<data2\n    data=\"" + std::to_string(int32_t(sum)) +
              "\">\n</data2>\n</>\n");
    TPrefs first(true);
    TPrefs prefs(true);  // reads the rewritten file
    EXPECT_EQ(prefs.GetUserCount(), 2);
    EXPECT_STREQ(prefs.GetString("name", "", 1).CStr(), "Bob & Co");
    EXPECT_EQ(prefs.GetInt("curuser", 0, -1), 1);
    // The import takes over every installation in the document, not just the current one, since
    // the rewrite would otherwise drop the others.
    SetGlobalSetting(kSettingInstallKey, "other");
    EXPECT_STREQ(TPrefs(false).GetString("volume", "", -1).CStr(), "5");
}

TEST_F(Prefs, OldXmlFormWithoutKeyIsPlain) {
    SetGlobalSetting(kSettingEncryptionKey, "");
    // The document lies in the file as it is, with no enciphered data and no checksum around it.
    // Saving is off here, so it is read but not rewritten.
    WriteFile(std::string("<>\n<install qminstallkey=\"/opt/games/shop\">\n<g volume=\"33\"/>\n</install>\n</>\n"));
    TPrefs prefs(false);
    EXPECT_STREQ(prefs.GetString("volume", "", -1).CStr(), "33");
}
