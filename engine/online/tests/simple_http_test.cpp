// The HTTP client: escaping, GET and POST, whole answers, abandoned requests and file answers.
#include "engine/online/simple_http.h"

#include "engine/online/http_request.h"
#include "engine/online/tests/online_fixture.h"
#include "engine/online/url_escape.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using tw::scoreserver::Fault;
using tw::scoreserver::Pairs;

// Checks percent-encoding on its own with a table of texts, then the HTTP client against a local
// server. In the client tests Open sets the address and the method, parameters are added, Send
// starts the transfer, and WaitUntil polls the status until it leaves kHttpRunning; only then are
// the data, the log and the server's record read. Options such as the time-out and the size limit
// are set through HttpOptions before the Send they apply to. Some tests keep the request returned
// by Send to see what became of it after the client dropped it.
TEST(UrlEscape, ReservedControlAndHighBytesArePercentCoded) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {" \"#$%&+,/:;<=>?@[\\]^`{|}", "%20%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
        {"aZ09-._~!*'()", "aZ09-._~!*'()"},
        {"a\r\nb", "a%0D%0Ab"},      // a line break never ends the request line
        {"Zo\xC3\xAB", "Zo%C3%AB"},  // typed names travel as their bytes
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(UrlEscape(c.text).CStr(), c.expected) << c.text;
    // Null gives the same result as an empty text, so callers can pass an optional value straight
    // through.
    EXPECT_STREQ(UrlEscape(nullptr).CStr(), "");
}

// Adds the address of the fixture's server to the shared online fixture. The host is the literal
// loopback address, because other hosts are refused in tests.
class SimpleHttp : public OnlineTest {
protected:
    std::string Url(const char* path = "/go/hiscore") const {
        // The port is asked for on each call, so the address is only right while the server is
        // running on it.
        return "http://127.0.0.1:" + std::to_string(mServer.GetPort()) + path;
    }
};

TEST_F(SimpleHttp, GetAddsEscapedParametersToTheUrl) {
    mServer.SetFixedAnswer("<hiscore/>");
    TSimpleHttp http;
    http.Open(Url().c_str(), false, nullptr);
    http.AddIntParam("a", 1);
    http.AddParam("b", "x y&z");
    // The first parameter is joined with a question mark and the next with an ampersand. The
    // ampersand inside the value becomes %26, so it cannot be taken for a separator.
    EXPECT_EQ(std::string(http.GetUrl().CStr()), Url() + "?a=1&b=x%20y%26z");
    http.Send(1);
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpComplete);
    EXPECT_STREQ(http.GetData(), "<hiscore/>");
    const auto requests = mServer.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The server has decoded the values again: "x y&z" arrives as one value, which shows that the
    // escaping survives the round trip.
    EXPECT_EQ(requests[0].params, (Pairs{{"a", "1"}, {"b", "x y&z"}}));
    bool agent = false;
    // The whole list is searched because the position of a header among the others does not
    // matter.
    for (const auto& [name, value] : requests[0].headers)
        agent = agent || (name == "User-Agent" && value == "qmlib");
    EXPECT_TRUE(agent);
}

TEST_F(SimpleHttp, PostSendsAFormBody) {
    mServer.SetFixedAnswer("ok");
    TSimpleHttp http;
    http.Open(Url().c_str(), true, nullptr);
    http.AddIntParam("a", 1);
    http.AddParam("b", "x y&z");
    // A POST leaves the address bare; the same pairs go into the body, with no question mark in
    // front.
    EXPECT_EQ(std::string(http.GetUrl().CStr()), Url());
    EXPECT_STREQ(http.GetBody().CStr(), "a=1&b=x%20y%26z");
    http.Send(0);
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpComplete);
    const auto requests = mServer.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "a=1&b=x%20y%26z");
    bool form = false;
    for (const auto& [name, value] : requests[0].headers)
        form = form || (name == "Content-Type" && value == "application/x-www-form-urlencoded");
    EXPECT_TRUE(form);
}

