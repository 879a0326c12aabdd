// A fresh temporary folder per test: tests run in parallel processes. Removed when the test ends.
#pragma once
#include "platform/tests/temp_folder.h"

#include <string>

inline std::string MakeTestFolder(const std::string& tag = "") { return MakeTempFolder("twcore" + tag); }
