// XML nodes: attributes, text forms, escaping, malformed input and writing.
#include "engine/core/xml_node.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A "ZXML" block as the engine's packer writes it: magic, packed and plain lengths, zlib data.
std::vector<char> Pack(const std::string& text) {
    // Serves compress twice: going in it is the room available, coming out it is the size used.
    // The resize and the header below depend on the second value.
    uLongf packedLength = compressBound(uLong(text.size()));
    std::vector<char> block(12 + packedLength);
    compress(reinterpret_cast<Bytef*>(block.data() + 12), &packedLength, reinterpret_cast<const Bytef*>(text.data()),
             uLong(text.size()));
    block.resize(12 + packedLength);
    // Stores a number low byte first at a given offset, independent of the machine's byte order:
    // 11 becomes 0B 00 00 00.
    auto put = [&block](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block[at + i] = char(v >> (8 * i));
    };
    std::memcpy(block.data(), "ZXML", 4);
    put(4, uint32_t(packedLength));
    put(8, uint32_t(text.size()));
    return block;
}

// Takes the node by non-const reference because the walk keeps its position in the node itself.
// Two walks over the same node cannot overlap, and BeginChildren has to come first.
std::vector<std::string> ChildNames(TXmlNode& node) {
    std::vector<std::string> names;
    TString name;
    node.BeginChildren();
    while (node.NextChild(&name, nullptr))
        names.push_back(name.CStr());
    return names;
}

}  // namespace

TEST(TXmlNode, QuotedAndBareAttributesOfASelfClosedElement) {
    TXmlNode root;
    root.Parse("<a x=\"1 2\" y=2/>");
    ASSERT_EQ(root.GetChildCount(), 1);
    TXmlNode* a = root.FindChild("a");
    ASSERT_NE(a, nullptr);
    // Receives whether the value stood in quotes. The first call sets it to true, so the false
    // after the second shows that a bare value writes it as well.
    bool quoted = false;
    EXPECT_STREQ(a->GetAttribute("x", &quoted).CStr(), "1 2");
    EXPECT_TRUE(quoted);
    EXPECT_STREQ(a->GetAttribute("y", &quoted).CStr(), "2");
    EXPECT_FALSE(quoted);
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_STREQ(a->GetText().CStr(), "");
    // Writing keeps the difference between quoted and bare values. An element that was self-closed
    // in the source is written with a separate closing tag.
    EXPECT_STREQ(a->ToString().CStr(), "<a\n    x=\"1 2\"\n    y=2>\n</a>\n");
}

TEST(TXmlNode, DeclarationStaysAndTextIsNormalised) {
    TXmlNode root;
    root.Parse("<?xml version=\"1.0\"?>\n<settings>\n  <a>two    \t words</a>\n</settings>");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"?xml", "settings"}));
    EXPECT_STREQ(root.FindChild("?xml")->GetAttribute("version").CStr(), "1.0");
    // No children here means that "settings" was read as a sibling of the declaration and not as
    // its content.
    EXPECT_EQ(root.FindChild("?xml")->GetChildCount(), 0);
    TXmlNode* a = root.FindChild("settings")->FindChild("a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetText().CStr(), "two words");
}

TEST(TXmlNode, TextForms) {
    struct Case {
        const char* xml;
        const char* text;
    };
    // Text is taken apart into words and joined again with single spaces, so "a=b" is three words
    // and becomes "a = b". Quotes only group words and are dropped. Decimal references work up to
    // one byte: 233 is 0xE9, while 999 does not fit and stays as written, like the hexadecimal
    // form.
    const Case cases[] = {
        {"<a>&lt;b c</a>", "<b c"},  // a decoded "<" at a word's start is text
        {"<a>x&amp;y &quot;q&apos;</a>", "x&y \"q'"},
        {"<a>caf&#233;</a>", "caf\xe9"},                            // decimal reference to one byte
        {"<a>&#x41; &bogus; &#999;</a>", "&#x41; &bogus; &#999;"},  // left as they are
        {"<a>a=b</a>", "a = b"},                                    // "=" is a word of its own
        {"<a>say \"two words\" now</a>", "say two words now"},
        {"<a>x \"\" y</a>", "x y"},  // an empty quoted word adds nothing
    };
    for (const Case& c : cases) {
        TXmlNode root;
        root.Parse(c.xml);
        // Stops the test before the line below would use a null pointer.
        ASSERT_NE(root.FindChild("a"), nullptr) << c.xml;
        EXPECT_STREQ(root.FindChild("a")->GetText().CStr(), c.text) << c.xml;
    }
}

TEST(TXmlNode, EscapingWritesReferencesForNonAscii) {
    // Bytes outside printable ASCII become decimal references: 0xE9 gives 233 and 0x01 gives 1.
    // The five reserved characters get their named entities.
    EXPECT_STREQ(XmlEscape("caf\xe9 <&>\"'\x01").CStr(), "caf&#233; &lt;&amp;&gt;&quot;&apos;&#1;");
}

