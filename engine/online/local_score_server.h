// The optional local high-score server module "qmservlet_stub.so": when it sits beside the
// executable, the client hands its requests to it instead of sending them over HTTP.
#pragma once
#include "platform/module/module.h"

#include <cstdint>
#include <string>
#include <vector>

class TLocalScoreServer {
public:
    TLocalScoreServer() = default;
    ~TLocalScoreServer();  // frees the server, then unloads the module
    TLocalScoreServer(const TLocalScoreServer&) = delete;
    TLocalScoreServer& operator=(const TLocalScoreServer&) = delete;

    // Loads the module from the given full path; a module without one of the functions that
    // are always called is logged and unloaded. False leaves the client on HTTP.
    bool Load(const std::string& path, const std::string& gameHandle, const std::string& key,
              const std::vector<std::string>& modeIds, bool setServerInfo);

    void RequestCategoryInformation(const char* gameHandle);
    void RequestScores(const char* gameHandle, const char* modeId, const char* tableId, const char* loginName);
    void SubmitScore(const char* gameHandle, const char* modeId, const char* name, const char* password,
                     const char* guid, const char* version, const char* gameData, int score, const char* key);
    int GetStatus();
    const char* GetContents();

private:
    using Create = uint32_t (*)();
    using SetServerInfo = void (*)(uint32_t, const char*, const char*, const char**, int);
    using LoadServerDefFile = void (*)(uint32_t);
    using RequestCategories = void (*)(uint32_t, const char*);
    using RequestList = void (*)(uint32_t, const char*, const char*, const char*, const char*);
    using Submit = void (*)(uint32_t, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, int, const char*);
    using Status = int (*)(uint32_t);
    using Contents = const char* (*)(uint32_t);
    using Free = void (*)(uint32_t);

    tw::platform::DynamicModule mModule;
    uint32_t mServer = 0;
    Create mCreate = nullptr;
    RequestCategories mRequestCategories = nullptr;
    RequestList mRequestScores = nullptr;
    Submit mSubmit = nullptr;
    Status mStatus = nullptr;
    Contents mContents = nullptr;
    Free mFree = nullptr;
};
