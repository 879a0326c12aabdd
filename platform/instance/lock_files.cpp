// The folder of the instance files, one per user.
#include "platform/instance/lock_files.h"

#include "platform/log/log_sink.h"
#include "platform/os/os.h"

#include <unistd.h>

#include <cstdlib>

namespace tw::platform {

std::string InstanceFilePath(const std::string& name, const char* suffix) {
    std::string folder;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        folder = runtime;
    else
        folder = "/tmp/tanglewood-" + std::to_string(getuid());
    if (!MakeFolders(folder)) {
        LogLine("InstanceFilePath: cannot create %s", folder.c_str());
        return "";
    }
    std::string safeName = name;
    for (char& c : safeName)
        if (c == '/')
            c = '_';
    return folder + "/" + safeName + suffix;
}

}  // namespace tw::platform
