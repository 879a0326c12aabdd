// A second start's request to come to the front: what the listener finds at its path, what it
// takes as a request, and where the path is too long for a socket's address.
#include "platform/instance/front_request.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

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

// The address of the socket at PATH, reached through its folder's descriptor (held open as long
// as this lives) so that a deep temporary folder fits the address.
class TestAddress {
public:
    explicit TestAddress(const std::string& path) {
        const size_t slash = path.rfind('/');
        mFolder = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        address.sun_family = AF_UNIX;
        const std::string through = "/proc/self/fd/" + std::to_string(mFolder) + path.substr(slash);
        strncpy(address.sun_path, through.c_str(), sizeof(address.sun_path) - 1);
    }
    ~TestAddress() { close(mFolder); }
    TestAddress(const TestAddress&) = delete;
    TestAddress& operator=(const TestAddress&) = delete;
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address); }

    sockaddr_un address{};

private:
    int mFolder = -1;
};

// Sends BYTES to the socket at PATH as they are, with a descriptor of this process along when
// asked; false when the kernel refused them.
bool SendRaw(const std::string& path, const std::string& bytes, bool withDescriptor = false) {
    TestAddress to(path);
    sockaddr_un& address = to.address;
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

    // A queue kept full of junk is emptied at each look: room for all of it again.
    int flood = 0;
    while (flood < 10000 && SendRaw(Path(), "junk"))
        ++flood;
    ASSERT_GT(flood, 0);
    EXPECT_FALSE(listener.TakeRequest());
    int again = 0;
    while (again < flood && SendRaw(Path(), "junk"))
        ++again;
    EXPECT_EQ(again, flood) << "one look emptied the queue";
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

// A copy that quits removes its socket only while the socket at the path is still the one it
// bound: a file, a pipe or the socket of a copy started after the folder was emptied stays, and
// that copy can still be asked.
TEST_F(FrontRequest, AtQuitOnlyItsOwnSocketIsRemoved) {
    enum class Found { Removed, File, Pipe, NewerSocket };
    struct Case {
        const char* what;
        Found found;
    };
    const Case cases[] = {{"emptied by a cleaner", Found::Removed},
                          {"a file", Found::File},
                          {"a pipe", Found::Pipe},
                          {"a newer copy's socket", Found::NewerSocket}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto quitting = std::make_unique<FrontRequestListener>();
        ASSERT_TRUE(quitting->Listen("game"));
        ASSERT_EQ(unlink(Path().c_str()), 0);
        FrontRequestListener newer;
        switch (c.found) {
        case Found::Removed: break;
        case Found::File: std::ofstream(Path()) << "someone's"; break;
        case Found::Pipe: ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0); break;
        case Found::NewerSocket: ASSERT_TRUE(newer.Listen("game")); break;
        }
        const fs::file_status before = fs::symlink_status(Path());
        quitting.reset();
        EXPECT_EQ(fs::symlink_status(Path()).type(), before.type()) << "left as it was";
        if (c.found == Found::NewerSocket) {
            EXPECT_TRUE(AskToComeToFront("game"));
            EXPECT_TRUE(newer.TakeRequest());
        }
        if (c.found == Found::File) {
            std::ifstream file(Path());
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "someone's");
        }
        if (c.found != Found::NewerSocket)
            fs::remove(Path());
    }
}

namespace {

// Sends "front" on a socket connected to PATH without a pause until STOP, each send not waiting.
// Returns the number of requests the kernel took.
int SendNonstop(const std::string& path, const std::atomic<bool>& stop) {
    const TestAddress to(path);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int sent = 0;
    if (connect(fd, to.Get(), sizeof(to.address)) == 0)
        while (!stop)
            sent += send(fd, "front", 5, MSG_DONTWAIT) == 5;
    close(fd);
    return sent;
}

}  // namespace

