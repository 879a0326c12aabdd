// A built shop world whose texts are laid out in the box font of the text tests, written as the
// HUD's font: letters and digits are 10 pixels wide at size 25, a line 25 pixels high.
#pragma once
#include "engine/core/path_map.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/tests/text_fixture.h"
#include "game/core/tests/built_world.h"

#include <memory>

class HudTextWorldTest : public BuiltWorldTest {
protected:
    void SetUp() override {
        BuiltWorldTest::SetUp();
        mLayer = std::make_unique<TFontLayer>();
        WriteFile("assets/fonts/kidprint.mvec", BoxFontImage());
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    }
    void TearDown() override {
        BuiltWorldTest::TearDown();
        mLayer.reset();
    }

    std::unique_ptr<TFontLayer> mLayer;
};
