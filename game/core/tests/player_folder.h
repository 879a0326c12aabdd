// A fresh user and common folder for a test of the player's files, removed afterwards.
#pragma once
#include "engine/core/path_map.h"
#include "engine/core/tests/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Points the engine's path roots at a temporary tree, so code under test resolves its user and
// common paths there, while the static helpers reach the same files directly through
// std::filesystem and streams. A derived fixture that overrides SetUp must call this one before
// using UserFile or CommonFile, which build on mRoot.
class PlayerFolderTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = MakeTestFolder();
        std::filesystem::create_directories(mRoot + "/user");
        std::filesystem::create_directories(mRoot + "/common");
        ClearAssetNameMap();  // names resolved for an earlier test's folders
        // The desktop root is named but its folder is not created here.
        SetPathRoots((mRoot + "/user").c_str(), (mRoot + "/common").c_str(), (mRoot + "/desktop").c_str());
    }
    void TearDown() override {
        ClearAssetNameMap();
        SetPathRoots("", "", "");
        std::filesystem::remove_all(mRoot);
    }

    std::string UserFile(const std::string& name) const { return mRoot + "/user/" + name; }
    std::string CommonFile(const std::string& name) const { return mRoot + "/common/" + name; }
    static void Write(const std::string& path, const std::string& text) {
        // Binary mode keeps "\r\n" and high bytes exactly as given; the temporary stream closes at
        // the end of the statement, so the text can be read back at once.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as "", the same as an empty one; Exists tells them apart.
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    std::string mRoot;
};
