// The local high-score cache: best rows, ranks, its sealed file, damage and failed writes.
#include "engine/online/qm_hiscores.h"

#include "engine/online/tests/hiscores_fixture.h"
#include "platform/module/module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

namespace {

// Drives a TQmHiscores client through adding, ranking, saving and reloading scores, and checks
// both its rows and the bytes of hiscore.dat. Client() makes a client when there is none and
// Restart drops it, so the next Client() call starts from what is on disk. SealedFile builds the
// expected file independently of the client. Several tests put altered or unreadable files in the
// cache's place, and the last two load a local server module instead of relying on HTTP alone.
struct Row {
    int rank;
    int score;
    const char* name;
};

std::vector<Row> LocalRows(TQmHiscores& client) {
    std::vector<Row> rows;
    // Row holds bare pointers, so the names need storage that outlives this call. The next call
    // overwrites them, so copy the names before comparing two results.
    static char names[kMaxHiscoreRows][16];
    for (int i = 0; i < client.GetScoreCount(true) && i < kMaxHiscoreRows; ++i) {
        Row row{0, 0, names[i]};
        client.GetScore(true, i, &row.rank, names[i], 16, nullptr, &row.score, nullptr, 0);
        rows.push_back(row);
    }
    return rows;
}

class HiscoreCache : public HiscoresTest {
protected:
    std::string CacheBytes() const {
        std::ifstream file(mFolder + "/user/hiscore.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::string CacheText() const {
        const std::string bytes = CacheBytes();
        // The last 8 bytes are the enciphered checksum, which is cut off before the text is
        // deciphered. A file of 8 bytes or fewer has no text and gives an empty string.
        return bytes.size() > 8 ? tw::scoreserver::DecipherBytes(kTestKey, bytes.substr(0, bytes.size() - 8)) : "";
    }
    // The guid written for the first saved row of a player.
    std::string GuidOfFirstRow(const std::string& player) const {
        const std::string text = CacheText();
        const size_t name = text.find("name=\"" + player + "\"");
        // A row's guid is written before its name, so the search runs backwards from the name to
        // the nearest guid. If the name is absent this searches from the end of the text, which is
        // why the result is used only after both positions are checked. The 6 skips guid=" and 32
        // is the length of the guid.
        const size_t guid = text.rfind("guid=\"", name);
        return name == std::string::npos || guid == std::string::npos ? "" : text.substr(guid + 6, 32);
    }
    void WriteCache(const std::string& bytes) const {
        std::ofstream(mFolder + "/user/hiscore.dat", std::ios::binary) << bytes;
    }
    // What the file must hold for a text: the oracle enciphers with OpenSSL's Blowfish.
    static std::string SealedFile(const std::string& text, bool withZero = true) {
        const std::string sealed =
            tw::scoreserver::EncipherBytes(kTestKey, withZero ? text + std::string(1, '\0') : text);
        uint8_t sum[4] = {};
        // The checksum is taken over the enciphered bytes, each XORed into the sum byte at its
        // position modulo 4. Bytes 1 to 8, for example, give 1^5=4, 2^6=4, 3^7=4 and 4^8=12. The
        // four sum bytes are then enciphered themselves and put at the end.
        for (size_t i = 0; i < sealed.size(); ++i)
            sum[i % 4] ^= uint8_t(sealed[i]);
        return sealed + tw::scoreserver::EncipherBytes(kTestKey, std::string(reinterpret_cast<char*>(sum), 4));
    }
};

TEST_F(HiscoreCache, StoryModeKeepsTheBestRowOfAPlayer) {
    Client().AddLocalScore(5000, true, nullptr, nullptr);
    Client().SetField(kHiscoreFieldPlayer, "Bob");
    Client().AddLocalScore(5500, true, nullptr, nullptr);
    Client().SetField(kHiscoreFieldPlayer, "Anna");
    Client().AddLocalScore(4000, true, nullptr, nullptr);  // lower: nothing added
    ASSERT_EQ(Client().GetScoreCount(true), 2);
    EXPECT_EQ(LocalRows(Client())[1].score, 5000);
    // The guid is read from the file while the client is still running, so this also relies on
    // AddLocalScore having saved already. It must be taken before the 6000 is added, as the check
    // below is that a better score keeps the row's guid.
    const std::string guid = GuidOfFirstRow("Anna");
    Client().AddLocalScore(6000, true, nullptr, nullptr);  // higher: replaces, re-ranks
    EXPECT_EQ(GuidOfFirstRow("Anna"), guid);
    const auto rows = LocalRows(Client());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].score, 6000);
    EXPECT_STREQ(rows[0].name, "Anna");
    // Anna's 6000 now stands above Bob's 5500, so his row moves from rank 1 to rank 2.
    EXPECT_EQ(rows[1].rank, 2);
}

