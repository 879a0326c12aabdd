// A high-score server on the loopback interface that speaks the game's protocol: tables,
// score lists and enciphered submissions, with fault modes for tests. It deciphers scores on
// its own (OpenSSL's Blowfish), so tests check the client against an independent reader.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tw::scoreserver {

enum class Fault {
    None,
    Slow,        // answers after the slow delay
    Silent,      // accepts and never answers
    Huge,        // an endless answer
    NotXml,      // text that is no XML
    NoHiscore,   // XML without a hiscore root
    NoLists,     // hiscore without tables or scores
    BadNumbers,  // score and rank attributes that are no numbers
    CutShort,    // closes before the stated Content-Length
    Error500,    // an HTML error page with status 500
    Busy503,     // status 503 with a message
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;
    std::string path;
    Pairs params;  // query (and form body) parameters in order, decoded
    Pairs headers;
    std::string body;
    std::string deciphered;  // the score parameter's text, when one came
};

struct ScoreRow {
    std::string name;
    int score = 0;
    std::string data;
    std::string serverData;
    std::string version;
    std::string guid;
    bool anonymous = true;
};

struct TlsFiles {
    std::string certificate;  // PEM, the server's chain
    std::string privateKey;   // PEM
};

// Deciphers a Base64 score text with the game's key text; "" when it does not decipher.
std::string DecipherScore(const std::string& keyText, const std::string& base64);
// Blowfish in ECB mode with the game's padding, on raw bytes; "" when the key or data is bad.
std::string EncipherBytes(const std::string& keyText, const std::string& plain);
std::string DecipherBytes(const std::string& keyText, const std::string& sealed);

class ScoreServer {
public:
    explicit ScoreServer(std::string keyText);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Listens on 127.0.0.1 (port 0: the system picks) and serves on a thread of its own.
    bool Start(int port = 0, const TlsFiles* tls = nullptr);
    void Stop();  // joins the serving thread
    int GetPort() const { return mPort; }
    std::string GetUrl() const;  // the line for "hiscoreserver.txt"

    void SetFault(Fault fault) { mFault.store(fault); }
    void SetSlowMs(int ms) { mSlowMs.store(ms); }
    void SetAnswerMedals(bool on) { mAnswerMedals.store(on); }
    // Every answer is this text (status 200) instead of the protocol's.
    void SetFixedAnswer(const std::string& body);
    void ClearFixedAnswer();
    void SetLogRequests(bool on) { mLogRequests = on; }

    void AddTable(const std::string& id, const std::string& name);
    void AddAccount(const std::string& name, const std::string& password);
    void AddScore(const std::string& type, const ScoreRow& row);
    std::vector<Request> GetRequests() const;
    std::vector<ScoreRow> GetScores(const std::string& type) const;

private:
    void Serve();
    void HandleConnection(int fd);
    std::string Answer(Request& request, int* status);
    std::string AnswerTables();
    std::string AnswerScores(const Request& request);
    std::string AnswerSubmit(Request& request);

    const std::string mKeyText;
    int mListenFd = -1;
    int mPort = 0;
    void* mTls = nullptr;  // SSL_CTX
    std::thread mThread;
    std::atomic<bool> mStopping{false};
    std::atomic<Fault> mFault{Fault::None};
    std::atomic<int> mSlowMs{2000};
    std::atomic<bool> mAnswerMedals{false};
    bool mLogRequests = false;

    mutable std::mutex mMutex;
    std::string mFixedAnswer;
    bool mHasFixedAnswer = false;
    std::vector<std::pair<std::string, std::string>> mTables;
    std::map<std::string, std::string> mAccounts;
    std::map<std::string, std::vector<ScoreRow>> mScores;  // per game-mode id, best first
    std::vector<Request> mRequests;
};

}  // namespace tw::scoreserver
