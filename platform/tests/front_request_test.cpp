// A second start's request to come to the front: what the listener finds at its path, what it
// takes as a request, and where the path is too long for a socket's address.
#include "platform/instance/front_request.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tw::platform;
namespace fs = std::filesystem;

namespace {

// The user the tests send as, to see another user's request dropped.
constexpr uid_t kNobody = 65534;

// Each test's own lock folder, so that parallel tests never meet each other's socket.
class FrontRequest : public testing::Test {
protected:
    void SetUp() override { UseRuntimeFolder(MakeTempFolder("frontrequest") + "/run"); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    void UseRuntimeFolder(const std::string& folder) {
        mRuntime = folder;
        fs::create_directories(mRuntime);
        setenv("XDG_RUNTIME_DIR", mRuntime.c_str(), 1);
    }
    std::string Path(const std::string& name = "game") const { return mRuntime + "/" + name + ".front"; }

    std::string mRuntime;
};

int OpenDescriptors() {
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (folder && readdir(folder))
        ++count;
    if (folder)
        closedir(folder);
    return count;
}

// Sends BYTES to the socket at PATH as they are, with a descriptor of this process along when
// asked; false when the kernel refused them.
bool SendRaw(const std::string& path, const std::string& bytes, bool withDescriptor = false) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr header{};
    header.msg_name = &address;
    header.msg_namelen = sizeof(address);
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (withDescriptor) {
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        memcpy(CMSG_DATA(rights), &fd, sizeof(int));
    }
    const bool sent = sendmsg(fd, &header, MSG_DONTWAIT) >= 0;
    close(fd);
    return sent;
}

}  // namespace

// Asked once, the listener answers once; its socket is the user's alone and goes with it, after
// which asking finds nobody.
TEST_F(FrontRequest, OneRequestIsTakenOnceAndTheSocketIsTheUsersAlone) {
    EXPECT_FALSE(AskToComeToFront("game")) << "nobody listens yet";
    {
        FrontRequestListener listener;
        ASSERT_TRUE(listener.Listen("game"));
        struct stat info {};
        ASSERT_EQ(lstat(Path().c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_uid, getuid());

        EXPECT_FALSE(listener.TakeRequest());
        ASSERT_TRUE(AskToComeToFront("game"));
        ASSERT_TRUE(AskToComeToFront("game"));
        EXPECT_TRUE(listener.TakeRequest()) << "two requests before a look are one";
        EXPECT_FALSE(listener.TakeRequest());
        EXPECT_FALSE(AskToComeToFront("another")) << "another game's copies are not asked";
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path())));
    EXPECT_FALSE(AskToComeToFront("game"));
}

// What an earlier run or anyone else left at the path: a copy killed before it could remove its
// socket, a link (removed, never followed), a file that is no socket (left alone: no listening).
TEST_F(FrontRequest, WhatStandsAtThePathIsReplacedOnlyWhenItIsASocketOrALink) {
    const std::string elsewhere = mRuntime + "/../elsewhere.txt";
    std::ofstream(elsewhere) << "kept";
    enum class Found { Socket, Link, LinkToNothing, File, Folder };
    struct Case {
        const char* what;
        Found found;
        bool listens;
    };
    const Case cases[] = {
        {"a killed copy's socket", Found::Socket, true},
        {"a link to a file", Found::Link, true},
        {"a link to nothing", Found::LinkToNothing, true},
        {"a plain file", Found::File, false},
        {"a folder", Found::Folder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path();
        fs::remove_all(path);
        switch (c.found) {
        case Found::Socket: {
            FrontRequestListener killed;
            ASSERT_TRUE(killed.Listen("game"));
            fs::rename(path, path + ".kept");  // the destructor cannot remove it: as if killed
        }
            fs::rename(path + ".kept", path);
            break;
        case Found::Link: fs::create_symlink(elsewhere, path); break;
        case Found::LinkToNothing: fs::create_symlink(mRuntime + "/none", path); break;
        case Found::File: std::ofstream(path) << "someone's"; break;
        case Found::Folder: fs::create_directories(path + "/inside"); break;
        }
        EXPECT_FALSE(AskToComeToFront("game")) << "nobody is behind it";
        FrontRequestListener listener;
        EXPECT_EQ(listener.Listen("game"), c.listens);
        EXPECT_EQ(AskToComeToFront("game"), c.listens);
        EXPECT_EQ(listener.TakeRequest(), c.listens);
        std::ifstream kept(elsewhere);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
        if (c.found == Found::File) {
            std::ifstream file(path);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "someone's");
        }
    }
}

