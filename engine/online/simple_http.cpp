// The HTTP client's main-thread side.
#include "engine/online/simple_http.h"

#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/online/http_options.h"
#include "engine/online/http_request.h"
#include "engine/online/http_workers.h"
#include "engine/online/url_escape.h"

// Builds a request as text, with its parameters in the URL for a GET or in the body for a POST,
// then hands plain copies to a worker thread. Open starts afresh, AddParam appends, Send passes
// the request on, and GetStatus and GetData read the THttpRequest shared with the worker. One
// request is held at a time: Open, Send and the destructor abandon the one before.
TSimpleHttp::~TSimpleHttp() { Abandon(); }

void TSimpleHttp::Abandon() {
    if (mRequest)
        mRequest->Abandon();
    mRequest.reset();
}

void TSimpleHttp::Open(const char* url, bool post, const char* targetFile) {
    mUrl = url ? url : "";
    mTargetFile = targetFile ? targetFile : "";
    mPost = post;
    mBody = "";
    mFirstParam = true;
    Abandon();
}

// Parameters a=1 and b=2 add "?a=1&b=2" to a GET's URL, but make a POST's body "a=1&b=2".
void TSimpleHttp::AddParam(const char* name, const char* value) {
    TString& target = mPost ? mBody : mUrl;
    if (!mFirstParam)
        target += "&";
    else if (!mPost)
        target += "?";
    target += name ? name : "";
    target += "=";
    target += UrlEscape(value);
    mFirstParam = false;
}

void TSimpleHttp::AddIntParam(const char* name, int value) { AddParam(name, TString::Format("%d", value).CStr()); }

std::shared_ptr<THttpRequest> TSimpleHttp::Send(int flags) {
    Abandon();
    // The worker gets plain copies: strings are not shared across threads.
    std::string filePath;
    bool fileUsable = true;
    if (!mTargetFile.IsEmpty()) {
        TPathTarget target;
        fileUsable = ResolvePath(mTargetFile, false, &target) && target.kind == TPathTarget::Kind::Disk;
        filePath = fileUsable ? target.path.CStr() : "";
    }
    mRequest = std::make_shared<THttpRequest>(mUrl.CStr(), filePath, mBody.CStr(), mPost, flags, HttpOptions());
    // No worker starts here. The request is finished on the spot, so the caller still gets an
    // object to poll.
    if (!fileUsable) {
        LogPrintf("TSimpleHttp::Send: the answer file %s cannot be made", mTargetFile.CStr());
        mRequest->FinishWithoutTransfer(kHttpFileNotCreatable);
        return mRequest;
    }
    StartHttpWorker(mRequest);
    return mRequest;
}

int TSimpleHttp::GetStatus() const { return mRequest ? mRequest->GetStatus() : kHttpFailed; }

const char* TSimpleHttp::GetData() const { return mRequest ? mRequest->GetData() : nullptr; }
