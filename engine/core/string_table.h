// Label -> text table read from spreadsheet XML files, with argument and label references
// expanded on lookup.
#pragma once
#include "engine/core/string.h"

#include <cstddef>
#include <map>
#include <vector>

class TStringTable {
public:
    TStringTable();
    ~TStringTable();

    // Clears the table, then reads the file.
    bool Load(const TString& file);
    // Adds the rows of one file (plain or "ZXML"); false when it cannot be opened or read. A
    // file that cannot be read, or holds no strings, is logged with the reason.
    bool ReadFile(const TString& file);
    // Adds the rows of a file's contents already in memory.
    bool ReadData(const char* data, size_t size);

    // "%%" -> "%", "%N%" -> argument N, "%label%" -> that label's text. Anything unresolved
    // is logged and gives "#####".
    TString FormatString(const TString& label, unsigned count, const TString* arguments) const;
    TString GetString(const TString& label, const TString& a1 = TString(), const TString& a2 = TString(),
                      const TString& a3 = TString(), const TString& a4 = TString(),
                      const TString& a5 = TString()) const;

    bool HasLabel(const TString& label) const { return mEntries.count(label) != 0; }

    // Labels the Flash movies read as text variables.
    void GetFlashVariables(std::vector<TString>& labels) const;

private:
    int ReadRows(const char* text, size_t size);  // answers the rows that gave an entry
    bool ReadData(const char* data, size_t size, int* rows);

    std::map<TString, TString> mEntries;
};
