// Cutting game text files into words, and the formatted writer of their text forms.
#include "game/core/word_list.h"
#include "engine/core/file.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Cuts text bytes into words kept in a queue and hands them out from the front, as text or
// converted to numbers. Reading a file replaces the queue, while adding text or bytes appends to
// it. Cutting and name cleaning share one separator test, so a cleaned name reads back as a single
// word.
bool IsWordSeparator(uint8_t byte) { return byte >= 0x80 || std::isspace(byte); }

bool IsIrregularBlankRun(const uint8_t* run, size_t length) {
    // Two spaces or "\n\r" count as irregular; an empty run or one separator of whatever kind does
    // not.
    return length > 1 && !(length == 2 && run[0] == '\r' && run[1] == '\n');
}

std::string NameAsWord(const std::string& name) {
    if (name.empty())
        return kDefaultPetName;
    std::string word = name;
    for (char& c : word)
        if (c == '\0' || IsWordSeparator(static_cast<uint8_t>(c)))
            c = '_';
    return word;
}

bool WordList::ReadFile(const char* name) {
    mWords.clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(TString(name), &bytes, SIZE_MAX, kFileReadText))
        return false;
    AddBytes(bytes.data(), bytes.size());
    return true;
}

void WordList::AddText(const char* text) { AddBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text)); }

void WordList::AddBytes(const uint8_t* bytes, size_t size) {
    std::string word;
    // One step past the end flushes a last word that has no separator after it; testing i < size
    // first keeps that step from reading bytes[size].
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && !IsWordSeparator(bytes[i])) {
            word.push_back(char(bytes[i]));
            continue;
        }
        if (!word.empty())
            mWords.emplace_back(word.c_str());
        word.clear();
    }
}

bool WordList::Next(TString& word) {
    if (mWords.empty())
        return false;
    word = mWords.front();
    mWords.pop_front();
    return true;
}

bool WordList::NextInt(int& value) {
    TString word;
    if (!Next(word))
        return false;
    // atoi stops at the first non-digit, so "12x" gives 12 and "abc" gives 0: true means only that
    // a word was taken.
    value = std::atoi(word.CStr());
    return true;
}

bool WordList::NextFloat(float& value) {
    TString word;
    if (!Next(word))
        return false;
    value = float(std::atof(word.CStr()));
    return true;
}

std::string ReadGameText(TFile* file) {
    std::string text;
    for (int c = FileGetc(file); c >= 0 && c != 255; c = FileGetc(file))
        text.push_back(char(c));
    return text;
}

void WriteFileText(TFile* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const TString text = TString::FormatV(format, args);
    va_end(args);
    FileWrite(file, text.CStr(), text.Length());
}
