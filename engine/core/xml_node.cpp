// The XML element tree: tokenising, building, searching and writing it back as text.
#include "engine/core/xml_node.h"

#include "engine/core/log.h"
#include "engine/core/xml_source.h"
#include "engine/core/zxml.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Turns a byte source into a tree of elements and writes the tree back as text. XmlGetToken cuts
// the input into words, quoted strings and single "<", ">" and "=" characters; ParseChildren reads
// the content of one element, hands each tag to ParseTag and recurses into the child it returns.
// What is found reaches the tree through the virtual callbacks, so a subclass can redirect it.
// Depth and the stop flag live in the source, which lets all levels of the recursion share them. A
// closing tag ends the current level without its name being compared with the open element.
struct XmlToken {
    std::string text;
    bool quoted = false;
    // Tells a literal "<" from a decoded one: "&lt;b" also decodes to "<b", but must be kept as
    // text and not open a tag.
    bool startsWithEntity = false;
    bool empty() const { return text.empty(); }
};

bool IsSpace(int c) { return std::isspace(c) != 0; }

bool IsTagPunctuation(int c) { return c == '<' || c == '>' || c == '='; }

}  // namespace

// Works in a single pass, so decoded output is not decoded again: "&amp;lt;" becomes "&lt;", not
// "<". Whatever is not recognised stays as written, including hexadecimal forms such as "&#x41;".
bool XmlDecodeEntities(std::string& text) {
    struct Named {
        const char* name;
        char value;
    };
    static const Named kNamed[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    bool atStart = false;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        size_t consumed = 0;
        char value = 0;
        if (i + 1 < text.size() && text[i + 1] == '#') {
            size_t j = i + 2;
            unsigned number = 0;
            // Stopping once the number reaches 1000 keeps a long run of digits from overflowing.
            // "&#99999;" stops at 9999 with a digit still ahead instead of ";", so it is left as
            // text.
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && number < 1000)
                number = number * 10 + unsigned(text[j++] - '0');
            // Only a byte can be written back; a zero byte would cut the text short.
            if (j > i + 2 && j < text.size() && text[j] == ';' && number >= 1 && number <= 255) {
                consumed = j + 1 - i;
                value = char(number);
            }
        } else {
            for (const Named& named : kNamed) {
                const size_t n = std::strlen(named.name);
                // The names include the semicolon, so "&lt" without one stays as it is. An "&" at
                // the very end is fine too, since compare accepts a position equal to the size.
                if (text.compare(i + 1, n, named.name) == 0) {
                    consumed = n + 1;
                    value = named.value;
                    break;
                }
            }
        }
        if (consumed == 0) {
            out += text[i++];
            continue;
        }
        if (i == 0)
            atStart = true;
        out += value;
        i += consumed;
    }
    text.swap(out);
    return atStart;
}

namespace {

// An empty unquoted token means the end of input, so callers must check quoted before treating an
// empty text as the end. For example, <a b="1"/> comes out as "<", "a", "b", "=", a quoted "1",
// "/" and ">".
XmlToken XmlGetToken(TGetChar& source) {
    XmlToken token;
    unsigned char buffer[4];
    int length = 0;
    int c;
    do {
        c = source.ReadChar(buffer, &length);
    } while (c >= 0 && IsSpace(c));
    if (c < 0)
        return token;

    if (IsTagPunctuation(c)) {
        token.text.assign(1, char(c));
        return token;
    }
    if (c == '"') {
        token.quoted = true;
        // Spaces and tag punctuation are ordinary characters between quotes. Without a closing
        // quote the token runs to the end of the source.
        while ((c = source.ReadChar(buffer, &length)) >= 0 && c != '"')
            token.text.append(reinterpret_cast<const char*>(buffer), size_t(length));
    } else {
        token.text.append(reinterpret_cast<const char*>(buffer), size_t(length));
        while ((c = source.ReadChar(buffer, &length)) >= 0) {
            if (IsSpace(c) || IsTagPunctuation(c)) {
                // The delimiter goes back whole, so the next call sees it as its own token or
                // skips it as space.
                source.UngetChars(buffer, length);
                // "name/>": the slash becomes a token of its own before ">".
                if (c == '>' && token.text.size() > 1 && token.text.back() == '/') {
                    // The ">" has already gone back, so the slash lands in front of it and is read
                    // first. The size test above leaves a lone "/" alone; popping it would give an
                    // empty token, which reads as the end of input.
                    source.Unget('/');
                    token.text.pop_back();
                }
                break;
            }
            token.text.append(reinterpret_cast<const char*>(buffer), size_t(length));
        }
    }
    // Decoding waits until the token is complete, so an entity such as "&quot;" or "&gt;" cannot
    // end it early.
    token.startsWithEntity = XmlDecodeEntities(token.text);
    return token;
}

}  // namespace

TXmlNode::TXmlNode() = default;

TXmlNode::TXmlNode(const char* name) : mName(name) {}

TXmlNode::~TXmlNode() = default;

TXmlNode* TXmlNode::OnChild(const TString& name) { return AddChild(name.CStr()); }

