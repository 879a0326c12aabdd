// Lists the entries of one folder.
#include "engine/core/dir_iterator.h"

#include <sys/stat.h>

#include <cstring>

bool TDirIterator::Open(const TString& folder) {
    Close();
    mFolder = folder;
    mListing = opendir(folder.IsEmpty() ? "." : folder.CStr());
    return mListing != nullptr;
}

void TDirIterator::Close() {
    if (mListing)
        closedir(mListing);
    mListing = nullptr;
}

// A link to a file lists as that file; a link to a folder is left out, since following one can
// lead back up the tree and a scan would never end. Anything but files and folders is left out.
bool TDirIterator::ClassifyByLookup(const dirent* entry, bool* folder) const {
    struct stat info {};
    const TString path = mFolder + "/" + entry->d_name;
    if (lstat(path.CStr(), &info) != 0)
        return false;
    const bool link = S_ISLNK(info.st_mode);
    if (link && stat(path.CStr(), &info) != 0)
        return false;
    *folder = S_ISDIR(info.st_mode);
    if (link && *folder)
        return false;
    return *folder || S_ISREG(info.st_mode);
}

bool TDirIterator::Next(TString* name, bool* isFolder) {
    while (mListing) {
        const dirent* entry = readdir(mListing);
        if (!entry) {
            Close();
            return false;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // The listing names plain files and folders itself; only links (and file systems that do
        // not say) need a look at the entry, which saves a call per file on every asset scan.
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type != DT_DIR && entry->d_type != DT_REG && !ClassifyByLookup(entry, &folder))
            continue;
        if (!isFolder && folder)
            continue;
        if (isFolder)
            *isFolder = folder;
        *name = entry->d_name;
        return true;
    }
    return false;
}