// A program of the user's asking nonstop is one burst: answered once, however long it goes on.
// A real second start meanwhile, or one that finds the queue full, waits for the next look,
// which empties the queue, and gets through. Asked again after a quiet second, it answers again.
TEST_F(FrontRequest, AFloodIsAnsweredOnceAndASecondStartGetsThroughAFullQueue) {
    FrontRequestListener listener;
    ASSERT_TRUE(listener.Listen("game"));

    int queued = 0;
    while (queued < 10000 && SendRaw(Path(), "front"))
        ++queued;
    std::future<bool> waiting = std::async(std::launch::async, [] { return AskToComeToFront("game"); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the full queue holds the start up";
    EXPECT_TRUE(listener.TakeRequest()) << queued << " requests are one";
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(waiting.get()) << "the look made room";
    EXPECT_FALSE(listener.TakeRequest()) << "that start's request came within the burst";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));

    std::atomic<bool> stop = false;
    std::future<int> flood = std::async(std::launch::async, SendNonstop, Path(), std::cref(stop));
    std::future<bool> start;
    int answers = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto now = begin; now - begin < std::chrono::milliseconds(2500); now = std::chrono::steady_clock::now()) {
        if (!start.valid() && now - begin > std::chrono::milliseconds(500))
            start = std::async(std::launch::async, [] { return AskToComeToFront("game"); });
        answers += listener.TakeRequest() ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    EXPECT_GT(flood.get(), 1000) << "requests sent in the flood";
    answers += listener.TakeRequest() ? 1 : 0;
    EXPECT_EQ(answers, 1) << "two and a half seconds of requests are one burst";
    EXPECT_TRUE(start.get()) << "a second start gets through the flood";

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(AskToComeToFront("game"));
    EXPECT_TRUE(listener.TakeRequest()) << "after a quiet second, a new request is answered";
}

// Socket paths about the size of an address's path field (108 bytes, its end included): one that
// fits is used as it stands, the rest through the folder's descriptor; where even that path does
// not fit, the game goes without the request and says so. Nothing is cut or copied past the end.
TEST_F(FrontRequest, PathsAboutTheAddressSizeAreReachedOrRefusedNeverCut) {
    constexpr size_t kField = sizeof(sockaddr_un::sun_path);
    ASSERT_EQ(kField, 108u);
    char shortBase[] = "/tmp/twfrontXXXXXX";
    ASSERT_NE(mkdtemp(shortBase), nullptr);
    tw::testing_support::TempFolderJanitor::Get().Add(shortBase);
    const std::string suffix = ".front";

    // The socket's own path, 107, 108 and 109 bytes long: all are reached.
    for (const size_t length : {kField - 1, kField, kField + 1}) {
        SCOPED_TRACE(std::to_string(length) + " bytes");
        const std::string name = "game";
        const std::string folder = std::string(shortBase) + "/" +
                                   std::string(length - strlen(shortBase) - 2 - name.size() - suffix.size(), 'p');
        UseRuntimeFolder(folder);
        ASSERT_EQ(Path(name).size(), length);
        testing::internal::CaptureStderr();
        {
            FrontRequestListener listener;
            EXPECT_TRUE(listener.Listen(name));
            EXPECT_TRUE(fs::is_socket(Path(name)));
            EXPECT_TRUE(AskToComeToFront(name));
            EXPECT_TRUE(listener.TakeRequest());
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(fs::exists(fs::symlink_status(Path(name))));
    }

    // Through the folder's descriptor, "/proc/self/fd/N/<name>.front" 107, 108 and 109 bytes long:
    // only the first fits. N is the lowest free descriptor, the one the listener opens.
    UseRuntimeFolder(std::string(shortBase) + "/" + std::string(120, 'd'));
    for (const size_t length : {kField - 1, kField, kField + 1}) {
        SCOPED_TRACE(std::to_string(length) + " bytes through the descriptor");
        testing::internal::CaptureStderr();  // holds a descriptor of its own
        const int probe = open("/", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        close(probe);
        const std::string through = "/proc/self/fd/" + std::to_string(probe) + "/";
        const std::string name(length - through.size() - suffix.size(), 'n');
        const bool fits = length < kField;
        {
            FrontRequestListener listener;
            EXPECT_EQ(listener.Listen(name), fits);
            EXPECT_EQ(AskToComeToFront(name), fits);
            EXPECT_EQ(listener.TakeRequest(), fits);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        if (!fits) {
            EXPECT_NE(said.find("FrontRequestListener::Listen: " + Path(name) + " is too long for a socket's address"),
                      std::string::npos)
                << said;
            EXPECT_EQ(said.find("cannot listen"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(Path(name))));
    }
}
