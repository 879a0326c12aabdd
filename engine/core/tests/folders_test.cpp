// The game's folders: the application data folder and full paths from the working folder.
#include "engine/core/folders.h"
#include "engine/core/global_settings.h"
#include "engine/core/tests/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Points the XDG variables at a temporary folder and checks the paths built from them. The lookups
// return 0 on success, -1 without a name or buffer, and the size needed when the buffer is too
// small. The application data folder is created only when its path fits.
TEST(Folders, AppDataFolderAddsPublisherAndGameAndMakesThem) {
    const std::string root = MakeTestFolder();
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (root + "/desk/").c_str(), 1);

    char small[8];
    const std::string expected = root + "/data/Quillbrook/Furrowdale/";
    // The size counts the terminating null, so a caller can allocate exactly this much and ask
    // again.
    EXPECT_EQ(GetAppDataFolder(false, "Furrowdale", small, sizeof small), static_cast<int>(expected.size()) + 1);
    EXPECT_FALSE(std::filesystem::exists(expected));  // nothing made when it does not fit

    char buffer[512];
    ASSERT_EQ(GetAppDataFolder(false, "Furrowdale", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));

    SetGlobalSetting("publisher", "Other House");
    // A true first argument adds the shared level, and the stored publisher replaces the default
    // one.
    ASSERT_EQ(GetAppDataFolder(true, "Furrowdale", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), root + "/data/tanglewood-common/Other House/Furrowdale/");
    // Settings are process-wide; a publisher left behind would change the paths of later tests.
    ClearGlobalSettings();

    EXPECT_EQ(GetAppDataFolder(false, nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(GetAppDataFolder(false, "x", nullptr, 0), -1);

    ASSERT_EQ(GetDesktopFolder(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), root + "/desk");  // no trailing separator
    EXPECT_EQ(GetDesktopFolder(small, 2), static_cast<int>((root + "/desk").size()) + 1);
}

TEST(Folders, FullPathIsBasedOnTheWorkingFolder) {
    EXPECT_STREQ(GetFullPath("/abs/x").CStr(), "/abs/x");
    EXPECT_EQ(std::string(GetFullPath("rel/x").CStr()), std::filesystem::current_path().string() + "/rel/x");
    // An empty path stays empty instead of becoming the working folder.
    EXPECT_STREQ(GetFullPath("").CStr(), "");
}
