// The words of a game text file: runs of ASCII bytes that are not white space, read whole and
// consumed from the front. Bytes above 0x7F separate words like white space.
#pragma once
#include "engine/core/string.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// A byte that separates words as the game's text files are cut: white space or above 0x7F.
bool IsWordSeparator(uint8_t byte);
// Whether a run of separators between two words is longer than the game writes (one blank, or a
// line end "\r\n"): such a run may hold a digit lost at a word's edge, "10" read as "1".
bool IsIrregularBlankRun(const uint8_t* run, size_t length);
// The name a pet is given where it would have none.
inline constexpr char kDefaultPetName[] = "Ben";
// A pet's name as one word of a stored file, never none: each separator or NUL byte becomes '_',
// and an empty name is kDefaultPetName.
std::string NameAsWord(const std::string& name);

class WordList {
public:
    WordList() = default;
    // Reads every word of the file; false (and no words) when it cannot be opened.
    bool ReadFile(const char* name);
    void AddText(const char* text);
    void AddBytes(const uint8_t* bytes, size_t size);

    bool IsEmpty() const { return mWords.empty(); }
    size_t Count() const { return mWords.size(); }
    // Takes the first word; false when none is left (the value is then left alone).
    bool Next(TString& word);
    bool NextInt(int& value);      // atoi of the word
    bool NextFloat(float& value);  // atof of the word

private:
    std::deque<TString> mWords;
};

class TFile;
// The open file's bytes up to its end or its first byte 255, which ends a game text file too.
std::string ReadGameText(TFile* file);
// Writes text to a file (the snapshot writers' printf).
void WriteFileText(TFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
