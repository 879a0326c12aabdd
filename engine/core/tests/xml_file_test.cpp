// XML and string tables read through engine files, plain and packed.
#include "engine/core/path_map.h"
#include "engine/core/string_table.h"
#include "engine/core/tests/test_folder.h"
#include "engine/core/xml_node.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Pack(const std::string& text) {
    uLongf packedLength = compressBound(uLong(text.size()));
    std::string block(12 + packedLength, '\0');
    compress(reinterpret_cast<Bytef*>(block.data() + 12), &packedLength, reinterpret_cast<const Bytef*>(text.data()),
             uLong(text.size()));
    // compress has replaced the upper bound in packedLength with the real size, so this cuts off
    // the unused tail. The lengths in the header must be taken after that.
    block.resize(12 + packedLength);
    const uint32_t lengths[2] = {uint32_t(packedLength), uint32_t(text.size())};
    std::memcpy(block.data(), "ZXML", 4);
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 4; ++i)
            block[4 + 4 * f + i] = char(lengths[f] >> (8 * i));
    return block;
}

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        mFolder = MakeTestFolder();
        // The name map outlives a single test, so it is cleared both here and in TearDown to keep
        // names from carrying over.
        ClearAssetNameMap();
        // The first root is the one behind "user:", so a file written by Write("plain.xml") is
        // loaded as "user:plain.xml".
        SetPathRoots(TString(mFolder.c_str()), TString((mFolder + "/common").c_str()),
                     TString((mFolder + "/desk").c_str()));
    }
    void TearDown() override { ClearAssetNameMap(); }
    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a test loads it. Binary mode keeps the \r\n pairs and packed bytes unchanged.
        std::ofstream(mFolder + "/" + name, std::ios::binary) << bytes;
    }
    std::string mFolder;
};

// The line break inside the text of "a" is there on purpose: with the space after it, it must
// shrink to one space, "two words".
const char kSettings[] = "<?xml version=\"1.0\"?>\r\n<settings>\r\n  <a x=\"1\">two\r\n words</a>\r\n</settings>\r\n";

}  // namespace

TEST_F(FilesTest, XmlLoadFilePlainAndPackedAlike) {
    Write("plain.xml", kSettings);
    Write("packed.xml", Pack(kSettings));
    TXmlNode plain, packed, missing;
    plain.LoadFile("user:plain.xml");
    packed.LoadFile("user:packed.xml");
    missing.LoadFile("user:missing.xml");
    ASSERT_NE(plain.FindChild("settings"), nullptr);
    TXmlNode* a = plain.FindChild("settings")->FindChild("a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetText().CStr(), "two words");
    EXPECT_STREQ(a->GetAttribute("x").CStr(), "1");
    // Comparing the written form covers names, attributes, text and nesting in one step.
    EXPECT_STREQ(packed.ToString().CStr(), plain.ToString().CStr());
    EXPECT_EQ(missing.GetChildCount(), 0);
}

TEST_F(FilesTest, XmlLoadFileRefusesBadPackedFiles) {
    std::string lying = Pack(kSettings);
    // Byte 5 is the second-lowest byte of the packed length, so the value becomes at least 0x7F00,
    // or 32512.
    lying[5] = char(0x7F);  // packed length far past the end of the file
    // The last entry keeps the full header but only 8 bytes of the stream it announces.
    const std::string files[] = {lying, "ZXML", "ZXML\x01\0\0\0", Pack(kSettings).substr(0, 20)};
    for (const std::string& bytes : files) {
        Write("bad.xml", bytes);
        TXmlNode root;
        root.LoadFile("user:bad.xml");
        EXPECT_EQ(root.GetChildCount(), 0) << bytes.size();
    }
}

TEST_F(FilesTest, StringTablesLoadAndLaterFilesWin) {
    // Bare rows without a workbook or table around them are enough for the reader.
    const std::string first = "<Row><Data>a</Data><Data>one</Data></Row><Row><Data>b</Data><Data>bee</Data></Row>";
    const std::string extra = "<Row><Data>a</Data><Data>two</Data></Row>";
    Write("strings.xml", first);
    Write("strings_extra.xml", Pack(extra));
    TStringTable table;
    ASSERT_TRUE(table.Load("user:strings.xml"));
    // ReadFile adds to what Load read, so "a" is replaced and "b" survives.
    ASSERT_TRUE(table.ReadFile("user:strings_extra.xml"));
    EXPECT_STREQ(table.GetString("a").CStr(), "two");
    EXPECT_STREQ(table.GetString("b").CStr(), "bee");

    EXPECT_FALSE(table.ReadFile("user:absent.xml"));  // keeps what it had
    EXPECT_STREQ(table.GetString("b").CStr(), "bee");
    EXPECT_FALSE(table.Load("user:absent.xml"));  // Load clears first
    EXPECT_STREQ(table.GetString("b").CStr(), "#####");
}
