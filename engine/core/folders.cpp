// Folder look-ups made at start-up.
#include "engine/core/folders.h"

#include "engine/core/global_settings.h"
#include "platform/os/os.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

// Builds absolute folder and file paths from the platform's folders. The two functions that fill a
// caller's buffer finish through CopyOut, which writes the text with its terminator or, for a null
// or short buffer, writes nothing and returns the size needed. GetFullPath stands apart and
// returns its text directly.
int CopyOut(const std::string& text, char* buffer, int size) {
    const int needed = static_cast<int>(text.size()) + 1;
    if (!buffer || size < needed)
        return needed;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

}  // namespace

TString GetFullPath(const char* name) {
    if (!name || !*name)
        return TString("");
    if (name[0] == '/')
        return TString(name);
    const std::string folder = tw::platform::WorkingFolder();  // ends with '/'
    if (folder.empty())
        return TString("");
    return TString((folder + name).c_str());
}

int GetAppDataFolder(bool common, const char* gameName, char* buffer, int size) {
    if (!gameName || !buffer)
        return -1;
    std::string root = common ? tw::platform::CommonDataRoot() : tw::platform::UserDataRoot();
    if (root.empty() || !tw::platform::MakeFolders(root))
        return -1;
    if (root.back() != '/')
        root += '/';
    const TString publisherSetting = GetGlobalSetting(kSettingPublisher, "");
    const std::string publisher =
        publisherSetting.IsEmpty() ? std::string("Quillbrook/") : std::string(publisherSetting.CStr()) + "/";
    const std::string publisherFolder = root + publisher;
    const std::string gameFolder = publisherFolder + gameName + "/";
    // Tested before the two folders are made, so a short buffer creates neither. Root "/data/",
    // publisher "abc" and game "pop" give 14 characters, so 15 bytes are needed.
    if (size < static_cast<int>(gameFolder.size()) + 1)
        return static_cast<int>(gameFolder.size()) + 1;
    // mkdir makes one level at a time, so the publisher folder comes first; existing folders stay
    // as they are.
    mkdir(publisherFolder.c_str(), 0755);
    mkdir(gameFolder.c_str(), 0755);
    return CopyOut(gameFolder, buffer, size);
}

int GetDesktopFolder(char* buffer, int size) {
    std::string desktop = tw::platform::DesktopFolder();
    if (desktop.empty())
        return -1;
    // The length test keeps a lone "/" from becoming empty.
    while (desktop.size() > 1 && desktop.back() == '/')
        desktop.pop_back();
    return CopyOut(desktop, buffer, size);
}
