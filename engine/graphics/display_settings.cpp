// "common:display.xml": the remembered low-memory video setting.
#include "engine/graphics/display_settings.h"
#include "engine/core/file.h"
#include "engine/core/safe_write.h"
#include "engine/core/xml_node.h"

namespace {

const char kDisplaySettingsFile[] = "common:display.xml";
[[maybe_unused]] const bool kDisplaySettingsDeclared = DeclareSavedFile("display.xml");
constexpr size_t kMaxSettingsBytes = 65536;  // the file holds one element

}  // namespace

bool ReadLowMemoryVideoSetting(bool* on) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(kDisplaySettingsFile, &bytes, kMaxSettingsBytes))
        return false;
    const TString text(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    TXmlNode document;
    document.Parse(text.CStr());
    const TXmlNode* settings = document.GetName() == "Settings" ? &document : document.FindChild("Settings");
    if (!settings)
        return false;
    *on = settings->GetAttribute("LowMemoryVideo").ToInt() != 0;
    return true;
}

bool WriteLowMemoryVideoSetting() {
    TXmlNode settings("Settings");
    settings.SetAttribute("LowMemoryVideo", "1");
    const TString text = settings.ToString();
    // Through a temporary file: a crash mid-write must not leave a cut file that reads as no setting.
    return WriteFileReplacing(kDisplaySettingsFile, text.CStr(), size_t(text.Length()));
}