TEST(TXmlNode, MismatchedClosingTagClosesTheOpenElement) {
    TXmlNode root;
    // The closing tag for "c" ends "b", the innermost open element, whatever its name. The "y"
    // then belongs to "a", whose own closing tag lets "d" become a sibling.
    root.Parse("<a><b>x</c>y</a><d/>");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "d"}));
    TXmlNode* a = root.FindChild("a");
    EXPECT_STREQ(a->FindChild("b")->GetText().CStr(), "x");
    EXPECT_STREQ(a->GetText().CStr(), "y");
}

TEST(TXmlNode, CommentsAndDoctypeGetNoContent) {
    TXmlNode root;
    // Both markers are kept as children named after their first word. Neither is ever closed, so
    // treating them as open elements would swallow the "r" element.
    root.Parse("<!-- a note --><!DOCTYPE thing><r>t</r>");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"!--", "!DOCTYPE", "r"}));
    EXPECT_STREQ(root.FindChild("r")->GetText().CStr(), "t");
}

TEST(TXmlNode, MalformedInputKeepsWhatWasRead) {
    struct Case {
        const char* xml;
        int children;
    };
    // The count covers only direct children of the root, so two nested unclosed elements count as
    // 1. Text outside any element adds no child.
    const Case cases[] = {
        {"<a x=\"1\" y", 1},  // tag cut off: a stays with x
        {"<a><b>", 1},        // unclosed elements
        {"<", 0},
        {"<a x=\"unterminated", 1},
        {"just text", 0},
        {"</a></b><c/>", 0},  // a stray closing tag ends the document
        {"\xf0", 0},          // a lead byte with its continuation missing
    };
    for (const Case& c : cases) {
        TXmlNode root;
        root.Parse(c.xml);
        EXPECT_EQ(root.GetChildCount(), c.children) << c.xml;
    }
    TXmlNode root;
    root.Parse("<a x=\"1\" y");
    EXPECT_STREQ(root.FindChild("a")->GetAttribute("x").CStr(), "1");
    EXPECT_STREQ(root.GetText().CStr(), "");
}

TEST(TXmlNode, WritesElementWithAttributeAndText) {
    TXmlNode node("item");
    node.SetAttribute("id", "7");
    // Hands text to the node directly, without the parser, so the length has to match: "some text"
    // is 9 bytes.
    node.OnText("some text", 9);
    EXPECT_STREQ(node.ToString().CStr(), "<item\n    id=\"7\">\nsome text\n</item>\n");
}

TEST(TXmlNode, UnnamedRootRoundTripsThroughText) {
    TXmlNode root;
    TXmlNode* settings = root.AddChild("settings");
    settings->SetAttribute("name", "caf\xe9 & <co>");
    settings->SetAttributeInt("volume", -3);
    TXmlNode* item = settings->AddChild("item");
    item->OnText("hello there", 11);
    settings->AddChild("empty");
    root.AddChild("second");

    const TString text = root.ToString();
    // A node without a name is still written with its tags, only with nothing between the
    // brackets.
    EXPECT_EQ(std::strncmp(text.CStr(), "<>\n", 3), 0);

    TXmlNode back;
    back.Parse(text.CStr());
    // The nameless outer tag must not come back as an extra level: its children are again direct
    // children of the root that parses it.
    EXPECT_EQ(ChildNames(back), (std::vector<std::string>{"settings", "second"}));
    TXmlNode* readSettings = back.FindChild("settings");
    // The byte 0xE9, the ampersand and the angle brackets went out as references and must come
    // back as the same bytes.
    EXPECT_STREQ(readSettings->GetAttribute("name").CStr(), "caf\xe9 & <co>");
    EXPECT_EQ(readSettings->GetAttribute("volume").ToInt(), -3);
    EXPECT_EQ(ChildNames(*readSettings), (std::vector<std::string>{"item", "empty"}));
    EXPECT_STREQ(readSettings->FindChild("item")->GetText().CStr(), "hello there");
    // Writing the tree that was read back gives identical text, so saving and loading repeatedly
    // does not alter a file.
    EXPECT_STREQ(back.ToString().CStr(), text.CStr());
}

