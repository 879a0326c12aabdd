// The game's high-score client: fetches the server's categories and score tables, submits the
// player's saved scores, and keeps saved scores and accounts in the enciphered cache
// "user:hiscore.dat". Every request is asynchronous: send it, then Poll once a frame.
#pragma once
#include "engine/core/string.h"
#include "engine/online/hiscore_types.h"

#include <memory>
#include <string>

struct THiscoreClient;
struct HiscoreEntry;

// Field kinds of SetField.
constexpr int kHiscoreFieldLanguage = 0;
constexpr int kHiscoreFieldPlayer = 1;
constexpr int kHiscoreFieldMode = 2;

// Poll results.
constexpr int kHiscorePollDone = 0;
constexpr int kHiscorePollRunning = 1;
constexpr int kHiscorePollFailed = 2;

class TQmHiscores {
public:
    explicit TQmHiscores(bool saveEnabled);
    ~TQmHiscores();
    TQmHiscores(const TQmHiscores&) = delete;
    TQmHiscores& operator=(const TQmHiscores&) = delete;

    void SetField(int kind, const char* text);
    void RequestTables();
    void RequestScores(int tableIndex);
    // Submits the player's first unsubmitted saved row of the current mode; false (nothing
    // sent) when there is none.
    bool SubmitScore(const char* name, const char* password, bool remember);
    // Poll's message buffer: room for any message the client writes.
    static constexpr int kMessageBytes = 512;
    // 1 running, 0 done, 2 failed with a message for the player in the buffer.
    int Poll(char* message, int size, bool* scoreFlag);
    // What Poll does with an answer that has arrived, for a request of the given kind (the
    // client's request kinds): 0 done, 2 failed with a message for the player in the buffer.
    int ReadAnswer(int requestKind, const char* contents, char* message, int size, bool* scoreFlag);

    int GetTableCount() const;
    bool GetTableName(int index, char* buffer, int size) const;
    int GetScoreCount(bool local) const;
    bool GetScore(bool local, int index, int* rank, char* name, int nameSize, bool* anonymous, int* score, char* data,
                  int dataSize) const;
    // source 0: the best local unsubmitted score, 1: the player's best on the server.
    bool GetPlayerScore(int source, int* score, int* rank, char* data, int dataSize) const;
    bool GetLocalBest(int* score, int* rank, char* data, int dataSize) const;
    bool GetServerBest(int* score, int* rank, char* data, int dataSize) const;

    void AddLocalScore(int score, bool replace, const char* gameData, const char* serverData);
    bool GetUserLogin(TString* account, TString* password) const;
    void LoadCache();
    bool SaveCache();
    THiscoreCacheRead GetCacheRead() const;
    // A score was written to the cache since it was loaded (so a damaged one was moved aside).
    bool CacheSavedSinceLoad() const;

    // The endpoint requests go to (the default, or the first line of "hiscoreserver.txt").
    const TString& GetServerUrl() const;

    // Tests: the folder the local server module is looked for in ("" is the executable's).
    static void SetLocalServerFolder(const std::string& folder);

private:
    void SendHttp();
    // Opens a tables or get request with the parameters both begin with.
    void OpenQuery(const char* action);
    bool CheckAnswer(class TXmlNode* document);
    bool ReadScores();
    bool ReadTables();
    void HandleSubmitAnswer(class TXmlNode* root, bool* scoreFlag);
    void ReadServerOverrides();
    void LoadLocalServer();
    const TString& FailureText() const;
    static void AnswerRow(const HiscoreEntry& row, int* score, int* rank, char* data, int dataSize);

    std::unique_ptr<THiscoreClient> mClient;
};
