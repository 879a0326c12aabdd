// Fuzz target: string tables read from spreadsheet XML (plain and "ZXML", in memory and as a
// file), then a label looked up with arguments.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/core/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // table, label, three arguments
    const std::vector<std::string> fields = SplitFuzzInput(data, size, 5);
    const std::string& table = fields[0];
    TStringTable strings;
    strings.ReadData(table.data(), table.size());
    const std::string block = MakeZxmlBlock(table);
    strings.ReadData(block.data(), block.size());
    {
        TFuzzMemoryFile file("fuzz_strings.xml", table.data(), table.size());
        strings.ReadFile("fuzz_strings.xml");
    }
    const TString label(fields[1].c_str(), int(fields[1].size()));
    strings.GetString(label, TString(fields[2].c_str(), int(fields[2].size())),
                      TString(fields[3].c_str(), int(fields[3].size())),
                      TString(fields[4].c_str(), int(fields[4].size())));
    std::vector<TString> flashLabels;
    strings.GetFlashVariables(flashLabels);
    for (const TString& flashLabel : flashLabels)
        strings.GetString(flashLabel);
    return 0;
}
