// The label-to-text table: reading spreadsheet XML and expanding references on lookup.
#include "engine/core/string_table.h"

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/core/xml_node.h"
#include "engine/core/zxml.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Builds a map from labels to texts out of spreadsheet XML and turns a label into finished text on
// demand. Loading first unpacks the data if it is a ZXML block, then finds "<Row" and "<Data" by
// plain substring search, without building an XML tree; a row's first cell is the label and its
// second the text. Lookup walks the stored text once and replaces what stands between percent
// signs. One reference that fails discards the whole result in favour of kMissing.
const char kMissing[] = "#####";

// The text of the first "<Data" element starting in [from, end): the bytes between its tag's
// ">" and the next "<", entities decoded. Returns false when there is none; next is where the
// search goes on.
bool ReadCell(std::string_view text, size_t from, size_t end, TString* cell, size_t* next) {
    // Only the tag has to start before end. The searches for ">" and "<" run on through the whole
    // text, and a cell that is cut off takes whatever is left.
    const size_t tag = text.find("<Data", from);
    if (tag == std::string_view::npos || tag >= end)
        return false;
    size_t start = text.find('>', tag);
    start = start == std::string_view::npos ? text.size() : start + 1;
    size_t stop = text.find('<', start);
    if (stop == std::string_view::npos)
        stop = text.size();
    std::string value(text.substr(start, stop - start));
    XmlDecodeEntities(value);
    *cell = TString(value.c_str(), int(value.size()));
    *next = stop;
    return true;
}

// False for an empty name too. The cast matters because isdigit is undefined for negative values,
// which bytes above 127 can become.
bool IsAllDigits(const std::string& name) {
    for (char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return !name.empty();
}

}  // namespace

TStringTable::TStringTable() = default;

TStringTable::~TStringTable() = default;

bool TStringTable::ReadData(const char* data, size_t size) {
    int rows = 0;
    return ReadData(data, size, &rows);
}

bool TStringTable::ReadData(const char* data, size_t size, int* rows) {
    // When unpacking fails, rows is not written, so callers set it to 0 beforehand.
    if (IsZxmlBlock(data, size)) {
        std::vector<char> plain;
        if (!UnpackZxml(data, size, plain, "TStringTable::ReadFile"))
            return false;
        *rows = ReadRows(plain.data(), plain.size());
        return true;
    }
    *rows = ReadRows(data, size);
    return true;
}

int TStringTable::ReadRows(const char* data, size_t size) {
    int rows = 0;
    const std::string_view text(data, size);
    size_t row = text.find("<Row");
    while (row != std::string_view::npos) {
        // Starts 4 characters on, past this row's own "<Row". The bound keeps a row with too few
        // cells from taking those of the next one.
        size_t rowEnd = text.find("<Row", row + 4);
        if (rowEnd == std::string_view::npos)
            rowEnd = text.size();
        TString label, value;
        size_t next = row;
        if (ReadCell(text, row, rowEnd, &label, &next)) {
            size_t unused = 0;
            ReadCell(text, next, rowEnd, &value, &unused);
            // Assignment lets a later row or file replace the text of a label already present. A
            // row without a second cell stores an empty text, which lookup still counts as found.
            mEntries[label] = value;
            ++rows;
        }
        row = rowEnd < text.size() ? rowEnd : std::string_view::npos;
    }
    return rows;
}

