// Fuzz target: the XML reader over text in memory, over an engine file, and over the same text
// packed as a "ZXML" block; what it read is written out and read again.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/core/xml_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TXmlNode fromMemory;
    fromMemory.Parse(text.data(), text.size());  // plain text, or a "ZXML" block as given
    TXmlNode again;
    const TString written = fromMemory.ToString();
    again.Parse(written.CStr(), size_t(written.Length()));

    {
        TFuzzMemoryFile file("fuzz.xml", data, size);
        TXmlNode fromFile;
        fromFile.LoadFile("fuzz.xml");
    }

    const std::string block = MakeZxmlBlock(text);
    TXmlNode packed;
    packed.ParseZxml(block.data(), block.size());
    return 0;
}
