// The high-score client: servers, requests, answers and failure messages.
#include "engine/online/qm_hiscores.h"

#include "engine/online/tests/hiscores_fixture.h"

#include <gtest/gtest.h>

namespace {

using tw::scoreserver::Fault;
using tw::scoreserver::Pairs;
using tw::scoreserver::ScoreRow;

// Drives the high-score client against the score server held by the test fixture. A test starts a
// request, lets PollToEnd carry it to done or failed, then checks the client's getters or message
// and what the server recorded as its last request. Faults, fixed answers and files under mFolder
// must be in place before the call they are meant to affect. Tables, scores, local rows and the
// login stay in the client between requests, so the order of calls within a test matters.
constexpr const char* kConnection = "Unable to connect to server. Please try again later.";

TEST_F(HiscoresTest, EveryRequestGoesToTheServerFileFirstLine) {
    EXPECT_EQ(std::string(Client().GetServerUrl().CStr()), mServer.GetUrl());
    Client().RequestTables();
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    // The parameters are compared as a sequence, so a changed order fails here just as a changed
    // value does.
    EXPECT_EQ(LastRequest().params,
              (Pairs{{"lang", "en"}, {"ver", "1.0"}, {"action", "tables"}, {"game", "furrowdale"}}));
    ASSERT_EQ(Client().GetTableCount(), 2);
    char name[5];
    // A name that had to be cut still counts as success: five bytes hold four characters and the
    // terminator. False is the answer for an index past the last table, here 2 of 2, and for a
    // null buffer.
    EXPECT_TRUE(Client().GetTableName(0, name, sizeof name));
    EXPECT_STREQ(name, "All ");  // cut to the buffer
    EXPECT_FALSE(Client().GetTableName(2, name, sizeof name));
    EXPECT_FALSE(Client().GetTableName(0, nullptr, 5));
}

TEST_F(HiscoresTest, WithoutAServerFileTheDefaultIsAnEncryptedReservedHost) {
    // The file goes before this test first touches the client. Names under .invalid are reserved
    // and do not resolve, so the default cannot reach a real host by accident.
    std::filesystem::remove(mFolder + "/hiscoreserver.txt");
    EXPECT_STREQ(Client().GetServerUrl().CStr(), "https://scores.furrowdale.invalid/go/hiscore");
}

TEST_F(HiscoresTest, ScoreRequests) {
    mServer.AddScore("furrowdale_story", {"Bob", 900, "", "", "", "g1", true});
    mServer.AddScore("furrowdale_story", {"Anna", 700, "d", "", "", "g2", false});
    mServer.AddScore("furrowdale_story", {"Cy", 700, "", "", "", "g3", true});
    // Before any tables: no table parameter, still 500 rows asked for.
    Client().RequestScores(-1);
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    EXPECT_EQ(LastRequest().params, (Pairs{{"lang", "en"},
                                           {"ver", "1.0"},
                                           {"action", "get"},
                                           {"game", "furrowdale"},
                                           {"type", "furrowdale_story"},
                                           {"numScores", "500"}}));
    ASSERT_EQ(Client().GetScoreCount(false), 3);
    int rank = 0, score = 0;
    bool anonymous = true;
    char name[16], data[16];
    // Index 2 is the third row. Scores of 900, 700 and 700 give ranks 1, 2 and 2, so a row's index
    // cannot stand in for its rank.
    ASSERT_TRUE(Client().GetScore(false, 2, &rank, name, sizeof name, &anonymous, &score, data, sizeof data));
    EXPECT_EQ(rank, 2);  // equal scores share a rank
    EXPECT_STREQ(name, "Cy");
    EXPECT_FALSE(Client().GetScore(false, 3, &rank, name, sizeof name, &anonymous, &score, data, sizeof data));

    Client().RequestTables();
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    Client().RequestScores(1);
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    // Position 5 held numScores in the request above. Once the tables are known, index 1 is sent
    // as the table's id, and it takes that position right after the type.
    EXPECT_EQ(LastRequest().params[5], (std::pair<std::string, std::string>{"table", "week"}));
}

TEST_F(HiscoresTest, AnEmptyScoreListReadsWell) {
    Client().RequestScores(-1);
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    // No rows is a successful answer, not a failure: the poll ends in done and only the count and
    // the missing best score tell the caller.
    EXPECT_EQ(Client().GetScoreCount(false), 0);
    EXPECT_FALSE(Client().GetServerBest(nullptr, nullptr, nullptr, 0));
}

TEST_F(HiscoresTest, FailureMessages) {
    // One row per source of a message. The fault applies to the score request only, and
    // tablesFirst says whether the client gets a table list before it.
    struct Case {
        const char* why;
        Fault fault;
        const char* mode;
        bool tablesFirst;
        const char* message;
    };
    const Case cases[] = {
        {"a server message beats the client's", Fault::Busy503, "furrowdale_story", true, "Server busy"},
        {"no game mode", Fault::None, "", true, "Score request failed because game mode is not valid"},
        {"no tables yet", Fault::NotXml, "furrowdale_story", false,
         "Score request failed because no category information has been received yet"},
        {"unusable answer", Fault::NoHiscore, "furrowdale_story", true, kConnection},
        {"silent server", Fault::Silent, "furrowdale_story", true, kConnection},
    };
    for (const Case& c : cases) {
        Restart();
        // The fault of the previous case would otherwise hit the table request below, which has to
        // succeed.
        mServer.SetFault(Fault::None);
        // The silent server is only left by the time-out, so that case gets 300 ms. The others get
        // 20 s, so that a slow machine does not turn them into time-outs.
        HttpOptions().totalTimeoutMs = c.fault == Fault::Silent ? 300 : 20000;
        if (c.tablesFirst) {
            Client().RequestTables();
            ASSERT_EQ(PollToEnd(), kHiscorePollDone) << c.why;
        }
        // Set only after the tables have arrived, so that the score request is the one that meets
        // the fault.
        mServer.SetFault(c.fault);
        Client().SetField(kHiscoreFieldMode, c.mode);
        // Table 0 needs a table list to be looked up in. The -1 used in ScoreRequests does not,
        // which is why that request works with no tables and the third case here fails.
        Client().RequestScores(0);
        EXPECT_EQ(PollToEnd(), kHiscorePollFailed) << c.why;
        EXPECT_EQ(Message(), c.message) << c.why;
    }
}

TEST_F(HiscoresTest, AFailureBeforeAnAnswerKeepsTheDataAndAnUnusableAnswerEmptiesIt) {
    Client().RequestTables();
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    // With the server stopped no answer arrives at all, so the two tables from the first request
    // must survive the failure.
    mServer.Stop();
    Client().RequestTables();
    EXPECT_EQ(PollToEnd(), kHiscorePollFailed);
    EXPECT_EQ(Message(), kConnection);
    EXPECT_EQ(Client().GetTableCount(), 2);

    ASSERT_TRUE(mServer.Start());
    // The address is read from the server again after Start, so the test does not depend on it
    // getting the same port as before.
    PointAtServer(mServer.GetUrl());
    Restart();
    Client().RequestTables();
    // The list has to be filled again first. Otherwise the count of 0 at the end would prove
    // nothing about the unusable answer.
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    mServer.SetFault(Fault::NoLists);
    Client().RequestTables();
    EXPECT_EQ(PollToEnd(), kHiscorePollFailed);
    EXPECT_EQ(Client().GetTableCount(), 0);
}

TEST_F(HiscoresTest, ADefaultErrorFromHiscoreXmlReplacesTheConnectionText) {
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the text is on disk before the client is first used.
    std::ofstream(mFolder + "/hiscore.xml")
        << "<hiscore><language>de</language><defaulterror>Offline</defaulterror></hiscore>";
    // A stopped server sends no message of its own, which leaves the client's default text as the
    // one to show.
    mServer.Stop();
    Client().SetField(kHiscoreFieldLanguage, "fr");  // a fixed language wins
    Client().RequestTables();
    EXPECT_EQ(PollToEnd(), kHiscorePollFailed);
    EXPECT_EQ(Message(), "Offline");
}

// The text the server must decipher for a row, built by hand the way the writer lays it out.
std::string ScoreText(const std::string& attributes, const std::string& content = "") {
    // The tests compare this text byte for byte, so the line breaks and the four spaces before
    // each attribute count.
    std::string text = "<?xml version=\"1.0\"?>\n<score" + attributes + ">\n";
    // The two forms end differently. Without content the closing tag has a line break after it;
    // with content, such as a medal, the tag follows the content directly and nothing comes after
    // it.
    return content.empty() ? text + "</score>\n" : text + content + "</score>";
}

TEST_F(HiscoresTest, SubmissionsAreDecipheredByTheServerAsWritten) {
    mServer.AddAccount("anna_k", "secret");
    Client().AddLocalScore(5000, true, nullptr, nullptr);
    Client().AddLocalScore(300, false, "day7", "<medal id=\"gold\"/>");  // challenge-style second row
    TString account;
    // No login is known before the first submission, so the one found later must come from
    // SubmitScore.
    ASSERT_FALSE(Client().GetUserLogin(&account, nullptr));

    ASSERT_TRUE(Client().SubmitScore("anna_k", "secret", true));
    bool scoreFlag = false;
    ASSERT_EQ(PollToEnd(&scoreFlag), kHiscorePollDone);
    EXPECT_TRUE(scoreFlag);
    auto request = LastRequest();
    // A submit has its action at index 3, while the table and score requests have it at index 2.
    EXPECT_EQ(request.params[3], (std::pair<std::string, std::string>{"action", "submit"}));
    const auto rows = mServer.GetScores("furrowdale_story");
    // Two local rows were added but only the one with 5000 reaches the server. The assertion also
    // guards the read of rows[0].
    ASSERT_EQ(rows.size(), 1u);
    const std::string guid = rows[0].guid;
    EXPECT_EQ(guid.size(), 32u);
    // The guid differs from run to run, so it is taken from the stored row and put into the
    // expected text. The remaining bytes are fixed.
    EXPECT_EQ(request.deciphered,
              ScoreText("\n    guid=\"" + guid +
                        "\"\n    name=\"anna_k\"\n    password=\"secret\""
                        "\n    type=\"furrowdale_story\"\n    game=\"furrowdale\"\n    score=\"5000\""
                        "\n    ver=\"1.2\""));
    ASSERT_TRUE(Client().GetUserLogin(&account, nullptr));
    EXPECT_STREQ(account.CStr(), "anna_k");
    // Every row of the player was marked submitted: nothing is left to send.
    EXPECT_FALSE(Client().SubmitScore("anna_k", "secret", true));
    // Still one request: the refused second submission returned false without contacting the
    // server.
    EXPECT_EQ(mServer.GetRequests().size(), 1u);
}

TEST_F(HiscoresTest, MedalsTravelInsideTheScoreAndAMedalsAnswerLeavesRowsUnsubmitted) {
    Client().AddLocalScore(300, false, "day7", "<medal id=\"gold\"/>");
    mServer.SetAnswerMedals(true);
    ASSERT_TRUE(Client().SubmitScore(nullptr, nullptr, false));
    // Starts as true so that the check below can only pass if the poll writes false.
    bool scoreFlag = true;
    ASSERT_EQ(PollToEnd(&scoreFlag), kHiscorePollDone);
    EXPECT_FALSE(scoreFlag);
    const std::string guid = mServer.GetScores("furrowdale_story")[0].guid;
    // With null for name and password both attributes are left out altogether, not written empty.
    // The row's medal text becomes the content of the score element.
    EXPECT_EQ(LastRequest().deciphered,
              ScoreText("\n    guid=\"" + guid +
                            "\"\n    type=\"furrowdale_story\"\n    game=\"furrowdale\"\n    score=\"300\""
                            "\n    data=\"day7\"\n    ver=\"1.2\"",
                        "<medal id=\"gold\"/>"));
    EXPECT_TRUE(Client().SubmitScore(nullptr, nullptr, false)) << "the row is still unsubmitted";
}

TEST_F(HiscoresTest, AProtocolErrorFailsTheSubmitAndLeavesTheRowUnsubmitted) {
    Client().AddLocalScore(300, true, nullptr, nullptr);
    mServer.SetFixedAnswer("<?xml version=\"1.0\"?>\n<hiscore><protocolError>Bad score</protocolError></hiscore>");
    ASSERT_TRUE(Client().SubmitScore(nullptr, nullptr, false));
    EXPECT_EQ(PollToEnd(), kHiscorePollFailed);
    // The text inside protocolError is not passed on: the player sees the connection message
    // instead of "Bad score".
    EXPECT_EQ(Message(), kConnection);
    mServer.ClearFixedAnswer();
    EXPECT_TRUE(Client().SubmitScore(nullptr, nullptr, false)) << "the row is still unsubmitted";
}

TEST_F(HiscoresTest, AWrongPasswordForgetsTheLogin) {
    mServer.AddAccount("anna_k", "secret");
    Client().AddLocalScore(10, true, nullptr, nullptr);
    ASSERT_TRUE(Client().SubmitScore("anna_k", "wrong", true));
    EXPECT_EQ(PollToEnd(), kHiscorePollFailed);
    // The message is a text key here, not a sentence, and differs from the connection text, so a
    // refused login can be told from an unreachable server.
    EXPECT_EQ(Message(), "hiscore.error.invalidUsernameOrPassword");
    EXPECT_FALSE(Client().GetUserLogin(nullptr, nullptr));
}

TEST_F(HiscoresTest, TheServerBestIsTheOwnAccountRowOrASubmittedGuid) {
    mServer.AddAccount("anna_k", "secret");
    Client().AddLocalScore(800, true, nullptr, nullptr);
    ASSERT_TRUE(Client().SubmitScore("anna_k", "secret", true));
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    mServer.AddScore("furrowdale_story", {"Bob", 900, "", "", "", "gb", true});

    // The login name goes with the request, and the server marks the account's row.
    Client().SetField(kHiscoreFieldPlayer, "Anna");  // forgets the login name
    Client().RequestScores(-1);
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    int score = 0, rank = 0;
    // The first argument picks the source: 0 is the best local row not yet submitted, 1 the
    // player's row from the server's answer, and 2 is refused. Bob's 900 puts the 800 at rank 2.
    ASSERT_TRUE(Client().GetPlayerScore(1, &score, &rank, nullptr, 0));
    EXPECT_EQ(score, 800);
    EXPECT_EQ(rank, 2);
    EXPECT_FALSE(Client().GetPlayerScore(0, &score, &rank, nullptr, 0)) << "no unsubmitted local row";
    EXPECT_FALSE(Client().GetPlayerScore(2, &score, &rank, nullptr, 0));
}

}  // namespace

