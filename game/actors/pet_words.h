// Strict reading of the numbers of a pet's snapshot record: a word counts only when the whole of
// it is the number, so a damaged record is noticed instead of read as 0.
#pragma once
#include "engine/core/string.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

inline bool ParsePetInt(const TString& word, int& value) {
    if (word.IsEmpty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(word.CStr(), &end, 10);
    if (*end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = int(parsed);
    return true;
}

inline bool ParsePetFloat(const TString& word, float& value) {
    if (word.IsEmpty())
        return false;
    char* end = nullptr;
    const float parsed = std::strtof(word.CStr(), &end);
    if (*end != '\0')
        return false;
    value = parsed;
    return true;
}