TEST_F(HiscoreCache, ChallengeModeAddsEveryScoreAndEqualScoresShareRanks) {
    Client().SetField(kHiscoreFieldMode, "furrowdale_challenge_hard");
    for (int score : {100, 90, 90, 80})
        Client().AddLocalScore(score, false, nullptr, nullptr);
    std::vector<int> ranks;
    for (const Row& row : LocalRows(Client()))
        ranks.push_back(row.rank);
    // A rank is one more than the number of better scores: both 90s have one score above them and
    // get 2, while 80 has three above it and gets 4, leaving rank 3 unused.
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 2, 4}));
}

TEST_F(HiscoreCache, AFullListKeepsItsBest500) {
    mSaveCache = false;  // 500 rows, 500 saves: the list's rules need no file
    Client().SetField(kHiscoreFieldMode, "furrowdale_challenge_easy");
    // Scores 100 to 599 fill the list, which puts the lowest, 100, at index 499. The 50 added next
    // would come after it and so changes nothing.
    for (int i = 0; i < 500; ++i)
        Client().AddLocalScore(100 + i, false, nullptr, nullptr);
    Client().AddLocalScore(50, false, nullptr, nullptr);
    ASSERT_EQ(Client().GetScoreCount(true), 500);
    int lowest = 0;
    Client().GetScore(true, 499, nullptr, nullptr, 0, nullptr, &lowest, nullptr, 0);
    EXPECT_EQ(lowest, 100) << "a score below a full list is dropped";
    // 150 belongs above the lowest rows, so it goes in and 100 falls off the end. The count stays
    // at 500 and 101 becomes the last score.
    Client().AddLocalScore(150, false, nullptr, nullptr);
    ASSERT_EQ(Client().GetScoreCount(true), 500);
    Client().GetScore(true, 499, nullptr, nullptr, 0, nullptr, &lowest, nullptr, 0);
    EXPECT_EQ(lowest, 101) << "the former last row is dropped";
    Client().SetField(kHiscoreFieldPlayer, "Late");
    Client().AddLocalScore(101, false, nullptr, nullptr);  // ties with the lowest row
    const auto rows = LocalRows(Client());
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.back().score, 101);
    EXPECT_STRNE(rows.back().name, "Late") << "a tie with the lowest row of a full list comes after it: dropped";
}

