// Lists the entries of one folder (".", ".." and links to folders left out).
#pragma once
#include "engine/core/string.h"

#include <dirent.h>

class TDirIterator {
public:
    TDirIterator() = default;
    explicit TDirIterator(const TString& folder) { Open(folder); }
    ~TDirIterator() { Close(); }
    TDirIterator(const TDirIterator&) = delete;
    TDirIterator& operator=(const TDirIterator&) = delete;

    bool Open(const TString& folder);
    // The next entry; with a null isFolder only files are returned. False at the end.
    bool Next(TString* name, bool* isFolder);

private:
    void Close();
    bool ClassifyByLookup(const dirent* entry, bool* folder) const;

    DIR* mListing = nullptr;
    TString mFolder;
};
