// A graphics test with the committed font in its asset folder and the committed string sheet
// read: the base of the tests that lay out the game's own texts as the engine draws them.
#pragma once
#include "engine/core/string_table.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/ui/font_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class CommittedFontTest : public GraphicsTest {
protected:
    // A file of the source tree, by its path below the tree's root; empty when it cannot be read.
    static std::vector<uint8_t> SourceFile(const std::string& name) {
        std::ifstream file(std::string(TW_SOURCE_DIR) + "/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
        mLayer = std::make_unique<TFontLayer>();
        WriteAsset("fonts/kidprint.mvec", SourceFile("assets/fonts/kidprint.mvec"));
        const std::vector<uint8_t> sheet = SourceFile("assets/strings.xml");
        ASSERT_TRUE(mStrings.ReadData(reinterpret_cast<const char*>(sheet.data()), sheet.size()));
    }
    void TearDown() override {
        mLayer.reset();
        GraphicsTest::TearDown();
    }

    std::unique_ptr<TFontLayer> mLayer;
    TStringTable mStrings;  // "assets/strings.xml"
};
