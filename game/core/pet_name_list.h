// The names given to new adoptable pets, one a line of "pet_names.txt".
#pragma once
#include "engine/core/string.h"

#include <cstddef>
#include <vector>

class PetNameList {
public:
    // Appends the file's non-empty lines; a file that cannot be opened leaves the list as it is.
    // A byte that would split or cut the stored word (white space, above 127, NUL) becomes '_'.
    bool Load(const TString& fileName);
    bool IsEmpty() const { return mNames.empty(); }
    int Count() const { return int(mNames.size()); }
    const TString& At(int index) const { return mNames[size_t(index)]; }
    // A random name, or the empty text when the list is empty.
    TString Pick(int randomValue) const;

private:
    std::vector<TString> mNames;
};
