// String tables: look-ups with arguments, later rows winning, and files that give no strings.
#include "engine/core/string_table.h"
#include "engine/core/log.h"
#include "engine/core/tests/file_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One spreadsheet row: <Row><Cell><Data ss:Type="String">label</Data></Cell>...
std::string Row(const std::string& label, const std::string& text) {
    // Label and text go in unescaped, so a row can carry entities or an inner tag for the reader
    // to deal with. A caller that wants a literal ampersand or angle bracket has to write the
    // entity itself.
    return "  <Row ss:AutoFitHeight=\"0\">\n   <Cell><Data ss:Type=\"String\">" + label +
           "</Data></Cell>\n   <Cell ss:StyleID=\"s1\"><Data ss:Type=\"String\">" + text + "</Data></Cell>\n  </Row>\n";
}

// The rows are pasted in as they are, which lets a test mix the output of Row with hand-written
// rows.
std::string Sheet(const std::string& rows) {
    return "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
           " <Worksheet ss:Name=\"Sheet1\"><Table>\n" +
           rows + " </Table></Worksheet>\n</Workbook>\n";
}

// Builds a packed sheet in memory: a 12-byte header of magic, packed length and plain length, then
// the zlib stream.
std::vector<char> Pack(const std::string& text) {
    // compressBound gives the worst-case size, so the buffer is large enough for any input.
    // compress then overwrites packedLength with the size really used, and the resize below trims
    // the block to it.
    uLongf packedLength = compressBound(uLong(text.size()));
    std::vector<char> block(12 + packedLength);
    compress(reinterpret_cast<Bytef*>(block.data() + 12), &packedLength, reinterpret_cast<const Bytef*>(text.data()),
             uLong(text.size()));
    block.resize(12 + packedLength);
    // Filled only after compress has run, since packedLength holds just the upper bound before
    // that. The packed length comes first, the plain length second.
    const uint32_t lengths[2] = {uint32_t(packedLength), uint32_t(text.size())};
    std::memcpy(block.data(), "ZXML", 4);
    // Writes each length low byte first, whatever the byte order of the machine: 300 is 0x12C and
    // becomes 2C 01 00 00. Field 0 lands at bytes 4 to 7, field 1 at 8 to 11.
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 4; ++i)
            block[4 + 4 * f + i] = char(lengths[f] >> (8 * i));
    return block;
}

TStringTable MakeTable() {
    TStringTable table;
    // Each row sets up one expansion case. The title row holds a %2% of its own, which shows
    // whether text pulled in through a label is expanded a second time.
    const std::string sheet = Sheet(
        Row("greet", "Hello %1%") + Row("two", "%1% and %2%") + Row("percent", "100%%") + Row("title", "Pet %2% Shop") +
        Row("nested", "[%title%]") + Row("dangling", "50% off") + Row("dangling2", "%rest") + Row("rest", "R") +
        Row("zero", "%0%") + Row("six", "%6%") + Row("absent", "%nolabel%") + Row("amp", "Fish &amp; Chips &lt;3") +
        Row("empty", "") + Row("inner", "bold <b>cut</b> here"));
    table.ReadData(sheet.data(), sheet.size());
    return table;
}

}  // namespace

TEST(TStringTable, LookupsWithArguments) {
    const TStringTable table = MakeTable();
    // args may hold at most five entries, because the loop below copies them into an array of
    // five.
    struct Case {
        const char* label;
        std::vector<const char*> args;
        const char* expected;
    };
    // "#####" replaces the whole text as soon as one reference fails: "Hello %1%" with the
    // argument "%nolabel%" gives "#####", not "Hello #####". Numbers run from %1% to %5%, the five
    // arguments of GetString, so both %0% and %6% fail.
    const Case cases[] = {
        {"greet", {"World"}, "Hello World"},
        {"two", {"A"}, "A and "},  // unused arguments are empty strings
        {"percent", {}, "100%"},
        {"greet", {"%%"}, "Hello %"},                  // an argument %% gives %
        {"greet", {"%title%"}, "Hello Pet %2% Shop"},  // a label argument, not expanded again
        {"greet", {"%nolabel%"}, "#####"},
        {"greet", {"%x"}, "#####"},    // two characters beginning with %
        {"greet", {"%abc"}, "#####"},  // begins with % but does not end with it
        {"nested", {"ignored"}, "[Pet %2% Shop]"},
        {"dangling", {}, "#####"},   // "% off" is no label
        {"dangling2", {}, "Rrest"},  // "rest" is a label, then read on as text
        {"zero", {}, "#####"},
        {"six", {}, "#####"},
        {"absent", {}, "#####"},
        {"nolabel", {}, "#####"},
        {"amp", {}, "Fish & Chips <3"},
        {"empty", {}, ""},
        {"inner", {}, "bold "},  // cut at the first inner tag
    };
    for (const Case& c : cases) {
        // Made anew for each case, so no argument leaks into the next one. Entries that are not
        // assigned stay default strings, which read as empty.
        TString a[5];
        for (size_t i = 0; i < c.args.size(); ++i)
            a[i] = c.args[i];
        EXPECT_STREQ(table.GetString(c.label, a[0], a[1], a[2], a[3], a[4]).CStr(), c.expected) << c.label;
    }
}

TEST(TStringTable, FormatStringCountsOnlyGivenArguments) {
    const TStringTable table = MakeTable();
    const TString one[1] = {TString("x")};
    // Only one argument is declared, so %2% refers to nothing and the look-up fails. GetString
    // always hands over five, which is why the same text gives "A and " in the test above.
    EXPECT_STREQ(table.FormatString("two", 1, one).CStr(), "#####");
    const TString two[2] = {TString("x"), TString("y")};
    EXPECT_STREQ(table.FormatString("two", 2, two).CStr(), "x and y");
    // With a count of 0 the array may be null; %% needs no argument.
    EXPECT_STREQ(table.FormatString("percent", 0, nullptr).CStr(), "100%");
}