namespace {

// The high-score screen and its submission dialog, as they drive the client: categories,
// a table, a submission by name, then one by account, and the player's rank.
TEST_F(HiscoresTest, TheScreensCallSequence) {
    mServer.AddAccount("anna_k", "secret");
    mServer.AddScore("furrowdale_story", {"Bob", 900, "", "", "", "gb", true});
    Client().AddLocalScore(400, true, nullptr, nullptr);
    int score = 0;
    ASSERT_TRUE(Client().GetPlayerScore(0, &score, nullptr, nullptr, 0));
    EXPECT_EQ(score, 400);

    Client().RequestTables();
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    char category[64];
    ASSERT_TRUE(Client().GetTableName(0, category, sizeof category));
    // Index 0 is only usable because the table request before it has finished.
    Client().RequestScores(0);
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    EXPECT_EQ(Client().GetScoreCount(false), 1);

    // By name: anonymous, no account remembered.
    ASSERT_TRUE(Client().SubmitScore("Anna", nullptr, false));
    bool scoreFlag = false;
    ASSERT_EQ(PollToEnd(&scoreFlag), kHiscorePollDone);
    EXPECT_TRUE(scoreFlag);
    // The 400 was accepted and so is no longer an unsubmitted row, which leaves nothing local to
    // report.
    EXPECT_FALSE(Client().GetPlayerScore(0, &score, nullptr, nullptr, 0));

    // A better score later, sent with the account and remembered.
    Client().AddLocalScore(950, true, nullptr, nullptr);
    ASSERT_TRUE(Client().SubmitScore("anna_k", "secret", true));
    ASSERT_EQ(PollToEnd(&scoreFlag), kHiscorePollDone);
    Client().RequestScores(0);
    ASSERT_EQ(PollToEnd(), kHiscorePollDone);
    // The remembered account is added as the last parameter of a score request.
    EXPECT_EQ(LastRequest().params.back(), (std::pair<std::string, std::string>{"username", "anna_k"}));
    int rank = 0;
    ASSERT_TRUE(Client().GetPlayerScore(1, &score, &rank, nullptr, 0));
    EXPECT_EQ(score, 950);
    // 950 beats Bob's 900 and the earlier 400, which gives rank 1.
    EXPECT_EQ(rank, 1);
    TString account, password;
    ASSERT_TRUE(Client().GetUserLogin(&account, &password));
    EXPECT_STREQ(account.CStr(), "anna_k");
}

}  // namespace
