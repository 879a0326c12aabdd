// Writes a player's file through a temporary file renamed over the old one, so a crash, a power
// loss or a full disk never costs the previous content.
#pragma once
#include "engine/core/string.h"

#include <cstddef>
#include <functional>
#include <string>

// Replaces the file behind a virtual name ("user:", "common:", "desktop:") with size bytes.
// Only a disk file is written: a name served by a memory block or a pack entry is refused.
// On failure the old file stays, a log line names the file, the failure is noted for the
// player and standard error (save_failures.h), error (when given) holds its errno, and the
// answer is false. A private file can be read and written by its owner only. A file that already
// holds exactly these bytes is left as it is: nothing unchanged is written again.
bool WriteFileReplacing(const TString& name, const void* data, size_t size, bool privateFile = false,
                        int* error = nullptr);

// Moves a damaged file aside to "<name>.bad" (replacing an older one) so that what it held can
// still be recovered once a new file takes its name. Only a plain file is moved. True when the
// name is free afterwards (moved, or nothing was there); false, with a log line, when something
// that is no plain file, or a file that could not be moved, stands in its place (errno then
// says why: EISDIR for a folder).
bool KeepDamagedFileAside(const TString& name);

// Declares a file name the program saves through WriteFileReplacing, where the name is defined:
//     [[maybe_unused]] const bool kDeclared = DeclareSavedFile("prefs.dat");
// "*" stands for a run of letters, digits, "-" and "_" (a player's stem, a week number). Answers
// true, so that the declaration runs once as the program loads.
bool DeclareSavedFile(const char* pattern);

// Removes the temporary files ("<name>.tmp") that a save killed before its rename left in the
// folder, for declared names only: any other file ending in ".tmp" is not the program's own. A
// name declared with "*" is removed only when owns accepts what "*" stands for (a registered
// player's stem, say): "todo.dat.tmp" is nobody's save. Only while no other copy of the program
// runs: another's save may be under way.
void RemoveStaleTemporaries(const TString& folder,
                            const std::function<bool(const std::string& stem)>& owns = nullptr);
// The start says whether no other copy runs; the program asks before it removes the temporaries
// of the names it knows only later (its players' stems).
void SetStartIsOnlyCopy(bool only);
bool StartIsOnlyCopy();

// Tests watch the system calls of a save: "write", "sync file", "rename" and "sync folder",
// each with the path it acts on. Null stops watching.
void SetSaveStepObserver(std::function<void(const char* step, const std::string& path)> observer);