void TXmlNode::OnEnd(const TString&) {}

// Text arrives one token at a time and is joined with single spaces, so runs of white space shrink
// to one. Punctuation is a token too: "a=b" is stored as "a = b". Text before and after a child
// element ends up in the same string.
void TXmlNode::OnText(const char* text, int length) {
    if (length <= 0)
        return;
    if (mTextLength > 0)
        mTextLength = mText.WriteAt(mTextLength, " ", 1, true);
    mTextLength = mText.WriteAt(mTextLength, text, length, true);
}

// Appends without looking for the name, unlike SetAttribute. When a name is repeated in the input,
// both entries are kept and GetAttribute finds the first.
void TXmlNode::OnAttribute(const TString& name, const TString& value, bool quoted) {
    mAttributes.push_back(TXmlAttribute{name, value, quoted});
}

// This node owns the child. The returned pointer stays valid while more children are added,
// because the vector moves only the owning pointers, not the nodes.
TXmlNode* TXmlNode::AddChild(const char* name) {
    mChildren.push_back(std::make_unique<TXmlNode>(name));
    return mChildren.back().get();
}

void TXmlNode::SetAttribute(const char* name, const char* value) {
    for (TXmlAttribute& attribute : mAttributes) {
        if (std::strcmp(attribute.mName.CStr(), name) == 0) {
            attribute.mValue = value;
            // A value that was read without quotes is written with them once it has been set here.
            attribute.mQuoted = true;
            return;
        }
    }
    mAttributes.push_back(TXmlAttribute{TString(name), TString(value), true});
}

void TXmlNode::SetAttributeInt(const char* name, int value) { SetAttribute(name, TString::Format("%d", value).CStr()); }

// A missing attribute gives an empty string and leaves *quoted untouched, so the caller should set
// it beforehand.
TString TXmlNode::GetAttribute(const char* name, bool* quoted) const {
    for (const TXmlAttribute& attribute : mAttributes) {
        if (std::strcmp(attribute.mName.CStr(), name) == 0) {
            if (quoted)
                *quoted = attribute.mQuoted;
            return attribute.mValue;
        }
    }
    return TString();
}

// Looks at direct children only and returns the first match; the node keeps ownership.
TXmlNode* TXmlNode::FindChild(const char* name) const {
    for (const auto& child : mChildren) {
        if (std::strcmp(child->mName.CStr(), name) == 0)
            return child.get();
    }
    return nullptr;
}

void TXmlNode::BeginChildren() { mChildCursor = 0; }

// The cursor is part of the node, so two walks over the same node disturb each other; call
// BeginChildren before each walk. Either output may be null.
bool TXmlNode::NextChild(TString* name, TXmlNode** child) {
    if (mChildCursor >= mChildren.size())
        return false;
    TXmlNode* next = mChildren[mChildCursor++].get();
    if (name)
        *name = next->mName;
    if (child)
        *child = next;
    return true;
}

void TXmlNode::BeginAttributes() { mAttributeCursor = 0; }

bool TXmlNode::NextAttribute(TString* name, TString* value) {
    if (mAttributeCursor >= mAttributes.size())
        return false;
    const TXmlAttribute& next = mAttributes[mAttributeCursor++];
    if (name)
        *name = next.mName;
    if (value)
        *value = next.mValue;
    return true;
}

// For "<a>hi</a>", ParseTag returns the child a, whose own ParseChildren stores "hi" and returns
// at "</a>"; the loop here then goes on with whatever follows.
void TXmlNode::ParseChildren(TGetChar& source) {
    for (;;) {
        const XmlToken token = XmlGetToken(source);
        if (token.empty()) {
            if (token.quoted && !source.mStop)
                continue;  // "" in text adds nothing
            return;
        }
        if (token.text[0] != '<' || token.startsWithEntity) {
            OnText(token.text.data(), int(token.text.size()));
            continue;
        }
        bool closing = false;
        TXmlNode* child = ParseTag(source, &closing);
        if (child) {
            if (source.mDepth >= kXmlMaxDepth) {
                LogPrintf("TXmlNode::ParseChildren: elements nested deeper than %d, rest ignored", kXmlMaxDepth);
                // With the flag set, ReadChar reports the end at once, so each outer level
                // finishes as it would at the end of input. The child just created stays in the
                // tree with its attributes, but without content.
                source.mStop = true;
                return;
            }
            ++source.mDepth;
            child->ParseChildren(source);
            --source.mDepth;
        }
        // At the outermost level a stray closing tag ends the parse as well, and the input after
        // it is not read.
        if (closing)
            return;
    }
}

