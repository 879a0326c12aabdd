// Fresh folder roots, asset tree and path map for each file test.
#pragma once
#include "engine/core/path_map.h"
#include "engine/core/tests/test_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Gives every file test its own folder tree and points the engine's path roots and asset folder
// into it. The helpers take paths relative to mRoot and use the standard library, so they check
// the engine's file code independently.
class FileFixture : public testing::Test {
protected:
    void SetUp() override {
        mRoot = MakeTestFolder();
        for (const char* sub : {"user", "common", "desktop", "assets"})
            std::filesystem::create_directories(mRoot + "/" + sub);
        mOldFolder = std::filesystem::current_path().string();
        std::filesystem::current_path(mRoot);  // "final.txt" and "::" names are relative
        ClearAssetNameMap();
        ParseHiddenAssetList("-*", true);
        // The user root ends in a slash and the other two do not; names such as "user:data.bin"
        // and "common:a/b.txt" must resolve either way.
        SetPathRoots((mRoot + "/user/").c_str(), (mRoot + "/common").c_str(), (mRoot + "/desktop").c_str());
        SetAssetFolder((mRoot + "/assets").c_str());
    }
    void TearDown() override {
        std::filesystem::current_path(mOldFolder);
        // Reset here as well as in SetUp, because this state is process-wide and would outlive the
        // test.
        ClearAssetNameMap();
        ParseHiddenAssetList("-*", true);
    }

    void WriteFile(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(mRoot) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& relative) {
        std::ifstream in(std::filesystem::path(mRoot) / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& relative) {
        return std::filesystem::exists(std::filesystem::path(mRoot) / relative);
    }

    std::string mRoot;
    std::string mOldFolder;
};
