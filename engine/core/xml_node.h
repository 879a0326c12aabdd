// XML element tree: a forgiving reader for configuration-style XML (plain or packed "ZXML")
// and a writer that puts it back as indented text. Text is bytes; bytes outside printable
// ASCII travel as decimal character references.
#pragma once
#include "engine/core/string.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TGetChar;

struct TXmlAttribute {
    TString mName;
    TString mValue;
    bool mQuoted = false;  // written between double quotes
};

// Elements nested deeper than this end the parse; what was read before stays.
constexpr int kXmlMaxDepth = 256;

class TXmlNode {
public:
    TXmlNode();
    explicit TXmlNode(const char* name);
    virtual ~TXmlNode();
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // Parser callbacks.
    virtual TXmlNode* OnChild(const TString& name);
    virtual void OnEnd(const TString& name);
    virtual void OnText(const char* text, int length);
    virtual void OnAttribute(const TString& name, const TString& value, bool quoted);

    TXmlNode* AddChild(const char* name);
    void SetAttribute(const char* name, const char* value);
    void SetAttributeInt(const char* name, int value);
    TString GetAttribute(const char* name, bool* quoted = nullptr) const;
    TXmlNode* FindChild(const char* name) const;

    void BeginChildren();
    bool NextChild(TString* name, TXmlNode** child);
    void BeginAttributes();
    bool NextAttribute(TString* name, TString* value);

    const TString& GetName() const { return mName; }
    TString GetText() const { return mText; }
    int GetChildCount() const { return int(mChildren.size()); }
    int GetAttributeCount() const { return int(mAttributes.size()); }

    // Reading appends to this node's children; a missing file adds nothing.
    void LoadFile(const TString& name);
    // NUL-terminated text. Packed data holds zero bytes, so give it with its size below.
    void Parse(const char* text);
    // Plain text or a "ZXML" block of exactly size bytes.
    void Parse(const char* data, size_t size);
    // A "ZXML" block of size bytes; its stated lengths are checked against size.
    bool ParseZxml(const void* block, size_t size);

    TString ToString() const;
    int WriteTo(TString& out, int position, int indent) const;

    void ParseChildren(TGetChar& source);

private:
    TXmlNode* ParseTag(TGetChar& source, bool* closing);

    TString mText;
    int mTextLength = 0;
    TString mName;
    std::vector<std::unique_ptr<TXmlNode>> mChildren;
    size_t mChildCursor = 0;
    std::vector<TXmlAttribute> mAttributes;
    size_t mAttributeCursor = 0;
};

TString XmlEscape(const char* text);
// Decodes "&#N;" (one byte) and the five named entities in place; true when one stood at
// the very start of the text.
bool XmlDecodeEntities(std::string& text);