TEST_F(SimpleHttp, AnswersArriveWholeAndZeroTerminated) {
    // Zero bytes is the edge case where data must still be a valid empty string; 100000 bytes is
    // meant to be too much for one small read.
    for (size_t size : {size_t(0), size_t(100000)}) {
        const std::string answer(size, 'q');
        mServer.SetFixedAnswer(answer);
        TSimpleHttp http;
        http.Open(Url().c_str(), false, nullptr);
        const auto request = http.Send(1);
        ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
        ASSERT_EQ(http.GetStatus(), kHttpComplete);
        // An empty but complete answer must not look like the null that stands for no data, and
        // strlen below needs a real pointer.
        ASSERT_NE(http.GetData(), nullptr);
        // The answer holds no zero byte, so strlen equals the size only if the terminator stands
        // right behind the last byte.
        EXPECT_EQ(std::strlen(http.GetData()), size);
        EXPECT_EQ(request->GetByteCount(), int(size));
    }
}

TEST_F(SimpleHttp, WithoutARequestTheStatusIsFailed) {
    TSimpleHttp http;
    // Failed, not running, so a caller that waits for the status to leave kHttpRunning does not
    // wait forever when nothing was sent.
    EXPECT_EQ(http.GetStatus(), kHttpFailed);
    EXPECT_EQ(http.GetData(), nullptr);
}

TEST_F(SimpleHttp, ASecondSendAbandonsTheFirst) {
    mServer.SetFault(Fault::Slow);
    // The delay keeps the first request unfinished when the second Send comes, so there is
    // something to abandon.
    mServer.SetSlowMs(300);
    mServer.SetFixedAnswer("answer");
    TSimpleHttp http;
    http.Open(Url().c_str(), false, nullptr);
    // Both requests are kept here, since the client itself only reports on the latest one.
    const auto first = http.Send(1);
    const auto second = http.Send(1);
    EXPECT_TRUE(first->IsAbandoned());
    EXPECT_FALSE(second->IsAbandoned());
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpComplete);
    EXPECT_STREQ(http.GetData(), "answer");
}

TEST_F(SimpleHttp, DestroyingTheClientDoesNotWait) {
    mServer.SetFault(Fault::Silent);
    const auto start = std::chrono::steady_clock::now();
    // Declared outside the inner block so that the request can still be inspected after its client
    // is gone.
    std::shared_ptr<THttpRequest> request;
    {
        TSimpleHttp http;
        http.Open(Url().c_str(), false, nullptr);
        request = http.Send(1);
    }
    // Waiting would take the 30 s transfer time-out; the bounds leave room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_TRUE(request->IsAbandoned());
    // Shutdown joins the worker stuck on the silent server within about a second.
    const auto stop = std::chrono::steady_clock::now();
    // An abandoned request may still occupy a worker. After this call the count must be 0, so the
    // stop has to wait for that worker and not merely signal it.
    StopHttpWorkers();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::milliseconds(5000));
    EXPECT_EQ(CountHttpWorkers(), 0);
}

TEST_F(SimpleHttp, AnswerIntoAFile) {
    mServer.SetFixedAnswer("<hiscore>file</hiscore>");
    TSimpleHttp http;
    // The "user:" prefix maps to the user folder below mFolder, where the file is read back
    // further down.
    http.Open(Url().c_str(), false, "user:answer.xml");
    http.Send(1);
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpComplete);
    EXPECT_EQ(http.GetData(), nullptr);  // file mode keeps nothing in memory
    std::ifstream file(mFolder + "/user/answer.xml");
    std::string text;
    std::getline(file, text);
    EXPECT_EQ(text, "<hiscore>file</hiscore>");

    // A folder in the way: the file cannot be made.
    std::filesystem::create_directories(mFolder + "/user/blocked.xml");
    // The same client is used again: Open replaces the previous target, and the status then
    // belongs to the new request.
    http.Open(Url().c_str(), false, "user:blocked.xml");
    http.Send(1);
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpFileNotCreatable);
    // A name that leaves its folder is never a file.
    http.Open(Url().c_str(), false, "user:../escape.xml");
    http.Send(1);
    // Read straight after Send with no wait, so the refusal must already be known when Send
    // returns.
    EXPECT_EQ(http.GetStatus(), kHttpFileNotCreatable);
}

