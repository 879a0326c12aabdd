// Temporary folders for tests: made fresh under the test temp directory, named after the test
// and the process, and removed with everything in them when the test process ends (ctest runs
// every test in a process of its own).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace tw::testing_support {

class TempFolderJanitor {
public:
    static TempFolderJanitor& Get() {
        static TempFolderJanitor janitor;
        return janitor;
    }
    void Add(const std::filesystem::path& folder) {
        std::lock_guard<std::mutex> lock(mMutex);
        mFolders.push_back(folder);
    }
    ~TempFolderJanitor() {
        // A test may have left the working folder inside one of them: step out first.
        std::error_code error;
        std::filesystem::current_path(::testing::TempDir(), error);
        for (const std::filesystem::path& folder : mFolders)
            std::filesystem::remove_all(folder, error);
    }

private:
    std::mutex mMutex;
    std::vector<std::filesystem::path> mFolders;
};

}  // namespace tw::testing_support

// <temp dir>/<prefix>_<test name>_<pid>, empty; the path has no trailing separator.
inline std::string MakeTempFolder(const std::string& prefix) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "_" + (info ? std::string(info->test_suite_name()) + "_" + info->name() : "") + "_" +
                       std::to_string(getpid());
    for (char& c : name)
        if (c == '/')
            c = '_';
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / name;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    tw::testing_support::TempFolderJanitor::Get().Add(folder);
    return folder.string();
}
