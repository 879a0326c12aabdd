// Opening a web page in a browser program, without a shell in between.
#include "platform/url/url.h"

#include "platform/log/log_sink.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <strings.h>

namespace tw::platform {

bool IsWebUrl(const std::string& url) {
    size_t schemeLength;
    if (strncasecmp(url.c_str(), "http://", 7) == 0)
        schemeLength = 7;
    else if (strncasecmp(url.c_str(), "https://", 8) == 0)
        schemeLength = 8;
    else
        return false;
    if (url.size() == schemeLength)
        return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f)
            return false;
    return true;
}

bool OpenWebUrl(const std::string& url, const std::string& program) {
    if (!IsWebUrl(url)) {
        LogLine("OpenWebUrl: refused to open a non-web address");
        return false;
    }
    const std::string& browser = program.empty() ? std::string("xdg-open") : program;
    // Everything the children need is prepared before fork: only exec and _exit run after it.
    const char* argv[] = {browser.c_str(), url.c_str(), nullptr};
    pid_t child = fork();
    if (child < 0) {
        LogLine("OpenWebUrl: cannot start %s", browser.c_str());
        return false;
    }
    if (child == 0) {
        // The middle child exits at once so that the browser is not left for us to reap.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno == EINTR)
            continue;
        // ECHILD: someone else reaped the middle child (SIGCHLD ignored); it was started.
        if (errno == ECHILD)
            return true;
        LogLine("OpenWebUrl: cannot wait for %s", browser.c_str());
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tw::platform
