// "common:display.xml": the remembered low-memory video setting.
#pragma once

// True when the file was read; *on then holds whether LowMemoryVideo is non-zero.
bool ReadLowMemoryVideoSetting(bool* on);
// Writes the Settings element with LowMemoryVideo="1".
bool WriteLowMemoryVideoSetting();
