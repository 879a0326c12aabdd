// "common:display.xml": the remembered low-memory video setting.
#include "engine/graphics/display_settings.h"
#include "engine/core/file.h"
#include "engine/core/xml_node.h"

namespace {

const char kDisplaySettingsFile[] = "common:display.xml";
constexpr int kMaxSettingsBytes = 65536;   // the file holds one element

}  // namespace

bool ReadLowMemoryVideoSetting(bool* on)
{
    TFile* file = FileOpen(kDisplaySettingsFile, kFileRead);
    if (!file)
        return false;
    TString text;
    char buffer[4096];
    for (int got; (got = FileRead(file, buffer, sizeof(buffer))) > 0 && text.Length() < kMaxSettingsBytes;)
        text.WriteAt(-1, buffer, got, true);
    FileClose(file);
    TXmlNode document;
    document.Parse(text.CStr());
    const TXmlNode* settings = document.GetName() == "Settings" ? &document : document.FindChild("Settings");
    if (!settings)
        return false;
    *on = settings->GetAttribute("LowMemoryVideo").ToInt() != 0;
    return true;
}

bool WriteLowMemoryVideoSetting()
{
    TXmlNode settings("Settings");
    settings.SetAttribute("LowMemoryVideo", "1");
    const TString text = settings.ToString();
    TFile* file = FileOpen(kDisplaySettingsFile, kFileWriteText);
    if (!file)
        return false;
    const bool written = FileWrite(file, text.CStr(), text.Length()) == text.Length();
    FileClose(file);
    return written;
}
