// A fresh display device, log, folders, asset manager and scripted shell for each graphics test.
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/core/asset_manager.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "platform/display/display_device.h"
#include "platform/window/window.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tw::platform;

// Gives each graphics test a folder tree, log, asset manager and scripted display host of its own,
// and takes them down again afterwards. SetUp opens no display; a test calls OpenDisplay before it
// touches the drawing surface or a pixel. The folder's name holds the suite, the test and the
// process id, so runs at the same time do not meet, and leftovers under that name are deleted
// first. mHost is a bare pointer to an object handed over to SetDisplayHost, to be used only until
// TearDown replaces the host.
void GraphicsTest::SetUp() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    mRoot = testing::TempDir() + "gfx-" + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(getpid());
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
    DisplaySystem::Get().ResetTestControl();
    auto host = std::make_unique<TestDisplayHost>();
    mHost = host.get();
    SetDisplayHost(std::move(host));
    TDxTextureData::ForgetAlphaFormat();
}

// The facade goes before the asset manager and the display host it was used with. The working
// folder is moved out before the tree that contains it is deleted.
void GraphicsTest::TearDown() {
    TRenderFacade::Destroy();
    mAssets.reset();
    SetDisplayHost(nullptr);
    DisplaySystem::Get().ResetTestControl();
    SetLogFolder(nullptr);
    ClearAssetNameMap();
    std::filesystem::current_path(mOldFolder);
    std::filesystem::remove_all(mRoot);
}

DisplayTestControl& GraphicsTest::Control() { return DisplaySystem::Get().TestControl(); }

bool GraphicsTest::OpenDisplay(bool fullScreen, int width, int height) {
    TRenderFacade::Get();
    Renderer().SetDisplay(width, height, fullScreen, false, false, false);
    TRenderFacade::Get()->PushClipRect(TRect(0, 0, width, height));
    return Renderer().IsDeviceReady();
}

TRenderer& GraphicsTest::Renderer() { return *TRenderFacade::Get()->GetRenderer(); }

TRenderFacade& GraphicsTest::Facade() { return *TRenderFacade::Get(); }

Surface& GraphicsTest::Drawing() { return *Renderer().GetDrawingSurface(); }

uint32_t GraphicsTest::Pixel(int x, int y) { return Drawing().ReadArgb(x, y); }

// Returns false when either begin fails, in which case draw has not run. Once BeginDraw has
// succeeded, EndDraw is called even if Begin2d failed, so the pair stays matched.
bool GraphicsTest::DrawOverBlack(const std::function<void()>& draw) {
    if (!Facade().BeginDraw(false))
        return false;
    Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    const bool pass = Facade().Begin2d();
    if (pass) {
        draw();
        Facade().End2d();
    }
    Facade().EndDraw(true);
    return pass;
}

std::vector<std::string> GraphicsTest::LogLines() {
    std::ifstream in(mRoot + "/log/logfile.txt");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool GraphicsTest::Logged(const std::string& text) { return CountLogged(text) > 0; }

// Counts lines, not occurrences: a line with the text twice adds 1. The log is read afresh for
// each call, and a missing log counts as empty.
int GraphicsTest::CountLogged(const std::string& text) {
    int count = 0;
    for (const std::string& line : LogLines())
        if (line.find(text) != std::string::npos)
            ++count;
    return count;
}

// The folder is scanned again after each write, so the new asset can be found by name at once.
void GraphicsTest::WriteAsset(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile("assets/" + name, bytes);
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
}

void GraphicsTest::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::path(mRoot) / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before WriteAsset scans.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string GraphicsTest::ReadFile(const std::string& relative) {
    std::ifstream in(std::filesystem::path(mRoot) / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
