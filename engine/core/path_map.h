// Virtual file names: the process-wide map from lower-case names to what serves them (a disk
// path, a registered memory block or a pack entry), the folder roots behind "user:",
// "common:" and "desktop:", and the hidden-asset list. Main thread only.
#pragma once
#include "engine/core/string.h"

#include <cstddef>
#include <cstdint>

// What a virtual name resolves to. Kept as a tagged record so no name can pose as a memory
// block or a pack entry: those are only ever entered by code.
struct TPathTarget {
    enum class Kind { None, Disk, Memory, Pack };
    Kind kind = Kind::None;
    TString path;                   // Disk
    const uint8_t* data = nullptr;  // Memory
    size_t dataSize = 0;
    int packIndex = -1;  // Pack
    uint32_t offset = 0;
    uint32_t size = 0;

    bool IsEmpty() const { return kind == Kind::None; }
};

// Resolves a virtual name (see TranslatePath); false when nothing can serve it.
bool ResolvePath(const TString& name, bool mustExist, TPathTarget* target);
// The disk path of a name, or a descriptive text ("&..." memory, "@..." pack) for other
// targets; "" when the name cannot be served.
TString TranslatePath(const TString& name, bool mustExist);

bool FileExists(const TString& name);
bool FileDelete(const TString& name);

// Steps through map keys under prefix in sorted order; start with an empty cursor.
bool FindNextAssetName(const TString& prefix, TString* cursor, bool recursive);

// Start-up: hidden list "final.txt" of the working folder, the assets folder, then the user
// and common folders (not while embedded in a host window).
void BuildAssetNameMap();
void ScanAssetFolder(const TString& folder, const TString& prefix);
bool ParseHiddenAssetList(const char* text, bool add);
bool IsAssetVisible(const TString& name);

// Roots of "user:", "common:" and "desktop:"; a trailing separator is dropped.
void SetPathRoots(const TString& user, const TString& common, const TString& desktop);
TString GetUserFolder();
TString GetCommonFolder();
TString GetDesktopFolderRoot();
// The asset tree scanned at start-up ("assets" in the working folder unless set).
void SetAssetFolder(const TString& folder);
TString GetAssetFolder();

// Direct map access for code that enters targets: memory blocks and pack mounts.
void SetPathTarget(const TString& name, const TPathTarget& target);
void RemovePathTarget(const TString& name);
void ClearAssetNameMap();  // teardown; the hidden list stays