// Example: the text "%1% has 50%%" with "Ann" as argument 1 gives "Ann has 50%". A label's text is
// inserted as it stands and not scanned again, so labels that name each other cannot loop.
TString TStringTable::FormatString(const TString& label, unsigned count, const TString* arguments) const {
    auto found = mEntries.find(label);
    bool missing = found == mEntries.end();
    std::string result;
    if (!missing) {
        const std::string_view text(found->second.CStr(), size_t(found->second.Length()));
        auto lookUp = [this, &result, &missing](const std::string& name) {
            auto entry = mEntries.find(TString(name.c_str()));
            if (entry == mEntries.end())
                missing = true;
            else
                result.append(entry->second.CStr(), size_t(entry->second.Length()));
        };
        size_t i = 0;
        while (i < text.size() && !missing) {
            if (text[i] != '%') {
                result += text[i++];
                continue;
            }
            const size_t close = text.find('%', i + 1);
            std::string name;
            if (close == std::string_view::npos) {
                // No closing "%": the rest is taken as a name, and also read on as text.
                name = std::string(text.substr(i + 1));
                // A single "%" at the very end leaves an empty name, so "50%" comes out unchanged.
                ++i;
            } else {
                name = std::string(text.substr(i + 1, close - i - 1));
                i = close + 1;
            }
            if (name.empty()) {
                result += '%';
            } else if (IsAllDigits(name)) {
                // Ten or more digits become 0 and so count as missing, which keeps std::stoul from
                // throwing on a number out of range.
                const unsigned long n = name.size() > 9 ? 0 : std::stoul(name);
                if (n < 1 || n > count || arguments == nullptr) {
                    missing = true;
                    break;
                }
                // An argument may itself be a reference: "%name%" gives that label's text and "%%"
                // gives "%". One that merely starts with "%", such as "%5", counts as missing.
                const TString& argument = arguments[n - 1];
                const std::string value(argument.CStr(), size_t(argument.Length()));
                if (value.empty() || value[0] != '%')
                    result += value;
                else if (value == "%%")
                    result += '%';
                else if (value.size() > 2 && value.back() == '%')
                    lookUp(value.substr(1, value.size() - 2));
                else
                    missing = true;
            } else {
                lookUp(name);
            }
        }
    }
    if (missing) {
        LogPrintf(" ##### : Missing string for label '%s'", label.CStr());
        return TString(kMissing);
    }
    return TString(result.c_str(), int(result.size()));
}

TString TStringTable::GetString(const TString& label, const TString& a1, const TString& a2, const TString& a3,
                                const TString& a4, const TString& a5) const {
    // All five are passed whatever the caller gave, so an omitted "%4%" expands to nothing, while
    // "%6%" is out of range and gives "#####".
    const TString arguments[5] = {a1, a2, a3, a4, a5};
    return FormatString(label, 5, arguments);
}

// Appends to what the vector already holds. The second pattern is tried only when no label starts
// with "FLASH_".
void TStringTable::GetFlashVariables(std::vector<TString>& labels) const {
    bool any = false;
    for (const auto& entry : mEntries) {
        if (std::strncmp(entry.first.CStr(), "FLASH_", 6) == 0) {
            labels.push_back(entry.first);
            any = true;
        }
    }
    if (any)
        return;
    for (const auto& entry : mEntries) {
        int scene = 0, item = 0;
        // One converted number is enough, so "flash12" matches as well as "flash12_03".
        if (std::sscanf(entry.first.CStr(), "flash%2d_%2d", &scene, &item) >= 1)
            labels.push_back(entry.first);
    }
}

// The old entries go first, so a failed read leaves the table empty.
bool TStringTable::Load(const TString& file) {
    mEntries.clear();
    return ReadFile(file);
}

bool TStringTable::ReadFile(const TString& file) {
    std::vector<uint8_t> data;
    if (!ReadWholeFile(file, &data, kZxmlMaxPlainLength)) {
        // Its texts would each show as "#####", every one logged without the file's name.
        const TString why = DescribeReadFailure(file);
        if (!why.IsEmpty())
            LogPrintf("TStringTable::ReadFile: %s %s", file.CStr(), why.CStr());
        return false;
    }
    int rows = 0;
    if (!ReadData(reinterpret_cast<const char*>(data.data()), data.size(), &rows))
        return false;
    // Finding no rows is logged but still answers true.
    if (rows == 0)
        LogPrintf("TStringTable::ReadFile: %s %s", file.CStr(), data.empty() ? "is empty" : "holds no strings");
    return true;
}