// Starts just after "<" and reads through the matching ">". It returns a child only when that
// child's content follows; closing, self-closed and special tags give null. In <item id="7"> the
// name goes to OnChild, "id" waits in pendingName, "=" switches to kValue, and "7" goes out with
// "id" through OnAttribute. A word with no "=" after it is not reported.
TXmlNode* TXmlNode::ParseTag(TGetChar& source, bool* closing) {
    enum class State { kName, kAttribute, kValue };
    State state = State::kName;
    TXmlNode* child = nullptr;
    bool special = false;
    std::string pendingName;
    std::string lastWord;  // the last unquoted token, for "/>" and "?>"

    for (;;) {
        const XmlToken token = XmlGetToken(source);
        // An empty quoted token is a legitimate value, as in b="", but only in the value state.
        if (token.empty() && !(state == State::kValue && token.quoted && !source.mStop))
            return nullptr;  // cut off by the end of input: the element stays as it is
        if (token.text == ">" && !token.startsWithEntity) {
            if (lastWord == "/" || (!lastWord.empty() && lastWord[0] == '?') || special)
                return nullptr;
            return child;
        }
        // Quoted values are left out so that <a b="/"> is not mistaken for a self-closed element.
        lastWord = token.quoted ? std::string() : token.text;

        switch (state) {
        case State::kName:
            if (token.text[0] == '/') {
                OnEnd(TString(token.text.c_str() + 1));
                *closing = true;
            } else {
                child = OnChild(TString(token.text.c_str()));
                // These have no closing tag. Without the flag, everything after a DOCTYPE would be
                // nested inside it. They still go through OnChild, so by default they appear among
                // the children.
                special = token.text == "?xml" || token.text == "!DOCTYPE" || token.text.compare(0, 3, "!--") == 0;
            }
            state = State::kAttribute;
            break;
        case State::kAttribute:
            if (token.text == "=" && !token.startsWithEntity)
                state = State::kValue;
            else
                pendingName = token.text;
            break;
        case State::kValue:
            // In a closing tag, or when an OnChild override returns null, attributes are read past
            // and dropped.
            if (child)
                child->OnAttribute(TString(pendingName.c_str()), TString(token.text.c_str()), token.quoted);
            pendingName.clear();
            state = State::kAttribute;
            break;
        }
    }
}

void TXmlNode::Parse(const char* text) {
    if (text)
        Parse(text, std::strlen(text));
}

void TXmlNode::Parse(const char* data, size_t size) {
    if (data == nullptr)
        return;
    if (IsZxmlBlock(data, size)) {
        ParseZxml(data, size);
        return;
    }
    // The source counts in int, so longer text is cut here instead of giving a negative length.
    if (size > size_t(INT32_MAX))
        size = size_t(INT32_MAX);
    TGetCharString source(data, int(size));
    ParseChildren(source);
}

bool TXmlNode::ParseZxml(const void* block, size_t size) {
    std::vector<char> plain;
    if (!UnpackZxml(block, size, plain, "TXmlNode::ParseZxml"))
        return false;
    // The source keeps a pointer into plain, which must live until parsing ends. The unpacking cap
    // of 64 MiB keeps the size within int.
    TGetCharString source(plain.data(), int(plain.size()));
    ParseChildren(source);
    return true;
}

// Works byte by byte: the UTF-8 bytes 195 and 169 become "&#195;&#169;", which XmlDecodeEntities
// turns back into the same two bytes. A line break becomes "&#10;" and so survives the reader's
// merging of white space. Null gives an empty string.
TString XmlEscape(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (*p < 32 || *p > 127)
                out += "&#" + std::to_string(*p) + ";";
            else
                out += char(*p);
        }
    }
    return TString(out.c_str(), int(out.size()));
}

int TXmlNode::WriteTo(TString& out, int position, int indent) const {
    // Captures position by reference, so each write continues where the last one ended, and the
    // final value is what the caller needs to go on.
    auto write = [&out, &position](const char* text, int length) {
        position = out.WriteAt(position, text, length, true);
    };
    auto writeText = [&write](const TString& text) { write(text.CStr(), text.Length()); };
    const std::string pad(size_t(indent), ' ');
    const std::string attributePad(size_t(indent) + 4, ' ');

    write(pad.data(), int(pad.size()));
    write("<", 1);
    writeText(mName);
    for (const TXmlAttribute& attribute : mAttributes) {
        write("\n", 1);
        write(attributePad.data(), int(attributePad.size()));
        writeText(XmlEscape(attribute.mName.CStr()));
        write("=", 1);
        if (attribute.mQuoted)
            write("\"", 1);
        writeText(XmlEscape(attribute.mValue.CStr()));
        if (attribute.mQuoted)
            write("\"", 1);
    }
    write(">\n", 2);
    // Text goes out ahead of the children, so its original place between them is not kept.
    if (mTextLength != 0) {
        write(pad.data(), int(pad.size()));
        writeText(XmlEscape(mText.CStr()));
        write("\n", 1);
    }
    // Each child starts at the position the previous one returned; ignoring that result would make
    // siblings overwrite each other.
    for (const auto& child : mChildren)
        position = child->WriteTo(out, position, indent + 4);
    write(pad.data(), int(pad.size()));
    write("</", 2);
    writeText(XmlEscape(mName.CStr()));
    write(">\n", 2);
    return position;
}

TString TXmlNode::ToString() const {
    TString out;
    out.Reserve(4096);
    WriteTo(out, 0, 0);
    return out;
}