// Only the request itself counts: anything else sent to the socket is read, dropped and answers
// nothing, descriptors passed along are closed, and a flood costs each look a few reads at most
// and holds a request back only until the flood is read.
TEST_F(FrontRequest, AnythingButTheRequestIsDroppedWithoutWaiting) {
    FrontRequestListener listener;
    ASSERT_TRUE(listener.Listen("game"));
    const std::string garbage[] = {"", "f", "fron", "FRONT", "front\n", "frontfront", std::string(60000, 'x'),
                                   std::string("fr\0nt", 5)};
    for (const std::string& bytes : garbage)
        ASSERT_TRUE(SendRaw(Path(), bytes)) << bytes.size() << " bytes";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(listener.TakeRequest());
    EXPECT_FALSE(listener.TakeRequest());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "never waits";

    const int descriptors = OpenDescriptors();
    ASSERT_TRUE(SendRaw(Path(), "front", true));
    EXPECT_TRUE(listener.TakeRequest()) << "the request, with a descriptor along";
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the descriptor sent along is not kept";

    int flood = 0;
    while (flood < 10000 && SendRaw(Path(), "junk"))
        ++flood;
    EXPECT_FALSE(AskToComeToFront("game")) << "the socket's queue is full";
    EXPECT_FALSE(listener.TakeRequest());
    ASSERT_TRUE(AskToComeToFront("game")) << "each look makes room";
    bool taken = false;
    for (int look = 0; look * 8 < flood + 8 && !taken; ++look)
        taken = listener.TakeRequest();
    EXPECT_TRUE(taken) << "a request behind a flood of " << flood << " is seen";
}

// Another user reaches neither the socket (its mode) nor, where the socket lets everyone in, the
// window: the kernel names the sender and only this user's requests count.
TEST_F(FrontRequest, AnotherUsersRequestChangesNothing) {
    if (geteuid() != 0)
        GTEST_SKIP() << "sending as another user needs root";
    FrontRequestListener listener;
    ASSERT_TRUE(listener.Listen("game"));
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "the socket opened to everyone" : "the socket as made");
        if (open)
            fs::permissions(Path(), fs::perms::all);
        const pid_t child = fork();
        if (child == 0) {
            if (setuid(kNobody) != 0)
                _exit(2);
            _exit(SendRaw(Path(), "front") ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), open ? 1 : 0) << "sent";
        EXPECT_FALSE(listener.TakeRequest());
    }
}

// A runtime folder too deep for a socket's address is reached through its descriptor; a name too
// long even so leaves the game without the request, said in the log, and nothing is cut short.
TEST_F(FrontRequest, APathTooLongForASocketsAddressIsReachedOrRefusedNeverCut) {
    UseRuntimeFolder(mRuntime + "/" + std::string(60, 'd') + "/" + std::string(60, 'e'));
    ASSERT_GT(Path().size(), sizeof(sockaddr_un::sun_path));
    {
        FrontRequestListener listener;
        ASSERT_TRUE(listener.Listen("game"));
        EXPECT_TRUE(fs::is_socket(Path()));
        ASSERT_TRUE(AskToComeToFront("game"));
        EXPECT_TRUE(listener.TakeRequest());
    }
    const std::string longName(100, 'n');
    testing::internal::CaptureStderr();
    FrontRequestListener listener;
    EXPECT_FALSE(listener.Listen(longName));
    EXPECT_FALSE(AskToComeToFront(longName));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("FrontRequestListener::Listen: "), std::string::npos) << said;
    EXPECT_NE(said.find("too long for a socket's address"), std::string::npos) << said;
    for (const fs::directory_entry& entry : fs::directory_iterator(mRuntime))
        EXPECT_FALSE(entry.is_socket()) << entry.path();
}
