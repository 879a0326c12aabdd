// Where a game's instance files live: "<name><suffix>" in $XDG_RUNTIME_DIR, else in
// /tmp/tanglewood-<uid>, made when missing.
#pragma once
#include <string>

namespace tw::platform {

// The path, or "" (with a log line) when the folder cannot be made.
std::string InstanceFilePath(const std::string& name, const char* suffix);

}  // namespace tw::platform
