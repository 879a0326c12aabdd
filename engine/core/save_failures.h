// Saves of the player's data that failed. Each failure is said once on standard error when it
// happens, and waits until the game has shown it to the player; the same file failing the same
// way again in one run is neither said nor shown twice.
#pragma once
#include "engine/core/string.h"

#include <vector>

struct TSaveFailure {
    TString name;   // the virtual name, "user:anna4.dat"
    int error = 0;  // errno of the step that failed
};

void NoteSaveFailure(const TString& name, int error);
// The failures the player has not been shown, oldest first; taking them counts them as shown.
std::vector<TSaveFailure> TakeSaveFailures();
// The unshown failure of one file, taken (the caller shows it itself); false when there is none.
bool TakeSaveFailure(const TString& name, TSaveFailure* failure);
bool HasUnshownSaveFailures();
// Forgets every failure, shown or not (a new run in the same process).
void ClearSaveFailures();