TEST_F(SimpleHttp, FailedTransfersReportStatus2AndALogLine) {
    // 64 * 1024 is the 65536 that the log line of the endless answer must name.
    HttpOptions().maxAnswerBytes = 64 * 1024;
    // A null in logged means that no log line is asked for. The status is checked in each case.
    struct Case {
        const char* why;
        Fault fault;
        int status;
        const char* logged;
    };
    const Case cases[] = {
        {"silent server times out", Fault::Silent, kHttpFailed, "Error creating connection (InternetOpenUrl)"},
        {"endless answer is capped", Fault::Huge, kHttpFailed, "passed 65536 bytes"},
        {"answer cut short", Fault::CutShort, kHttpFailed, "failed after"},
        {"an error page is an answer", Fault::Error500, kHttpComplete, nullptr},
    };
    for (const Case& c : cases) {
        // A fault stays set on the server until the next one replaces it, so it is set anew for
        // each case before the request goes out.
        mServer.SetFault(c.fault);
        // Only the silent server is waited out; the others fail or answer by themselves.
        HttpOptions().totalTimeoutMs = c.fault == Fault::Silent ? 400 : 20000;
        TSimpleHttp http;
        http.Open(Url().c_str(), false, nullptr);
        http.Send(1);
        ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; })) << c.why;
        // An HTTP error such as 500 is still a complete transfer. Only a transfer that timed out,
        // broke off or grew too large counts as failed.
        EXPECT_EQ(http.GetStatus(), c.status) << c.why;
        if (c.logged) {
            EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.why << "\n" << LogText();
        }
    }
}

TEST_F(SimpleHttp, AStoppedServerFailsTheConnection) {
    // Taken while the server still runs, so that the request goes to a port that was open a moment
    // ago.
    const std::string url = Url();
    mServer.Stop();
    TSimpleHttp http;
    http.Open(url.c_str(), false, nullptr);
    http.Send(1);
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpFailed);
    // The number at the end is part of the expected text, so the log must carry the error code and
    // not just the sentence.
    EXPECT_NE(LogText().find("Error creating connection (InternetOpenUrl) 7"), std::string::npos) << LogText();
}

TEST_F(SimpleHttp, OnlyLoopbackHostsAreReachedInTests) {
    TSimpleHttp http;
    http.Open("http://scores.furrowdale.invalid/go/hiscore", false, nullptr);
    http.Send(1);
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpFailed);
    // The host would fail to resolve anyway. The log line proves that it was refused for its
    // address and not for a failed lookup.
    EXPECT_NE(LogText().find("is not a loopback address"), std::string::npos);
    // The host is loopback this time, so only the scheme can be the reason for the failure.
    http.Open("ftp://127.0.0.1/file", false, nullptr);
    http.Send(1);
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpFailed) << "only http and https";
}

// A self-signed certificate for 127.0.0.1, made by the openssl program.
bool MakeCertificate(const std::string& folder) {
    ProgramRun run;
    // The address must be in subjectAltName as an IP entry, because clients match a numeric host
    // against that and not reliably against the common name. With -nodes the key is written
    // without a passphrase, so the server can load it unattended.
    run.arguments = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                     "-keyout", folder + "/key.pem", "-out", folder + "/cert.pem"};
    run.output = "/dev/null";
    // Exit code 0 is the program's sign of success, so a missing or failing openssl stops the test
    // at its first assertion.
    return RunProgram(run) == 0;
}

TEST_F(SimpleHttp, TlsNeedsATrustedCertificate) {
    ASSERT_TRUE(MakeCertificate(mFolder));
    // A second server is needed, since the fixture's own one is reached over plain http.
    tw::scoreserver::ScoreServer secure(kTestKey);
    const tw::scoreserver::TlsFiles files{mFolder + "/cert.pem", mFolder + "/key.pem"};
    ASSERT_TRUE(secure.Start(0, &files));
    secure.SetFixedAnswer("secret");
    const std::string url = secure.GetUrl();
    ASSERT_EQ(url.compare(0, 8, "https://"), 0);

    TSimpleHttp http;
    http.Open(url.c_str(), false, nullptr);
    http.Send(1);
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpFailed) << "an unknown certificate is refused";
    EXPECT_NE(LogText().find("Error creating connection (HTTPS)"), std::string::npos);

    // A self-signed certificate is its own issuer, so naming it as the authority completes the
    // chain. Nothing else changes between the two requests, which ties the different result to
    // trust alone.
    HttpOptions().caFile = mFolder + "/cert.pem";
    http.Open(url.c_str(), false, nullptr);
    http.Send(1);
    ASSERT_TRUE(WaitUntil([&] { return http.GetStatus() != kHttpRunning; }));
    EXPECT_EQ(http.GetStatus(), kHttpComplete);
    EXPECT_STREQ(http.GetData(), "secret");
    secure.Stop();
}

}  // namespace
