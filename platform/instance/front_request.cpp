// The request to come to the front as a datagram on a Unix socket: one message is whole or not
// there, so the listener never waits for the rest of one, and the kernel names its sender.
#include "platform/instance/front_request.h"

#include "platform/instance/lock_files.h"
#include "platform/log/log_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tw::platform {

namespace {

constexpr char kRequest[] = "front";
constexpr size_t kRequestLength = sizeof(kRequest) - 1;
// Each look empties the queue, so a sender that keeps it full cannot shut a second start out;
// a sender faster than the reads cannot hold the frame up past this many.
constexpr int kMostPerCall = 256;
// Requests that follow each other closer than this are one burst, answered once.
constexpr auto kBurstGap = std::chrono::milliseconds(1000);
// How long a second start waits for room in a running copy's full queue.
constexpr auto kLongestAsk = std::chrono::milliseconds(2000);

// A socket's address for a path. A path longer than an address holds (a deep runtime folder) is
// reached through the folder's descriptor, "/proc/self/fd/N/<file>", open while the address is.
class SocketAddress {
public:
    explicit SocketAddress(const std::string& path) {
        mAddress.sun_family = AF_UNIX;
        std::string usable = path;
        if (usable.size() >= sizeof(mAddress.sun_path)) {
            const size_t slash = path.rfind('/');
            mFolder = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (mFolder < 0)
                return;
            usable = "/proc/self/fd/" + std::to_string(mFolder) + path.substr(slash);
            if (usable.size() >= sizeof(mAddress.sun_path))
                return;
        }
        memcpy(mAddress.sun_path, usable.c_str(), usable.size() + 1);
        mLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + usable.size() + 1);
    }
    ~SocketAddress() {
        if (mFolder >= 0)
            close(mFolder);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool IsValid() const { return mLength > 0; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&mAddress); }
    socklen_t Length() const { return mLength; }

private:
    sockaddr_un mAddress{};
    socklen_t mLength = 0;
    int mFolder = -1;
};

// Descriptors passed along with a datagram are closed unread.
void CloseSentDescriptors(msghdr& header) {
    for (cmsghdr* part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            memcpy(&fd, CMSG_DATA(part) + i * sizeof(int), sizeof(int));
            close(fd);
        }
    }
}

bool SentByThisUser(msghdr& header) {
    for (cmsghdr* part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part))
        if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_CREDENTIALS &&
            part->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
            ucred sender;
            memcpy(&sender, CMSG_DATA(part), sizeof(sender));
            return sender.uid == getuid();
        }
    return false;
}

}  // namespace

FrontRequestListener::~FrontRequestListener() { Close(); }

void FrontRequestListener::Close() {
    if (mFd < 0)
        return;
    // Only this copy's own socket is removed: what stands there now may be anyone's file, or the
    // socket of a copy started after the folder was emptied. While this socket is open its file
    // cannot be freed, so no other file can have its device and inode.
    struct stat found {};
    if (lstat(mPath.c_str(), &found) == 0 && S_ISSOCK(found.st_mode) && found.st_dev == mDevice &&
        found.st_ino == mInode)
        unlink(mPath.c_str());
    close(mFd);
    mFd = -1;
}

bool FrontRequestListener::Listen(const std::string& name) {
    if (mFd >= 0)
        return true;
    const std::string path = InstanceFilePath(name, ".front");
    if (path.empty())
        return false;
    struct stat found {};
    if (lstat(path.c_str(), &found) == 0) {
        if (!S_ISSOCK(found.st_mode) && !S_ISLNK(found.st_mode)) {
            LogLine("FrontRequestListener::Listen: %s is not a socket; a second start cannot bring this window "
                    "to the front", path.c_str());
            return false;
        }
        if (unlink(path.c_str()) != 0) {
            LogLine("FrontRequestListener::Listen: cannot remove the old %s: %s", path.c_str(), strerror(errno));
            return false;
        }
    }
    const SocketAddress address(path);
    if (!address.IsValid()) {
        LogLine("FrontRequestListener::Listen: %s is too long for a socket's address; a second start cannot bring "
                "this window to the front", path.c_str());
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // The socket's own mode becomes the file's at bind: no moment in which others may send.
    if (fd < 0 || fchmod(fd, 0600) != 0 || setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0 ||
        bind(fd, address.Get(), address.Length()) != 0) {
        LogLine("FrontRequestListener::Listen: cannot listen on %s: %s", path.c_str(), strerror(errno));
        if (fd >= 0)
            close(fd);
        return false;
    }
    struct stat bound {};
    if (lstat(path.c_str(), &bound) != 0) {
        LogLine("FrontRequestListener::Listen: cannot look at %s once bound: %s", path.c_str(), strerror(errno));
        close(fd);
        return false;
    }
    mFd = fd;
    mPath = path;
    mDevice = bound.st_dev;
    mInode = bound.st_ino;
    return true;
}

bool FrontRequestListener::TakeRequest() {
    bool asked = false;
    for (int i = 0; mFd >= 0 && i < kMostPerCall; ++i) {
        char text[kRequestLength + 1];
        iovec part{text, sizeof(text)};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(4 * sizeof(int))];
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        const ssize_t length = recvmsg(mFd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length < 0)
            break;
        CloseSentDescriptors(header);
        if (static_cast<size_t>(length) == kRequestLength && !(header.msg_flags & MSG_TRUNC) &&
            memcmp(text, kRequest, kRequestLength) == 0 && SentByThisUser(header))
            asked = true;
    }
    if (!asked)
        return false;
    const auto now = std::chrono::steady_clock::now();
    const bool newBurst = !mAskedBefore || now - mLastAsked >= kBurstGap;
    mAskedBefore = true;
    mLastAsked = now;
    return newBurst;
}

bool AskToComeToFront(const std::string& name) {
    const std::string path = InstanceFilePath(name, ".front");
    if (path.empty())
        return false;
    struct stat found {};
    if (lstat(path.c_str(), &found) != 0 || !S_ISSOCK(found.st_mode) || found.st_uid != getuid()) {
        LogLine("AskToComeToFront: no socket of this user's at %s", path.c_str());
        return false;
    }
    const SocketAddress address(path);
    if (!address.IsValid()) {
        LogLine("AskToComeToFront: %s is too long for a socket's address", path.c_str());
        return false;
    }
    // Connected, the socket can wait for room in the running copy's queue, which that copy empties
    // at each look: a full queue holds a second start up for a moment, not for good.
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool sent = false;
    int error = errno;
    if (fd >= 0 && connect(fd, address.Get(), address.Length()) != 0)
        error = errno;
    else if (fd >= 0) {
        const auto until = std::chrono::steady_clock::now() + kLongestAsk;
        while (!sent) {
            sent =
                send(fd, kRequest, kRequestLength, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(kRequestLength);
            error = errno;
            if (sent || (error != EAGAIN && error != EINTR))
                break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd room{fd, POLLOUT, 0};
            poll(&room, 1, static_cast<int>(left.count()) + 1);
        }
    }
    if (!sent)
        LogLine("AskToComeToFront: the running copy cannot be asked on %s: %s", path.c_str(), strerror(error));
    if (fd >= 0)
        close(fd);
    return sent;
}

}  // namespace tw::platform