TEST(TStringTable, LaterRowsReplaceEarlierAndPackedReadsLikePlain) {
    const std::string first = Sheet(Row("a", "one") + Row("b", "bee"));
    // The row in the middle has a cell but no data. It must be passed over without losing the row
    // for "c" after it.
    const std::string second = Sheet(Row("a", "two") + "<Row><Cell/></Row>" + Row("c", "sea"));
    TStringTable table;
    ASSERT_TRUE(table.ReadData(first.data(), first.size()));
    const std::vector<char> packed = Pack(second);
    // Reads into the table that already holds the first sheet: "a" is replaced, "b" stays and "c"
    // is added.
    ASSERT_TRUE(table.ReadData(packed.data(), packed.size()));
    EXPECT_STREQ(table.GetString("a").CStr(), "two");
    EXPECT_STREQ(table.GetString("b").CStr(), "bee");
    EXPECT_STREQ(table.GetString("c").CStr(), "sea");

    // Bytes 4 to 7 are the packed length, low byte first. Setting the lowest to FF and the highest
    // to 7F makes it at least 0x7F0000FF, over two billion bytes.
    std::vector<char> bad = packed;
    bad[4] = char(0xFF);  // packed length past the block
    bad[7] = char(0x7F);
    EXPECT_FALSE(table.ReadData(bad.data(), bad.size()));
}

TEST(TStringTable, RowWithoutSecondCellStoresEmptyText) {
    // Three incomplete rows: a label without text, a cell without data, and a label whose row is
    // never closed. A label without text is still stored, so it reads as "" and not as the "#####"
    // of an unknown label.
    const std::string sheet = "<Row><Data>solo</Data></Row><Row><Cell>no data</Cell></Row><Row><Data>x</Data>";
    TStringTable table;
    table.ReadData(sheet.data(), sheet.size());
    EXPECT_STREQ(table.GetString("solo").CStr(), "");
    EXPECT_STREQ(table.GetString("x").CStr(), "");
    std::vector<TString> labels;
    table.GetFlashVariables(labels);
    EXPECT_TRUE(labels.empty());
}

TEST(TStringTable, FlashVariablesPreferTheFlashPrefix) {
    TStringTable table;
    // FLASH_B stands before FLASH_A in the sheet but is expected after it, so the result is sorted
    // and not in row order. "flash01_02" is left out because labels with the FLASH_ prefix exist.
    const std::string both = Sheet(Row("FLASH_B", "b") + Row("FLASH_A", "a") + Row("flash01_02", "c") + Row("x", "y"));
    table.ReadData(both.data(), both.size());
    std::vector<TString> labels;
    table.GetFlashVariables(labels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_STREQ(labels[0].CStr(), "FLASH_A");
    EXPECT_STREQ(labels[1].CStr(), "FLASH_B");

    TStringTable numbered;
    // Without any FLASH_ label, those made of "flash", digits, an underscore and digits are taken
    // instead. "flashy" does not fit that form.
    const std::string only = Sheet(Row("flash01_02", "c") + Row("flashy", "d") + Row("flash3_1", "e"));
    numbered.ReadData(only.data(), only.size());
    labels.clear();
    numbered.GetFlashVariables(labels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_STREQ(labels[0].CStr(), "flash01_02");
    EXPECT_STREQ(labels[1].CStr(), "flash3_1");
}

namespace {

// Returns an empty string when the log does not exist yet, so a case that expects no message also
// passes before anything has been logged.
std::string ReadLog(const std::string& folder) {
    std::ifstream in(folder + "/logfile.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

using StringTableFiles = FileFixture;

// Every text of a table whose file cannot be read shows as "#####": the file is named once,
// with the reason, where the look-ups that fail name only their labels.
TEST_F(StringTableFiles, AFileThatGivesNoStringsIsNamedWithTheReason) {
    const std::string logFolder = mRoot + "/log";
    SetLogFolder(logFolder.c_str());
    WriteFile("assets/strings.xml", Sheet(Row("a", "one")));
    WriteFile("assets/empty.xml", "");
    // The escape ends at P, which is no hex digit, so the file starts with the single byte 0x89.
    WriteFile("assets/nothing.xml", "\x89PNG not a sheet");
    std::filesystem::create_directories(mRoot + "/assets/folder.xml");
    ScanAssetFolder((mRoot + "/assets").c_str(), "");
    struct Case {
        const char* name;
        bool read;
        const char* logged;  // "" for none
    };
    // The result and the message are separate matters: an empty file and one without strings count
    // as read, yet both are logged. A folder and a missing file fail as well.
    const Case cases[] = {
        {"strings.xml", true, ""},
        {"empty.xml", true, "TStringTable::ReadFile: empty.xml is empty"},
        {"nothing.xml", true, "TStringTable::ReadFile: nothing.xml holds no strings"},
        {"folder.xml", false, "TStringTable::ReadFile: folder.xml is a folder"},
        {"missing.xml", false, "TStringTable::ReadFile: missing.xml is missing"},
    };
    for (const Case& c : cases) {
        TStringTable table;
        EXPECT_EQ(table.Load(c.name), c.read) << c.name;
        // The log is not emptied between cases, so it still holds the lines of earlier files. Each
        // check therefore looks for text that contains its own file name.
        const std::string log = ReadLog(logFolder);
        if (*c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << "\n" << log;
        } else {
            // Looks for the bare file name, which rules out any message about this file and not
            // just a particular one.
            EXPECT_EQ(log.find(c.name), std::string::npos) << c.name << "\n" << log;
        }
    }
    SetLogFolder(nullptr);
}
