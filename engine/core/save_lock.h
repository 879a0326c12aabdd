// The lock that the copies of the program running on one save folder share while one of them
// checks what the others saved and writes over it: the check and the writes are one step, and a
// copy saving in the same instant waits for it, then finds what it saved.
#pragma once
#include "engine/core/string.h"

#include <string>

class TSaveLock {
public:
    // Locks the folder of the disk file behind `name` ("user:anna3.dat"), waiting a few seconds at
    // most for another copy's save. Locks of one folder nested in this process are one lock, held
    // until the outermost ends. Taken on the main thread, where the program saves.
    explicit TSaveLock(const TString& name);
    ~TSaveLock();
    TSaveLock(const TSaveLock&) = delete;
    TSaveLock& operator=(const TSaveLock&) = delete;

    // Another copy kept the folder locked past the wait: nothing may be checked or written now.
    // A name that is no disk file, or a folder that cannot be locked, is not busy: the write
    // itself then says why it fails.
    bool IsBusy() const { return mBusy; }

private:
    std::string mFolder;  // the folder counted as held by this lock, "" for none
    bool mBusy = false;
};

// How long a save waits for another copy's before it gives up (tests shorten it); answers the
// wait it replaces.
int SetSaveLockWait(int milliseconds);
