// Pet names from their text file.
#include "game/core/pet_name_list.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "game/core/word_list.h"

#include <string>

// Reads the whole text, then cuts it at newlines and drops carriage returns, so "\r\n" files give
// the same names; each call adds to the names already held, from which Pick draws.
bool PetNameList::Load(const TString& fileName) {
    TFile* file = FileOpen(fileName.CStr(), kFileReadText);
    if (!file) {
        LogPrintf("PetNameList::Load: %s %s; new pets have no names", fileName.CStr(),
                  DescribeReadFailure(fileName).CStr());
        return false;
    }
    const size_t before = mNames.size();
    std::string line;
    auto flush = [&] {
        if (!line.empty())
            mNames.emplace_back(TString(NameAsWord(line).c_str()));
        line.clear();
    };
    const std::string text = ReadGameText(file);
    FileClose(file);
    for (const char c : text) {
        if (c == '\n')
            flush();
        else if (c != '\r')
            line.push_back(c);
    }
    // A last line without a newline is still pending here and would otherwise be lost.
    flush();
    if (mNames.size() == before)
        LogPrintf("PetNameList::Load: %s holds no names; new pets have none", fileName.CStr());
    return true;
}

TString PetNameList::Pick(int randomValue) const {
    if (mNames.empty())
        return TString();
    // The cast makes a negative value a large unsigned one, so the index stays in range: 12 with 5
    // names gives 2.
    return mNames[size_t(randomValue) % mNames.size()];
}