TEST(TXmlNode, AttributesReplaceAppendAndIterate) {
    TXmlNode root;
    root.Parse("<a k=1 k=2 j=\"3\"/>");
    TXmlNode* a = root.FindChild("a");
    ASSERT_EQ(a->GetAttributeCount(), 3);  // the parser keeps duplicates
    // With duplicates, a look-up by name finds the first one.
    EXPECT_STREQ(a->GetAttribute("k").CStr(), "1");
    a->SetAttribute("k", "9");  // replaces the first and marks it quoted
    a->SetAttribute("new", "n");
    std::vector<std::string> seen;
    TString name, value;
    // Puts the position back to the first attribute; NextAttribute then moves it on until it
    // returns false.
    a->BeginAttributes();
    while (a->NextAttribute(&name, &value))
        seen.push_back(std::string(name.CStr()) + "=" + value.CStr());
    EXPECT_EQ(seen, (std::vector<std::string>{"k=9", "k=2", "j=3", "new=n"}));
    bool quoted = false;
    a->GetAttribute("k", &quoted);
    EXPECT_TRUE(quoted);
    // Set to true beforehand so that a failed look-up that wrote false would be noticed.
    quoted = true;
    EXPECT_STREQ(a->GetAttribute("missing", &quoted).CStr(), "");
    EXPECT_TRUE(quoted);  // untouched when not found
}

TEST(TXmlNode, PackedBlockReadsLikePlainText) {
    const std::string xml = "<r><a x=\"1\">text here</a><b/></r>";
    TXmlNode plain, packed;
    plain.Parse(xml.c_str());
    const std::vector<char> block = Pack(xml);
    // The size is passed along because packed data may contain zero bytes, so its end cannot be
    // found from a terminator as with plain text.
    packed.Parse(block.data(), block.size());
    EXPECT_STREQ(packed.ToString().CStr(), plain.ToString().CStr());
    EXPECT_EQ(packed.GetChildCount(), 1);
}

TEST(TXmlNode, PackedBlockWithBadLengthsOrDataIsRefused) {
    const std::vector<char> good = Pack("<r><a/></r>");
    // Returns a copy of the valid block with one header field changed: offset 4 is the packed
    // length, offset 8 the plain length. Everything else stays valid, so only that field can cause
    // the refusal.
    auto withField = [&good](size_t at, uint32_t v) {
        std::vector<char> block = good;
        for (int i = 0; i < 4; ++i)
            block[at + i] = char(v >> (8 * i));
        return block;
    };
    struct Case {
        const char* what;
        std::vector<char> block;
    };
    std::vector<char> damaged = good;
    // The stream starts at byte 12 with a two-byte zlib header, so byte 14 is the first of the
    // compressed data. The header and both lengths stay correct.
    damaged[14] ^= 0x55;
    std::vector<char> truncated(good.begin(), good.end() - 3);
    // The size of the whole block as packed length is 12 too many, because the header is included.
    // A plain length of 3 is too small for the 11 characters of the text.
    const Case cases[] = {
        {"packed length past the block", withField(4, uint32_t(good.size()))},
        {"packed length huge", withField(4, 0xFFFFFFF0u)},
        {"plain length over the cap", withField(8, 0x7FFFFFFFu)},
        {"plain length too small", withField(8, 3)},
        {"damaged stream", damaged},
        {"block cut short", truncated},
        {"header only", std::vector<char>(good.begin(), good.begin() + 8)},
    };
    for (const Case& c : cases) {
        TXmlNode root;
        EXPECT_FALSE(root.ParseZxml(c.block.data(), c.block.size())) << c.what;
        // A refusal must also leave the node empty, with nothing kept from a partly unpacked
        // stream.
        EXPECT_EQ(root.GetChildCount(), 0) << c.what;
    }
}

TEST(TXmlNode, NestingDeeperThanTheLimitEndsTheParse) {
    std::string xml;
    for (int i = 0; i < 100000; ++i)
        xml += "<a>";
    xml += "deep";
    for (int i = 0; i < 100000; ++i)
        xml += "</a>";
    xml += "<after/>";
    TXmlNode root;
    root.Parse(xml.c_str());
    int depth = 0;
    TXmlNode* node = &root;
    // Walks down the chain of first "a" children and counts how many levels were created.
    while (node->FindChild("a")) {
        node = node->FindChild("a");
        ++depth;
    }
    // One element more than the limit exists: the tag that goes too deep still creates its node,
    // but nothing inside it is read.
    EXPECT_EQ(depth, kXmlMaxDepth + 1);
    EXPECT_STREQ(node->GetText().CStr(), "");
    // Going too deep ends the whole parse and not just that branch, so the element after the
    // closing tags is missing.
    EXPECT_EQ(root.FindChild("after"), nullptr);

    TXmlNode shallow;  // exactly at the limit still reads in full
    std::string ok;
    // The closing tags are left out, as unclosed elements keep what was read. The text sits inside
    // exactly kXmlMaxDepth elements, the deepest place where content is still taken.
    for (int i = 0; i < kXmlMaxDepth; ++i)
        ok += "<a>";
    ok += "deep";
    shallow.Parse(ok.c_str());
    node = &shallow;
    while (node->FindChild("a"))
        node = node->FindChild("a");
    EXPECT_STREQ(node->GetText().CStr(), "deep");
}
