// A temporary asset tree and log for the script host tests, removed again afterwards, and a
// fixed application clock so scheduled scripts run when a test says so.
#pragma once
#include "engine/core/asset_manager.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// Gives each test its own folder tree, log, asset manager and fixed clock, and puts the
// process-wide settings back afterwards. SetUp creates the folders before pointing the log, path
// roots and asset folder at them, and makes the asset manager last but for the clock. Tests add
// files with WriteAsset and judge reported errors by searching the log text. A derived fixture
// that overrides SetUp or TearDown has to call these as well.
class ScriptHostTest : public testing::Test {
protected:
    // Time stands still unless a test changes this value. It is static because the time source is
    // a plain function with no access to the fixture.
    static inline uint32_t sNow = 5000;
    static uint32_t Now() { return sNow; }

    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep test processes running at the same time
        // out of each other's folders.
        mRoot = testing::TempDir() + "scripthost-" + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(getpid());
        std::filesystem::remove_all(mRoot);
        for (const char* sub : {"user", "common", "desktop", "assets", "log"})
            std::filesystem::create_directories(mRoot + "/" + sub);
        mOldFolder = std::filesystem::current_path().string();
        std::filesystem::current_path(mRoot);
        SetLogFolder((mRoot + "/log").c_str());
        ClearAssetNameMap();
        ParseHiddenAssetList("-*", true);
        SetPathRoots((mRoot + "/user").c_str(), (mRoot + "/common").c_str(), (mRoot + "/desktop").c_str());
        SetAssetFolder((mRoot + "/assets").c_str());
        mAssets = std::make_unique<TAssetManager>();
        SetApplicationTimeSource(&Now);
    }

    void TearDown() override {
        // The assets go while the log folder is still set, and the working directory is restored
        // before the tree is deleted; otherwise the next SetUp would ask for a current directory
        // that no longer exists.
        SetApplicationTimeSource(nullptr);
        mAssets.reset();
        SetLogFolder(nullptr);
        ClearAssetNameMap();
        std::filesystem::current_path(mOldFolder);
        std::filesystem::remove_all(mRoot);
    }

    void WriteAsset(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(mRoot) / "assets" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        // The name map is rebuilt after each write so that it takes in the new file.
        BuildAssetNameMap();
    }

    std::string LogText() {
        std::ifstream in(mRoot + "/log/logfile.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int CountLogged(const std::string& what) {
        const std::string text = LogText();
        int count = 0;
        // The search resumes one character after each hit, so overlapping matches count too:
        // \"aa\" occurs twice in \"aaa\". Counts cover the whole log since SetUp.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    std::string mRoot;
    std::string mOldFolder;
    std::unique_ptr<TAssetManager> mAssets;
};
