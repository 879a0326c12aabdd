// The loopback score server, a log folder and HTTP limits for the online tests. Nothing
// leaves the machine: the client refuses every host but the loopback addresses.
#pragma once
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/tests/test_folder.h"
#include "engine/online/http_options.h"
#include "engine/online/http_workers.h"
#include "tools/score_server/score_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

inline constexpr const char* kTestKey = "RoqvTbeKpJJJ";

class OnlineTest : public testing::Test {
protected:
    void SetUp() override {
        mFolder = MakeTestFolder();
        std::filesystem::create_directories(mFolder + "/user");
        ClearAssetNameMap();
        SetPathRoots((mFolder + "/user").c_str(), (mFolder + "/user").c_str(), (mFolder + "/user").c_str());
        SetLogFolder(mFolder.c_str());
        mSavedOptions = HttpOptions();
        HttpOptions().loopbackOnly = true;
        // Generous: sanitizer builds on a loaded machine are slow, and a test only waits for
        // as long as a transfer really takes.
        HttpOptions().connectTimeoutMs = 10000;
        HttpOptions().totalTimeoutMs = 20000;
        ASSERT_TRUE(mServer.Start());
    }
    void TearDown() override {
        StopHttpWorkers();
        mServer.Stop();
        HttpOptions() = mSavedOptions;
        SetLogFolder(nullptr);
        ClearAssetNameMap();
        SetPathRoots("", "", "");
        std::filesystem::remove_all(mFolder);
    }

    // Polls until the condition holds or the time runs out, as a game polls once a frame.
    static bool WaitUntil(const std::function<bool()>& done, int ms = 30000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string LogText() const {
        std::ifstream file(mFolder + "/logfile.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string mFolder;
    THttpOptions mSavedOptions;
    tw::scoreserver::ScoreServer mServer{kTestKey};
};
