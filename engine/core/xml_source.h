// Byte sources the XML reader pulls from: a text in memory or an engine file.
#pragma once
#include "engine/core/string.h"

class TFile;

class TGetChar {
public:
    virtual ~TGetChar() = default;
    virtual int Unget(int byte) = 0;  // the byte, or -1 when nothing can be stepped back
    virtual int Get() = 0;            // next byte 0..255, or -1 at the end
    virtual void Rewind() = 0;

    // One character: a lead byte and the continuation bytes its value announces (UTF-8
    // lengths), up to 4 in all. Returns the lead byte, or -1 when stopped or exhausted.
    int ReadChar(unsigned char (&buffer)[4], int* length);
    void UngetChars(const unsigned char* buffer, int length);

    bool mStop = false;  // set to abandon the rest of the input
    int mDepth = 0;      // elements open around the current position
};

class TGetCharString : public TGetChar {
public:
    TGetCharString(const char* text, int length) : mText(text), mLength(length) {}
    int Unget(int byte) override;
    int Get() override;
    void Rewind() override { mPosition = 0; }

private:
    const char* mText;
    int mPosition = 0;
    int mLength;
};

class TGetCharFile : public TGetChar {
public:
    explicit TGetCharFile(const TString& name);  // opens in text mode
    ~TGetCharFile() override;
    int Unget(int byte) override;
    int Get() override;
    void Rewind() override;
    // Opens the same name again for untranslated bytes.
    bool ReopenRaw();

    TFile* GetFile() const { return mFile; }

private:
    TFile* mFile = nullptr;
    TString mName;
};