TEST_F(HiscoreCache, TheFileIsWhatTheOracleSealsAndReadsBack) {
    mServer.AddAccount("anna_k", "p&w");
    Client().AddLocalScore(5000, true, "d<1>", nullptr);
    ASSERT_TRUE(Client().SubmitScore("anna_k", "p&w", true));  // remembers the account
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);                  // the good answer saves
    // Dropping the client means that the login and score checked further down come from the file
    // and not from memory.
    Restart();

    const std::string bytes = CacheBytes();
    const std::string text = CacheText();
    ASSERT_FALSE(text.empty());
    // The deciphered text ends in a zero byte, which SealedFile adds again, so it is cut off
    // first.
    EXPECT_EQ(bytes, SealedFile(text.substr(0, text.size() - 1)));
    EXPECT_EQ(text.compare(0, 22, "<?xml version=\"1.0\"?>\n"), 0);
    // In the user element, player is the name set with SetField and name is the account. The
    // password is escaped for XML, so p&w is stored as p&amp;w and has to come back as p&w after
    // loading.
    EXPECT_NE(text.find("<user\n    player=\"Anna\"\n    name=\"anna_k\"\n    pass=\"p&amp;w\">"), std::string::npos)
        << text;
    EXPECT_NE(text.find("gameData=\"d&lt;1&gt;\""), std::string::npos) << text;

    struct stat info {};
    ASSERT_EQ(stat((mFolder + "/user/hiscore.dat").c_str(), &info), 0);
    // Only the file's owner may read or write it, as it holds the remembered account's password.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    TString account, password;
    ASSERT_TRUE(Client().GetUserLogin(&account, &password));
    EXPECT_STREQ(password.CStr(), "p&w");
    ASSERT_EQ(Client().GetScoreCount(true), 1);
    // The text read back is the unescaped d<1>, 4 characters and a zero, which fits in the 8
    // bytes.
    char data[8];
    int score = 0;
    Client().GetScore(true, 0, nullptr, nullptr, 0, nullptr, &score, data, sizeof data);
    EXPECT_EQ(score, 5000);
    EXPECT_STREQ(data, "d<1>");

    // A file the oracle seals is read by the client.
    WriteCache(
        SealedFile("<?xml version=\"1.0\"?>\n<score name=\"furrowdale_story\"><row rank=\"1\" score=\"77\" "
                   "submit=\"0\" name=\"Anna\"/></score><score name=\"empty\"></score>"));
    Restart();
    ASSERT_EQ(Client().GetScoreCount(true), 1);
    Client().GetScore(true, 0, nullptr, nullptr, 0, nullptr, &score, nullptr, 0);
    EXPECT_EQ(score, 77);
    Client().SetField(kHiscoreFieldMode, "empty");
    EXPECT_EQ(Client().GetScoreCount(true), 0) << "a score element without rows makes no list";
}

TEST_F(HiscoreCache, DamagedFilesAreIgnored) {
    Client().AddLocalScore(5000, true, nullptr, nullptr);
    Restart();
    const std::string good = CacheBytes();
    struct Case {
        const char* why;
        std::string bytes;
        // Whether the log must hold the checksum message. The files of 8 bytes or fewer are
        // ignored without it.
        bool checksumLine;
    };
    std::string flipped = good;
    flipped[3] ^= 1;
    // The second case joins 5 bytes of the text part to the 8 checksum bytes, and 5 is not a
    // multiple of Blowfish's 8-byte block. The third has a correct checksum, so it is the missing
    // zero byte alone that must get it refused. The short file has room for a checksum but for no
    // text.
    const Case cases[] = {
        {"one byte changed", flipped, true},
        {"first part not whole blocks", good.substr(0, 5) + good.substr(good.size() - 8), true},
        {"text without its zero byte", SealedFile("abc", false), true},
        {"short file", good.substr(0, 8), false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        WriteCache(c.bytes);
        // Without this, the checksum message of an earlier case would still be found when the
        // short and empty files are checked.
        SetLogFolder(mFolder.c_str());  // a fresh log
        Restart();
        EXPECT_EQ(Client().GetScoreCount(true), 0) << c.why;
        // The comparison works both ways: the message must be there when checksumLine is true and
        // absent when it is false.
        EXPECT_EQ(LogText().find("HiScores: Checksum did not match! Ignoring saved score data.") != std::string::npos,
                  c.checksumLine)
            << c.why;
        // The next save replaces the damaged file, keeping it beside as ".bad" (an empty one holds
        // nothing to keep).
        std::filesystem::remove(mFolder + "/user/hiscore.dat.bad");
        Client().AddLocalScore(10, true, nullptr, nullptr);
        Restart();
        EXPECT_EQ(Client().GetScoreCount(true), 1) << c.why;
        if (c.bytes.empty()) {
            EXPECT_FALSE(std::filesystem::exists(mFolder + "/user/hiscore.dat.bad")) << c.why;
        } else {
            std::ifstream kept(mFolder + "/user/hiscore.dat.bad", std::ios::binary);
            // The kept file must equal the damaged one byte for byte, so it was moved aside and
            // not rewritten.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.bytes) << c.why;
        }
    }
}

// A bit flipped anywhere in a saved cache, in each of the eight places of every byte: the load
// says the scores could not be read (the screen tells the player so), or reads every row as it
// was saved. None reads other scores as if they were whole.
TEST_F(HiscoreCache, EveryBitFlippedInASavedCacheIsNoticed) {
    Client().AddLocalScore(5000, true, "d", nullptr);
    Client().SetField(kHiscoreFieldPlayer, "Bob");
    Client().AddLocalScore(5500, true, nullptr, nullptr);
    Restart();
    const std::string good = CacheBytes();
    ASSERT_EQ(Client().GetCacheRead(), THiscoreCacheRead::Whole);
    // Copies the names into strings, because LocalRows reuses its name storage. Otherwise the
    // names in saved would change with each later call, and the comparison would hold whatever was
    // read.
    const auto rowsOf = [](TQmHiscores& client) {
        std::vector<std::pair<int, std::string>> rows;
        for (const Row& row : LocalRows(client))
            rows.emplace_back(row.score, row.name);
        return rows;
    };
    const auto saved = rowsOf(Client());
    ASSERT_EQ(saved.size(), 2u);
    int noticed = 0, unchanged = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            // Each round starts from the good bytes, so exactly one bit differs at a time. A file
            // of 80 bytes would take 640 rounds, each with a client of its own.
            std::string flipped = good;
            flipped[at] = char(flipped[at] ^ (1 << bit));
            WriteCache(flipped);
            Restart();
            // A load that is not Whole must give no rows at all, not just the ones that could
            // still be read.
            if (Client().GetCacheRead() != THiscoreCacheRead::Whole) {
                ++noticed;
                EXPECT_EQ(Client().GetScoreCount(true), 0);
            } else {
                ++unchanged;
                EXPECT_EQ(rowsOf(Client()), saved) << "byte " << at << " bit " << bit << " read unnoticed";
            }
        }
    }
    EXPECT_EQ(noticed + unchanged, int(good.size()) * 8);
    std::printf("hiscore.dat, %zu bytes: %d flips noticed, %d unchanged\n", good.size(), noticed, unchanged);
}

