// A test that runs the real `furrowdale` on scripts in a folder of its own, with the player's files
// there, and looks at the captures each script names as "{name}".
#pragma once
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

class CapturedRunTest : public testing::Test {
protected:
    // The test's folder is made under the name `folderPrefix`; its captures are kept in
    // build/previews/`previews` for a look.
    CapturedRunTest(std::string folderPrefix, std::string previews)
        : mFolderPrefix(std::move(folderPrefix)), mPreviews(std::move(previews)) {}

    void SetUp() override { mFolder = MakeTempFolder(mFolderPrefix); }

    std::filesystem::path User() const { return mFolder + "/data/Quillbrook/furrowdale"; }
    std::filesystem::path Common() const { return mFolder + "/data/tanglewood-common/Quillbrook/furrowdale"; }
    std::string Log() const { return ReadText(User() / "logfile.txt"); }

    // The script with its captures, named there as "{name}", in the test's folder as
    // "PREFIX_name.png"; each is also added to mCaptures.
    std::string Expand(const std::string& script, const std::string& prefix) {
        return ExpandCaptures(script, mFolder + "/" + prefix + "_", mCaptures);
    }
    // Runs the game on the script (started by `runner` when given); answers its exit status.
    int Run(const std::string& script, const std::string& prefix, const std::vector<std::string>& runner = {}) {
        const size_t first = mCaptures.size();
        const int status = RunScripted(mFolder, Expand(script, prefix), kArguments, 600, runner);
        KeepPreviews({mCaptures.begin() + std::ptrdiff_t(first), mCaptures.end()}, mPreviews);
        return status;
    }
    std::vector<png_byte> Capture(const std::string& prefix, const std::string& name) const {
        return ReadCapture(mFolder + "/" + prefix + "_" + name + ".png");
    }

    // The game's folder is the source tree's, its world seeded, and other copies may run beside it.
    const std::vector<std::string> kArguments = {"-wd=" TW_SOURCE_DIR, "options=worldseed=7", "--multiple"};
    std::string mFolder;
    std::vector<std::string> mCaptures;

private:
    std::string mFolderPrefix, mPreviews;
};
