// Sound files: names and options, decoding or streaming, and unreadable files.
#include "engine/core/asset_manager.h"
#include "engine/core/log.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_stream.h"
#include "engine/sound/tests/ogg_fixture.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A temp folder of generated Ogg files, an asset manager and a log to read back.
class SoundFiles : public ::testing::Test {
protected:
    // The test's name and the process id keep tests running side by side out of each other's
    // folders, and whatever an earlier run left there is removed first. The log folder is set
    // before the asset manager exists, so its messages land there too.
    void SetUp() override {
        mFolder = fs::path(::testing::TempDir()) /
                  (std::string("sound_get_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                   std::to_string(getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "log");
        SetLogFolder((mFolder / "log").string().c_str());
        mAssets = std::make_unique<TAssetManager>();
    }
    // The log is pointed elsewhere and the assets are released before the folder goes, so neither
    // still uses files that are being deleted.
    void TearDown() override {
        SetLogFolder(nullptr);
        mAssets.reset();
        fs::remove_all(mFolder);
    }
    // Writes the bytes under the folder and answers the engine's literal name for the file.
    TString Write(const char* name, const std::vector<uint8_t>& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the name is returned. Writing to an existing name replaces its contents.
        std::ofstream(mFolder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return TString::Format("::%s", (mFolder / name).string().c_str());
    }
    // Rereads the whole file at each call, so a test can compare the text before and after a step.
    // A log not yet written reads as empty text.
    std::string Log() {
        std::ifstream in(mFolder / "log" / "logfile.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path mFolder;
    std::unique_ptr<TAssetManager> mAssets;
};

}  // namespace

// The option in the name overrides the group argument of 0. Asking for the plain name with group
// 1000 then yields the same object, so the key holds the resolved group and not the text of the
// option.
TEST_F(SoundFiles, NamesOptionsAndCacheKeys) {
    const TString click = Write("click.ogg", EncodeTone(0.3, 44100, 2, 1));
    auto byOption = TSound::Get(click + "?group=1000", true, 0);
    ASSERT_TRUE(byOption);
    EXPECT_EQ(byOption->GetData()->mGroup, 1000);
    EXPECT_EQ(TSound::Get(click, true, 1000), byOption);
    EXPECT_NE(TSound::Get(click, false, 1000), byOption) << "the preload flag is part of the key";
    EXPECT_NE(TSound::Get(click, true, 1001), byOption);
    EXPECT_STREQ(byOption->GetClassName(), "TSound");
    EXPECT_TRUE(byOption->IsKindOf(&TSound::ClassId));
    EXPECT_TRUE(byOption->IsKindOf(&TAsset::ClassId));

    EXPECT_FALSE(TSound::Get("", true, 0));
    // The whole log is compared, so a message of any wording would fail the check.
    const std::string before = Log();
    EXPECT_FALSE(TSound::Get("audio/sfx/click.wav", true, 0));
    EXPECT_EQ(Log(), before) << "a name without .ogg is refused silently";

    EXPECT_FALSE(TSound::Get("::/nonexistent/missing.ogg", true, 0));
    EXPECT_NE(Log().find("TSound::Get: OGG file not found: ::/nonexistent/missing.ogg"), std::string::npos);
}

// A short sound keeps its Ogg bytes until its first play decodes them whole.
TEST_F(SoundFiles, ShortSoundsAreDecodedAtTheirFirstPlayAndLongOnesStream) {
    // Both files hold 66150 frames, and the mono one would even decode to fewer bytes (132300
    // against 264600). The size of the decoded data in its own format therefore isn't what makes a
    // sound long.
    const TString shortName = Write("short.ogg", EncodeTone(1.5, 44100, 2, 2));
    const TString longName = Write("long.ogg", EncodeTone(3.0, 22050, 1, 3));
    struct Case {
        TString name;
        bool preload;
        bool decoded;
        bool oneShot;
        bool pending;
    };
    const Case cases[] = {
        {shortName, true, true, true, true},    // fits the buffer: decoded, played once
        {shortName, false, false, true, false},  // streamed from the file, still fits the buffer
        {longName, true, false, false, false},   // too long to decode: the decoder reads the image
        {longName, false, false, false, false},
    };
    SoundRig rig;
    for (const Case& c : cases) {
        auto sound = TSound::Get(c.name, c.preload, 0);
        ASSERT_TRUE(sound) << c.name.CStr();
        // For a short preloaded sound both this and IsPending hold before the first play:
        // IsDecoded tells which way the sound is served, not that its samples already exist.
        EXPECT_EQ(sound->GetData()->IsDecoded(), c.decoded) << c.name.CStr() << " " << c.preload;
        EXPECT_EQ(sound->GetData()->IsPending(), c.pending) << c.name.CStr() << " " << c.preload;
        auto instance = sound->Play(false);
        ASSERT_TRUE(instance);
        // Play itself ends the pending state, before any decoding has run.
        EXPECT_FALSE(sound->GetData()->IsPending());
        // The rig has no worker and Run isn't called here, so the queued decode has to be run by
        // hand before the PCM size is checked.
        rig.Manager().RunDecodes();
        if (c.decoded) {
            // 66150 frames of two channels and two bytes make 264600 bytes. The tolerance of 4096
            // bytes allows 1024 stereo frames either way.
            const int64_t whole = int64_t(1.5 * 44100) * 2 * 2;
            EXPECT_NEAR(double(sound->GetData()->GetPcmBytes()), double(whole), 4 * 1024.0) << c.name.CStr();
        }
        EXPECT_EQ(instance->GetStream()->IsOneShot(), c.oneShot) << c.name.CStr() << " " << c.preload;
        instance->Stop();
    }
    auto mono = TSound::Get(longName, false, 0);
    EXPECT_EQ(mono->GetData()->GetRate(), 22050);
    EXPECT_EQ(mono->GetData()->GetChannels(), 1);
    EXPECT_NEAR(mono->GetData()->GetDuration(), 3.0, 0.01);
}

// At 3.2 s the sound is too long for a one-shot, so it is read from the file piece by piece while
// it plays. Its rate and channel count match the mixer's output, which is why samples can be
// compared exactly rather than within a tolerance.
TEST_F(SoundFiles, StreamedFromTheFileSampleExactly) {
    const auto image = EncodeTone(3.2, 44100, 2, 4);
    const auto reference = DecodeOgg(image);
    const TString name = Write("music.ogg", image);
    SoundRig rig;
    auto sound = TSound::Get(name, false, 1001);
    ASSERT_TRUE(sound);
    auto instance = sound->Play(false);
    // The time beyond the 3.2 s lets the stream run out and be retired, so the instance has no
    // stream afterwards.
    rig.Run(6000);
    EXPECT_EQ(instance->GetStream(), nullptr);
    ASSERT_GE(rig.Output().size(), reference.size());
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(rig.Output()[i], reference[i]) << "sample " << i;
}

TEST_F(SoundFiles, UnreadableFilesAreReportedAndNotKept) {
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        bool preload;
    };
    auto truncated = EncodeTone(1.0, 44100, 2, 5);
    // Sixty bytes cover the first Ogg page, 58 bytes with the Vorbis identification header, but
    // not the comment and codebook headers that a decoder needs to open the stream.
    truncated.resize(60);
    const Case cases[] = {
        {"text.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'}, true},
        {"text_streamed.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'}, false},
        {"empty.ogg", {}, true},
        {"truncated.ogg", truncated, true},
    };
    for (const Case& c : cases) {
        const TString name = Write(c.file, c.bytes);
        EXPECT_FALSE(TSound::Get(name, c.preload, 0)) << c.file;
        // The log grows across the cases, but each has its own file name, so a match can only come
        // from the current one.
        EXPECT_NE(Log().find(std::string("TSound::Get: Error loading ") + name.CStr()), std::string::npos) << c.file;
        // Not kept: once the file is good, the next Get loads it.
        Write(c.file, EncodeTone(0.2, 44100, 2, 6));
        // Name, preload flag and group are the same as in the failed call, so a failure kept under
        // that key would come back here.
        EXPECT_TRUE(TSound::Get(name, c.preload, 0)) << c.file;
    }
    EXPECT_NE(Log().find("OGG file could not be opened"), std::string::npos);
}

// No SoundRig is made in this test, so there is no manager. The first sound fails earlier, for
// want of data; the second has its data loaded and so gets as far as the missing manager.
TEST_F(SoundFiles, PlayNeedsDataAndAManager) {
    auto empty = TSound::Create("nothing.ogg;1;0");
    EXPECT_FALSE(empty->Play(false));
    EXPECT_NE(Log().find("Play of uninitialized sound"), std::string::npos);
    auto sound = TSound::Get(Write("a.ogg", EncodeTone(0.2, 44100, 2, 7)), true, 0);
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->Play(false));
    EXPECT_NE(Log().find("No Sound Manager"), std::string::npos);
}
