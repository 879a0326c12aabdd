// Where a game's instance files live: "<name><suffix>" in $XDG_RUNTIME_DIR, else in
// /tmp/tanglewood-<uid>, when that folder is the user's alone; else in "tanglewood" in the user's
// cache folder. A folder another user may write in would let that user put links at the files (the
// game would make files where they point) or remove the lock from under a running copy.
#pragma once
#include <string>

namespace tw::platform {

// The folder, made when missing ("" with a log line when no usable one can be had). The first
// choice is used when it is a real folder (no link) of this user's in which no one else may write;
// /tmp/tanglewood-<uid> is made, or kept, open to this user alone. Otherwise the cache folder's
// is used, under the same rules, and the log says why. The choice depends only on the
// environment and those folders, so every copy of one user makes the same.
std::string InstanceFolder();

// The path of `name`'s file with `suffix` in InstanceFolder(), or "" when there is none.
std::string InstanceFilePath(const std::string& name, const char* suffix);

}  // namespace tw::platform
