// The engine's small HTTP client: open a request on a URL, add form parameters, send it, then
// poll its status each frame. Every send runs on a worker thread of its own, so no call here
// waits on the network.
#pragma once
#include "engine/core/string.h"

#include <memory>

class THttpRequest;

class TSimpleHttp {
public:
    TSimpleHttp() = default;
    virtual ~TSimpleHttp();  // abandons the running request
    TSimpleHttp(const TSimpleHttp&) = delete;
    TSimpleHttp& operator=(const TSimpleHttp&) = delete;

    // targetFile: engine file name that receives the answer; null keeps it in memory.
    void Open(const char* url, bool post, const char* targetFile);
    // Names are sent as given; values are escaped.
    void AddParam(const char* name, const char* value);
    void AddIntParam(const char* name, int value);
    // flags bit 0: the answer is not cached (there is no cache here). Abandons the last request.
    std::shared_ptr<THttpRequest> Send(int flags);

    int GetStatus() const;  // 0 running, 1 complete, 2 failed (or none sent), 3 file not creatable
    // The zero-terminated memory answer once complete, else null; valid until the next Open,
    // Send or the client's end.
    const char* GetData() const;

    const TString& GetUrl() const { return mUrl; }
    const TString& GetBody() const { return mBody; }

private:
    void Abandon();

    TString mUrl;
    TString mTargetFile;
    TString mBody;
    bool mFirstParam = true;
    bool mPost = false;
    std::shared_ptr<THttpRequest> mRequest;
};
