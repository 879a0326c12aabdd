// The words of a command line of the event language: the first word and the rest, and numbers
// read the way the scripts expect (atoi/atof), with the values that must not reach the world
// told apart.
#pragma once
#include "engine/core/string.h"

#include <utility>

// White space of the scripts: ASCII blanks and control spaces only. Bytes of 0x80 and above
// belong to words (isspace of a negative char is undefined).
inline bool IsScriptSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading white space skipped, the first word up to the next white space, the white space after
// it skipped; the rest follows unchanged. White space only gives two empty texts.
std::pair<TString, TString> SplitFirstWord(const TString& text);

enum class WordNumber {
    kNumber,     // read as written
    kNotNumber,  // no digits: reads 0, as atoi and atof do
    kRefused,    // out of int range or not finite: the command must not use it
};
WordNumber ReadIntWord(const TString& word, int& value);
WordNumber ReadFloatWord(const TString& word, float& value);
