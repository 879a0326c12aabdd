// Loading and calling the local high-score server module.
#include "engine/online/local_score_server.h"

#include "engine/core/log.h"

// Binds the high-score client to a server inside a shared module. Load opens the module, looks up
// its functions by name, creates one server and keeps its handle, which the other methods pass as
// the first argument of each call. Those methods call through the stored pointers unchecked, so
// they may be used only after Load returned true.
TLocalScoreServer::~TLocalScoreServer() {
    if (mFree)
        mFree(mServer);
}

bool TLocalScoreServer::Load(const std::string& path, const std::string& gameHandle, const std::string& key,
                             const std::vector<std::string>& modeIds, bool setServerInfo) {
    if (!mModule.Open(path))
        return false;
    mCreate = reinterpret_cast<Create>(mModule.Find("HiscoreServer_CreateLocalServer"));
    mRequestCategories = reinterpret_cast<RequestCategories>(mModule.Find("HiscoreServer_RequestCategoryInformation"));
    mRequestScores = reinterpret_cast<RequestList>(mModule.Find("HiscoreServer_RequestScores"));
    mSubmit = reinterpret_cast<Submit>(mModule.Find("HiscoreServer_SubmitScore"));
    mStatus = reinterpret_cast<Status>(mModule.Find("HiscoreServer_GetStatus"));
    mContents = reinterpret_cast<Contents>(mModule.Find("HiscoreServer_GetContents"));
    Free free = reinterpret_cast<Free>(mModule.Find("HiscoreServer_FreeLocalServer"));
    // Checked before mCreate runs and before mFree is set, so a refused module has no server and
    // the destructor makes no call into it.
    if (!mCreate || !mRequestCategories || !mRequestScores || !mSubmit || !mStatus || !mContents || !free) {
        LogPrintf("TLocalScoreServer::Load: %s lacks a server function, scores go over HTTP", path.c_str());
        mModule.Close();
        return false;
    }
    mServer = mCreate();
    mFree = free;
    // The two set-up functions are optional. With setServerInfo but no mode ids neither is called;
    // the definition file is loaded only when setServerInfo is false.
    if (setServerInfo) {
        if (auto info = reinterpret_cast<SetServerInfo>(mModule.Find("HiscoreServer_SetServerInfo"));
            info && !modeIds.empty()) {
            // These pointers refer to the strings in modeIds and the array is local, so both are
            // good only during the call.
            std::vector<const char*> ids;
            for (const std::string& id : modeIds)
                ids.push_back(id.c_str());
            info(mServer, gameHandle.c_str(), key.c_str(), ids.data(), int(ids.size()));
        }
    } else if (auto load = reinterpret_cast<LoadServerDefFile>(mModule.Find("HiscoreServer_LoadServerDefFile"))) {
        load(mServer);
    }
    return true;
}

void TLocalScoreServer::RequestCategoryInformation(const char* gameHandle) { mRequestCategories(mServer, gameHandle); }

void TLocalScoreServer::RequestScores(const char* gameHandle, const char* modeId, const char* tableId,
                                      const char* loginName) {
    mRequestScores(mServer, gameHandle, modeId, tableId, loginName);
}

void TLocalScoreServer::SubmitScore(const char* gameHandle, const char* modeId, const char* name, const char* password,
                                    const char* guid, const char* version, const char* gameData, int score,
                                    const char* key) {
    mSubmit(mServer, gameHandle, modeId, name, password, guid, version, gameData, score, key);
}

int TLocalScoreServer::GetStatus() { return mStatus(mServer); }

const char* TLocalScoreServer::GetContents() { return mContents(mServer); }
