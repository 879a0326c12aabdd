// engine/sound/tests/sound_layer_test.cpp
#include "engine/core/asset_manager.h"
#include "engine/core/asset_map.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_layer.h"
#include "engine/sound/tests/ogg_fixture.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(TSoundLayer, ServesTheCoreLinkAndLoadsOggAssets) {
    TEngineLayers layers;
    RegisterSoundLayer(layers);
    ASSERT_TRUE(layers.soundManager);
    std::unique_ptr<TSoundManagerLink> link = layers.soundManager();
    EXPECT_EQ(TSoundManager::Get(), &static_cast<TSoundLayer*>(link.get())->GetManager());
    EXPECT_FALSE(link->Init()) << "the headless platform has no sound device";
    link->SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(link->GetMasterVolume(), 0.25f);
    link->SetActive(false);
    EXPECT_FALSE(TSoundManager::Get()->IsActive());
    link->ProcessNotifications();

    // Asset maps load "ogg" names as preloaded sounds of group -1.
    const fs::path folder = fs::path(::testing::TempDir()) / ("sound_layer_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const auto image = EncodeTone(0.2, 44100, 2, 1);
    std::ofstream(folder / "beep.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    TAssetManager assets;
    TAssetMap map;
    const TString name = TString::Format("::%s", (folder / "beep.ogg").string().c_str());
    map.AddAsset(name);
    auto sound = map.GetSound<TSound>(name);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetData()->mGroup, -1);
    EXPECT_TRUE(sound->GetData()->IsDecoded());
    fs::remove_all(folder);
}
