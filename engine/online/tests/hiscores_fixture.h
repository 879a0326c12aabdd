// A high-score client in a fresh working and user folder, talking to the loopback server.
#pragma once
#include "engine/core/global_settings.h"
#include "engine/online/hiscore_types.h"
#include "engine/online/qm_hiscores.h"
#include "engine/online/tests/online_fixture.h"

#include <unistd.h>

#include <memory>

// Gives each test a client that works inside a temporary folder. SetUp enters that folder, fills
// in the global settings and names the loopback server in hiscoreserver.txt. The client is made at
// the first Client() call, so a test can still change settings, mSaveCache or the module folder
// before it.
class HiscoresTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        mWorkingFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder);
        SetGlobalSetting("encryptionkey", kTestKey);
        SetGlobalSetting("gamename", "furrowdale");
        SetGlobalSetting("version", "1.2");
        mServer.AddTable("alltime", "All time");
        mServer.AddTable("week", "This week");
        PointAtServer(mServer.GetUrl());
    }
    void TearDown() override {
        // The client goes first, while the settings, folders and server it works with still exist.
        mClient.reset();
        ClearGlobalSettings();
        TQmHiscores::SetLocalServerFolder("");
        // The test folder is left before the base class deletes it.
        std::filesystem::current_path(mWorkingFolder);
        OnlineTest::TearDown();
    }

    void PointAtServer(const std::string& url) { std::ofstream(mFolder + "/hiscoreserver.txt") << url << "\r\n"; }
    TQmHiscores& Client() {
        if (!mClient) {
            mClient = std::make_unique<TQmHiscores>(mSaveCache);
            mClient->SetField(kHiscoreFieldPlayer, "Anna");
            mClient->SetField(kHiscoreFieldMode, "furrowdale_story");
        }
        return *mClient;
    }
    void Restart() { mClient.reset(); }
    // Polls as a screen does, once a frame, with the screens' 512-byte buffer.
    int PollToEnd(bool* scoreFlag = nullptr) {
        int result = kHiscorePollRunning;
        WaitUntil([&] {
            // Clears the last frame's text, so Message() shows only what the final Poll wrote.
            mMessage[0] = 0;
            result = Client().Poll(mMessage, sizeof mMessage, scoreFlag);
            return result != kHiscorePollRunning;
        });
        // When the wait runs out this is still kHiscorePollRunning, which fails a caller's check
        // for done.
        return result;
    }
    std::string Message() const { return mMessage; }
    tw::scoreserver::Request LastRequest() const {
        const auto requests = mServer.GetRequests();
        return requests.empty() ? tw::scoreserver::Request() : requests.back();
    }

    std::filesystem::path mWorkingFolder;
    std::unique_ptr<TQmHiscores> mClient;
    char mMessage[512] = {};
    bool mSaveCache = true;
};
