// The worker side of an HTTP request, over libcurl.
#include "engine/online/http_request.h"

#include "engine/core/log.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

namespace {

// Performs one blocking HTTP transfer with libcurl and publishes its outcome through an atomic
// status. Run checks the host, opens the target file if there is one, sets up the handle and
// starts the transfer, during which libcurl calls OnWrite and OnProgress with the request as their
// user pointer. OnWrite hands the bytes to AppendData, which fills the file or the memory buffer
// up to the cap. The worker stores the final status last, so a client that sees kHttpComplete can
// read the buffer and count without a lock.
bool IsLoopbackName(const std::string& host) {
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// Refuses, in loopback-only mode, a connection to any address outside the loopback range
// (redirects included).
curl_socket_t OpenLoopbackSocket(void*, curlsocktype, curl_sockaddr* address) {
    // Stays false for any family other than IPv4 and IPv6, so such a connection is refused too.
    bool loopback = false;
    if (address->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
        loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (address->family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    if (!loopback)
        return CURL_SOCKET_BAD;
    return socket(address->family, address->socktype, address->protocol);
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

THttpRequest::THttpRequest(std::string url, std::string filePath, std::string body, bool post, int flags,
                           THttpOptions options)
    : mUrl(std::move(url)),
      mFilePath(std::move(filePath)),
      mBody(std::move(body)),
      mPost(post),
      mFlags(flags),
      mOptions(std::move(options)) {}

// The status is checked first because the worker may still be resizing mBuffer, which would move
// the bytes. An empty answer yields "", as the buffer starts out holding its terminating zero.
const char* THttpRequest::GetData() const {
    if (mStatus.load() != kHttpComplete || !mFilePath.empty())
        return nullptr;
    return mBuffer.data();
}

// An answer of exactly maxAnswerBytes still fits; one byte more sets mTooLarge, which lets Run log
// the cap as the cause.
bool THttpRequest::AppendData(const void* bytes, size_t count) {
    if (mByteCount + count > mOptions.maxAnswerBytes) {
        mTooLarge = true;
        return false;
    }
    // The count grows only after a full write; a short one, as on a full disk, returns false and
    // ends the transfer.
    if (mFile)
        return std::fwrite(bytes, 1, count, mFile) == count && ((mByteCount += count), true);
    // One byte extra for the terminator: 3 bytes held plus 4 new ones give a size of 8, with the
    // zero at index 7.
    mBuffer.resize(mByteCount + count + 1);
    std::memcpy(mBuffer.data() + mByteCount, bytes, count);
    mByteCount += count;
    mBuffer[mByteCount] = 0;
    return true;
}

size_t THttpRequest::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<THttpRequest*>(self);
    if (request->IsAbandoned() || !request->AppendData(data, size * count))
        return 0;  // libcurl ends the transfer with a write error
    return size * count;
}

// A nonzero result aborts the transfer. libcurl also calls this while no data arrives, so a
// stalled request notices Abandon although OnWrite is not running.
int THttpRequest::OnProgress(void* self, long long, long long, long long, long long) {
    return static_cast<THttpRequest*>(self)->IsAbandoned() ? 1 : 0;
}

// Looks only at the URL first asked for; the addresses of redirects are checked in
// OpenLoopbackSocket. A URL that cannot be parsed is refused in loopback-only mode.
bool THttpRequest::IsHostAllowed() const {
    if (!mOptions.loopbackOnly)
        return true;
    CURLU* parts = curl_url();
    char* host = nullptr;
    bool allowed = false;
    if (curl_url_set(parts, CURLUPART_URL, mUrl.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK)
        allowed = IsLoopbackName(host);
    curl_free(host);
    curl_url_cleanup(parts);
    return allowed;
}

const char* THttpRequest::ConnectionKind() const {
    if (mUrl.compare(0, 6, "https:") == 0)
        return "HTTPS";
    return mPost ? "POST" : "InternetOpenUrl";
}

void THttpRequest::FinishWithoutTransfer(int status) { mStatus.store(status); }

void THttpRequest::Run() {
    const bool https = mUrl.compare(0, 6, "https:") == 0;
    if (!IsHostAllowed()) {
        LogPrintf("THttpRequest::Run: %s is not a loopback address, refused", mUrl.c_str());
        mStatus.store(kHttpFailed);
        return;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        mStatus.store(kHttpFailed);
        return;
    }
    if (!mFilePath.empty()) {
        mFile = std::fopen(mFilePath.c_str(), "wb");
        if (!mFile) {
            mStatus.store(kHttpFileNotCreatable);
            return;
        }
    }

    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, mUrl.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "qmlib");
    // Keeps libcurl from using signals for timeouts, which is needed because transfers run on
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects stay few, and an encrypted request never continues in the clear.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, long(mOptions.maxRedirects));
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, mOptions.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, mOptions.totalTimeoutMs);
    // Stops an answer whose announced length is over the cap before its body arrives; AppendData
    // catches those that announce none.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(mOptions.maxAnswerBytes));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!mOptions.caFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, mOptions.caFile.c_str());
    if (mOptions.loopbackOnly)
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, OpenLoopbackSocket);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    // libcurl calls the progress function only while this option is off.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    // release() gives up the list before it is extended, so reset() does not free the nodes it is
    // about to own.
    if (https || mPost)
        headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
    if (mPost) {
        headers.reset(curl_slist_append(headers.release(), "Content-Type: application/x-www-form-urlencoded"));
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy the body, so
        // it must outlive the transfer, as the member mBody does.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(mBody.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, mBody.c_str());
    }
    if (headers)
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode result = curl_easy_perform(handle);
    // fclose writes out what is still buffered, so a write error may show only here and turns a
    // good transfer into a failed one.
    if (mFile && std::fclose(mFile) != 0 && result == CURLE_OK) {
        mFile = nullptr;
        mStatus.store(kHttpFailed);
        return;
    }
    mFile = nullptr;
    if (result == CURLE_OK) {
        mStatus.store(kHttpComplete);
        return;
    }
    // An abandoned request fails without a log line, as its abort was asked for.
    if (IsAbandoned()) {
        mStatus.store(kHttpFailed);
        return;
    }
    if (mTooLarge || result == CURLE_FILESIZE_EXCEEDED)
        LogPrintf("THttpRequest::Run: the answer of %s passed %zu bytes, dropped", mUrl.c_str(),
                  mOptions.maxAnswerBytes);
    else if (mByteCount == 0)
        LogPrintf("Error creating connection (%s) %d", ConnectionKind(), int(result));
    else
        LogPrintf("THttpRequest::Run: the transfer of %s failed after %zu bytes (%d)", mUrl.c_str(), mByteCount,
                  int(result));
    mStatus.store(kHttpFailed);
}