// A cache that is there but cannot be read may hold every saved score: a new score is kept in
// memory only, never written over it.
TEST_F(HiscoreCache, ACacheThatCannotBeReadIsNeverSavedOver) {
    struct Case {
        const char* why;
        std::string bytes;  // empty: a folder in its place
    };
    // The first size is 16 MiB plus 8 bytes. It is a multiple of 8, so it is not a partial cipher
    // block that makes the file unreadable.
    const Case cases[] = {
        {"larger than a cache can be", std::string((16 << 20) + 8, 'x')},
        {"a folder in its place", ""},
    };
    const std::string path = mFolder + "/user/hiscore.dat";
    for (const Case& c : cases) {
        // The path may be a file or a folder with content, depending on the case before, and
        // remove_all clears either.
        std::filesystem::remove_all(path);
        if (c.bytes.empty()) {
            // The inner folder serves as a marker: finding it afterwards shows that the folder in
            // the cache's place was not moved or replaced.
            std::filesystem::create_directories(path + "/scores");
        } else {
            WriteCache(c.bytes);
        }
        SetLogFolder(mFolder.c_str());  // a fresh log
        Restart();
        Client().SetField(kHiscoreFieldMode, "story");
        Client().AddLocalScore(10, true, nullptr, nullptr);
        EXPECT_EQ(Client().GetScoreCount(true), 1) << c.why;
        // Saving reports failure although the new score is held in memory, as the count of 1 above
        // shows.
        EXPECT_FALSE(Client().SaveCache()) << c.why;
        EXPECT_NE(LogText().find("HiScores: user:hiscore.dat could not be read"), std::string::npos) << c.why;
        if (c.bytes.empty()) {
            EXPECT_TRUE(std::filesystem::exists(path + "/scores")) << c.why;
        } else {
            EXPECT_EQ(CacheBytes(), c.bytes) << c.why;
        }
    }
}

