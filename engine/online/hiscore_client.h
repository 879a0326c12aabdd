// The high-score client's state behind TQmHiscores.
#pragma once
#include "engine/core/cipher.h"
#include "engine/online/hiscore_types.h"
#include "engine/online/local_score_server.h"
#include "engine/online/simple_http.h"

#include <map>
#include <memory>

// Request kinds, the last one sent.
constexpr int kHiscoreSubmit = 0;
constexpr int kHiscoreScores = 1;
constexpr int kHiscoreTables = 2;

struct THiscoreClient {
    THiscoreClient(const TString& cipherKey, bool saveCache)
        : key(cipherKey), cipher(cipherKey), saveEnabled(saveCache) {}

    TString gameHandle;
    TString key;
    TString language = "en";
    TString version;
    TString playerName;
    TString modeId;
    int requestKind = kHiscoreTables;
    TSimpleHttp http;
    std::vector<HiscoreTable> tables;
    TString serverUrl;
    TString userMessage;
    TString responseText;
    TString loginName;
    HiscoreList received;
    int ownRow = -1;
    std::map<TString, HiscoreList> lists;    // saved scores per game-mode id
    std::map<TString, HiscoreLogin> logins;  // remembered accounts per player
    TString submitList;                      // the mode whose rows are being submitted
    bool languageFixed = false;
    TCipher cipher;
    TString defaultError;
    bool saveEnabled;
    bool cacheHeld = false;     // the cache is there but could not be read: never saved over
    bool cacheDamaged = false;  // the cache failed its check: kept as ".bad" before the next save
    THiscoreCacheRead cacheRead = THiscoreCacheRead::Whole;  // how it read at load, for the player
    bool cacheSavedSinceLoad = false;  // a score saved since: a damaged cache is ".bad", an empty one replaced
    std::unique_ptr<TLocalScoreServer> localServer;
};
