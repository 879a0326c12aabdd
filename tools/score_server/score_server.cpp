// The score server's listening socket, HTTP framing, TLS and request log.
#include "tools/score_server/score_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tw::scoreserver {

namespace {

// Runs a small HTTP/1.1 server on one background thread, which takes connections one after another
// and closes each after at most one request. Start binds the socket and launches the thread; Serve
// waits for a client and passes it to HandleConnection, which parses the request, gets the reply
// from Answer, records and logs the request, then sends the reply as bent by the chosen fault.
// Connection hides whether the bytes pass through TLS. Tables, accounts, scores and recorded
// requests are shared with callers under mMutex, while the waiting loops watch mStopping, which
// Stop sets before it joins.
constexpr int kPollMs = 20;
constexpr size_t kMaxRequestBytes = 1 << 20;

// One accepted connection, plain or TLS.
class Connection {
public:
    // Takes over fd, which the destructor closes even when the handshake fails. A null tls makes a
    // plain connection. A failed handshake also leaves mSsl null, so IsBroken must be checked
    // before Read or Write, which would otherwise carry on in plain text.
    Connection(int fd, SSL_CTX* tls) : mFd(fd) {
        if (tls) {
            mSsl = SSL_new(tls);
            SSL_set_fd(mSsl, fd);
            if (SSL_accept(mSsl) != 1) {
                SSL_free(mSsl);
                mSsl = nullptr;
                mBroken = true;
            }
        }
    }
    // SSL_shutdown sends its closing alert over the socket, so it has to come before close.
    // SSL_set_fd does not make OpenSSL the owner of the descriptor, which is why it is closed
    // here.
    ~Connection() {
        if (mSsl) {
            SSL_shutdown(mSsl);
            SSL_free(mSsl);
        }
        close(mFd);
    }
    bool IsBroken() const { return mBroken; }
    // Waits up to the poll interval for data; 0 when none came, -1 at the end or on error.
    int Read(char* buffer, int size, const std::atomic<bool>& stopping) {
        while (!stopping.load()) {
            // OpenSSL may still hold decrypted bytes from a record it has already read. The socket
            // then shows nothing new, and poll would wait for data that is already here.
            if (mSsl && SSL_pending(mSsl) > 0)
                break;
            pollfd p{mFd, POLLIN, 0};
            const int ready = poll(&p, 1, kPollMs);
            if (ready < 0)
                return -1;
            if (ready > 0)
                break;
        }
        if (stopping.load())
            return -1;
        const int n = mSsl ? SSL_read(mSsl, buffer, size) : int(recv(mFd, buffer, size_t(size), 0));
        return n > 0 ? n : -1;
    }
    // Loops because one call may take only part of the data. False means the peer can no longer be
    // written to, though some bytes may have gone out; MSG_NOSIGNAL turns a closed plain
    // connection into that result instead of a SIGPIPE.
    bool Write(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const int n = mSsl ? SSL_write(mSsl, data.data() + sent, int(data.size() - sent))
                               : int(send(mFd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

private:
    int mFd;
    SSL* mSsl = nullptr;
    bool mBroken = false;
};

// Undoes URL form encoding: "a%2Bb+c" becomes "a+b c". A percent sign without two characters after
// it is kept, so "50%" stays as it is.
std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits before decoding, so an encoded %26 or %3D stays inside its name or value. "a=1&&b"
// appends a with "1" and b with an empty value: empty pieces are skipped, and repeated names are
// all kept in order.
void AddPairs(const std::string& text, Pairs* pairs) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            pairs->emplace_back(Decode(pair.substr(0, equals)),
                                equals == std::string::npos ? "" : Decode(pair.substr(equals + 1)));
        start = end + 1;
    }
}

const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

}  // namespace

ScoreServer::ScoreServer(std::string keyText) : mKeyText(std::move(keyText)) {}

ScoreServer::~ScoreServer() { Stop(); }

bool ScoreServer::Start(int port, const TlsFiles* tls) {
    if (tls) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (!context || SSL_CTX_use_certificate_chain_file(context, tls->certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, tls->privateKey.c_str(), SSL_FILETYPE_PEM) != 1) {
            // SSL_CTX_free accepts null, so this also covers a context that could not be created.
            SSL_CTX_free(context);
            return false;
        }
        mTls = context;
    }
    mListenFd = socket(AF_INET, SOCK_STREAM, 0);
    if (mListenFd < 0)
        return false;
    const int on = 1;
    setsockopt(mListenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof address;
    // getsockname reads the address back because, with port 0, the number is known only after
    // bind. GetPort and GetUrl depend on it.
    if (bind(mListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(mListenFd, 64) != 0 ||
        getsockname(mListenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(mListenFd);
        mListenFd = -1;
        return false;
    }
    mPort = ntohs(address.sin_port);
    // Cleared before the thread starts; otherwise Serve could see the flag left by an earlier Stop
    // and return at once.
    mStopping.store(false);
    mThread = std::thread([this] { Serve(); });
    return true;
}

// The thread uses both the listening socket and the TLS context, so it must be joined before
// either is released. A second call, such as the destructor's after an explicit Stop, finds
// nothing left to do.
void ScoreServer::Stop() {
    mStopping.store(true);
    if (mThread.joinable())
        mThread.join();
    if (mListenFd >= 0)
        close(mListenFd);
    mListenFd = -1;
    SSL_CTX_free(static_cast<SSL_CTX*>(mTls));
    mTls = nullptr;
}

// Meaningful only after a successful Start, which sets both the scheme's mTls and the port.
std::string ScoreServer::GetUrl() const {
    return std::string(mTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort) + "/go/hiscore";
}

void ScoreServer::SetFixedAnswer(const std::string& body) {
    std::lock_guard<std::mutex> lock(mMutex);
    mFixedAnswer = body;
    mHasFixedAnswer = true;
}

void ScoreServer::ClearFixedAnswer() {
    std::lock_guard<std::mutex> lock(mMutex);
    mHasFixedAnswer = false;
}

void ScoreServer::AddTable(const std::string& id, const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    mTables.emplace_back(id, name);
}

void ScoreServer::AddAccount(const std::string& name, const std::string& password) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAccounts[name] = password;
}

// Keeps the list sorted from best to worst, which needs every insertion to go through this search.
// Equal scores stay in order of arrival: a new 70 added to 90, 70, 70 lands last.
void ScoreServer::AddScore(const std::string& type, const ScoreRow& row) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<ScoreRow>& rows = mScores[type];
    auto place = rows.begin();
    while (place != rows.end() && place->score >= row.score)
        ++place;
    rows.insert(place, row);
}

std::vector<Request> ScoreServer::GetRequests() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

std::vector<ScoreRow> ScoreServer::GetScores(const std::string& type) const {
    std::lock_guard<std::mutex> lock(mMutex);
    // Uses find because indexing the map would add an empty list for an unknown type, and cannot
    // be done in a const method.
    const auto found = mScores.find(type);
    return found == mScores.end() ? std::vector<ScoreRow>() : found->second;
}

void ScoreServer::Serve() {
    while (!mStopping.load()) {
        pollfd p{mListenFd, POLLIN, 0};
        // A timeout and a poll error both lead back to the check of mStopping, at most one
        // interval later.
        if (poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = accept(mListenFd, nullptr, nullptr);
        if (fd >= 0)
            HandleConnection(fd);
    }
}

void ScoreServer::HandleConnection(int fd) {
    Connection connection(fd, static_cast<SSL_CTX*>(mTls));
    if (connection.IsBroken())
        return;
    std::string data;
    char buffer[16384];
    size_t headerEnd = std::string::npos;
    // The search runs before the size check, so a header completed by the last permitted read
    // still counts. Without a blank line by then, the connection is dropped unanswered.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < kMaxRequestBytes) {
        const int n = connection.Read(buffer, sizeof buffer, mStopping);
        if (n < 0)
            return;
        data.append(buffer, size_t(n));
    }
    if (headerEnd == std::string::npos)
        return;

    Request request;
    const std::string head = data.substr(0, headerEnd);
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    // The target lies between the first and last space. In "GET /a?b=1 HTTP/1.1" they are at 3 and
    // 10, which gives the 6 characters from position 4.
    const size_t space1 = line.find(' '), space2 = line.rfind(' ');
    request.method = line.substr(0, space1);
    const std::string target = line.substr(space1 + 1, space2 - space1 - 1);
    const size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos)
        AddPairs(target.substr(question + 1), &request.params);
    size_t contentLength = 0;
    // Here at points to the line break before a header, hence the steps of 2. It is npos when the
    // request line stands alone, and becomes npos after the last header.
    for (size_t at = lineEnd; at != std::string::npos && at < head.size();) {
        const size_t next = head.find("\r\n", at + 2);
        const std::string header = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        const size_t colon = header.find(':');
        if (colon != std::string::npos) {
            std::string value = header.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(header.substr(0, colon), value);
            if (strcasecmp(header.substr(0, colon).c_str(), "Content-Length") == 0)
                contentLength = size_t(std::strtoul(value.c_str(), nullptr, 10));
        }
        at = next;
    }
    // The reads above may have gone past the blank line, so the body starts with what is already
    // in data and only the rest is fetched.
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < contentLength && request.body.size() < kMaxRequestBytes) {
        const int n = connection.Read(buffer, sizeof buffer, mStopping);
        if (n < 0)
            return;
        request.body.append(buffer, size_t(n));
    }
    for (const auto& [name, value] : request.headers)
        if (strcasecmp(name.c_str(), "Content-Type") == 0 && value.find("x-www-form-urlencoded") != std::string::npos)
            AddPairs(request.body, &request.params);

    int status = 200;
    const std::string answer = Answer(request, &status);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Recorded after Answer, which may still fill in fields of the request, and before
        // anything is sent, so a caller that has received a reply finds its request in
        // GetRequests.
        mRequests.push_back(request);
    }
    if (mLogRequests) {
        std::string shown = request.method + " " + request.path;
        for (const auto& [name, value] : request.params) {
            shown += ' ';
            shown += name;
            shown += '=';
            if (name == "score")
                shown += std::to_string(value.size()) + " bytes";
            else
                shown += value;
        }
        // Masking works on a copy, so the recorded request keeps the full text. The 10 is the
        // length of the searched text; if the closing quote is missing, everything after the
        // opening one is replaced.
        std::string deciphered = request.deciphered;
        const size_t password = deciphered.find("password=\"");
        if (password != std::string::npos)
            deciphered.replace(password + 10, deciphered.find('"', password + 10) - password - 10, "****");
        std::printf("%s%s%s\n", shown.c_str(), deciphered.empty() ? "" : "\n  ", deciphered.c_str());
        std::fflush(stdout);
    }

    // Read once, so a change by SetFault midway cannot mix two faults in one reply.
    const Fault fault = mFault.load();
    if (fault == Fault::Silent) {
        // Reads and discards until the client leaves or the server stops. Other clients wait
        // meanwhile, as there is one serving thread.
        char ignored[256];
        while (connection.Read(ignored, sizeof ignored, mStopping) >= 0) {
        }
        return;
    }
    if (fault == Fault::Slow) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(mSlowMs.load());
        // Sleeps in short slices so that Stop need not wait out the whole delay.
        while (!mStopping.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string type =
        status == 200 && answer.compare(0, 1, "<") == 0 && answer.find("<html") == std::string::npos ? "text/xml"
                                                                                                     : "text/html";
    if (fault == Fault::Huge) {
        connection.Write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n<hiscore>");
        // No length was stated, so the client cannot tell where the body ends; chunks go out until
        // a write fails or the server stops.
        const std::string chunk(65536, 'x');
        while (!mStopping.load() && connection.Write(chunk)) {
        }
        return;
    }
    // CutShort promises 100 bytes more than it sends: a 250-byte answer is announced as 350, and
    // the connection closes after 250.
    std::string header = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + std::to_string(answer.size() + (fault == Fault::CutShort ? 100 : 0)) +
                         "\r\nConnection: close\r\n\r\n";
    connection.Write(header + answer);
}

}  // namespace tw::scoreserver
