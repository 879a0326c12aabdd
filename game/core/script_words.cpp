// Splitting event-language lines into words and reading their numbers as the scripts expect.
#include "game/core/script_words.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

std::pair<TString, TString> SplitFirstWord(const TString& text) {
    const char* s = text.CStr();
    const int length = text.Length();
    int begin = 0;
    while (begin < length && IsScriptSpace(static_cast<unsigned char>(s[begin])))
        ++begin;
    int end = begin;
    while (end < length && !IsScriptSpace(static_cast<unsigned char>(s[end])))
        ++end;
    int rest = end;
    while (rest < length && IsScriptSpace(static_cast<unsigned char>(s[rest])))
        ++rest;
    return {TString(s + begin, end - begin), TString(s + rest, length - rest)};
}

WordNumber ReadIntWord(const TString& word, int& value) {
    const char* s = word.CStr();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s) {
        value = 0;
        return WordNumber::kNotNumber;
    }
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN)
        return WordNumber::kRefused;
    value = int(v);
    return WordNumber::kNumber;
}

WordNumber ReadFloatWord(const TString& word, float& value) {
    const char* s = word.CStr();
    char* end = nullptr;
    const float v = std::strtof(s, &end);
    if (end == s) {
        value = 0;
        return WordNumber::kNotNumber;
    }
    if (!std::isfinite(v))
        return WordNumber::kRefused;
    value = v;
    return WordNumber::kNumber;
}