TEST_F(HiscoreCache, AFailedWriteKeepsTheOldFile) {
    Client().AddLocalScore(5000, true, nullptr, nullptr);
    const std::string before = CacheBytes();
    // A folder now occupies the name of the temporary file, so that file cannot be opened for
    // writing. The save of 6000 then fails, and hiscore.dat must still hold the bytes saved with
    // 5000.
    std::filesystem::create_directories(mFolder + "/user/hiscore.dat.tmp");
    Client().AddLocalScore(6000, true, nullptr, nullptr);
    EXPECT_EQ(CacheBytes(), before);
}

TEST_F(HiscoreCache, ALocalServerModuleReplacesHttp) {
    // The module is told the game handle and the mode names from these settings. With two modes
    // set, its log line ends in the count 2 and the second name.
    SetGlobalSetting("qmgamehandle", "fd_handle");
    SetGlobalSetting("qmgamemodename1", "furrowdale_story");
    SetGlobalSetting("qmgamemodename2", "furrowdale_challenge_easy");
    TQmHiscores::SetLocalServerFolder(TW_SCORE_MODULE_FULL);
    Client().AddLocalScore(321, true, "dd", nullptr);
    Client().RequestTables();
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    ASSERT_EQ(Client().GetTableCount(), 1);
    // Index 0 is the one table in the module's answer, whose key m1 then appears in the recorded
    // scores call.
    Client().RequestScores(0);
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    EXPECT_EQ(Client().GetScoreCount(false), 1);
    ASSERT_TRUE(Client().SubmitScore("anna_k", nullptr, false));
    bool scoreFlag = false;
    ASSERT_EQ(PollToEnd(&scoreFlag), kHiscorePollDone);
    EXPECT_TRUE(scoreFlag);

    // Opening a library that is already loaded gives the same instance, so this sees the log
    // filled through the client. It stays open to the end of the test, which keeps the calls
    // pointer usable after Restart has dropped the client.
    tw::platform::DynamicModule module;  // the same module, to read what it was asked
    ASSERT_TRUE(module.Open(std::string(TW_SCORE_MODULE_FULL) + "/qmservlet_stub.so"));
    auto calls = reinterpret_cast<const char* (*)()>(module.Find("ScoreModule_GetCalls"));
    ASSERT_NE(calls, nullptr);
    TString guid;
    const std::string recorded = calls();
    // The guid in the submit line is not known beforehand, so the log is split here and that line
    // is checked only before and after the guid.
    const std::string submit = recorded.substr(recorded.find("submit"));
    EXPECT_EQ(recorded.substr(0, recorded.find("submit")),
              "create\ninfo 77 fd_handle RoqvTbeKpJJJ 2 furrowdale_challenge_easy\ntables 77 fd_handle\n"
              "scores 77 fd_handle furrowdale_story m1 (null)\n");
    // 51 is the length of the expected text, including the space before the guid. The null
    // password is logged as (null).
    EXPECT_EQ(submit.substr(0, 51), "submit 77 fd_handle furrowdale_story anna_k (null) ");
    // After the guid come the version setting, the saved row's data, its score and the key.
    EXPECT_NE(submit.find(" 1.2 dd 321 RoqvTbeKpJJJ\n"), std::string::npos) << submit;
    // Ending the client must free its handle, which adds the "free 77" line to the log.
    Restart();
    EXPECT_NE(std::string(calls()).find("free 77"), std::string::npos);
    EXPECT_TRUE(mServer.GetRequests().empty()) << "nothing went over HTTP";
}

TEST_F(HiscoreCache, AModuleLackingAFunctionIsUnloadedAndHttpIsUsed) {
    TQmHiscores::SetLocalServerFolder(TW_SCORE_MODULE_INCOMPLETE);
    Client().RequestTables();
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    // The two tables are those the fixture put on the HTTP server; the module's own answer has
    // just one.
    EXPECT_EQ(Client().GetTableCount(), 2);
    EXPECT_EQ(mServer.GetRequests().size(), 1u);
    EXPECT_NE(LogText().find("lacks a server function"), std::string::npos);
}

}  // namespace
