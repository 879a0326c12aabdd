// The engine's 8-bit string: one pointer to a shared, reference-counted record.
// Copies share the record; a modifying call first makes its own copy. Main thread only.
#pragma once
#include <cstdarg>

// Search flags, combined bitwise.
constexpr int kStrNoCase = 1;    // compare letters after toupper
constexpr int kStrAll = 2;       // Replace: every occurrence, not only the first
constexpr int kStrBackward = 4;  // search backwards; start counts from the end

// The shared record behind a TString.
struct TStringRep {
    char* mText = nullptr;  // zero-terminated, malloc'd
    int mReferences = 1;    // plain count: strings live on one thread
    int mCapacity = 0;      // bytes allocated for mText, terminating zero included

    static TStringRep* Init(const char* text);             // capacity strlen + 1
    static TStringRep* Init(const char* text, int count);  // exactly count bytes
    static TStringRep* Allocate(int capacity);             // zero-filled buffer
};

class TString {
public:
    TString() = default;
    TString(const char* text);  // NOLINT: implicit on purpose, like the engine's
    TString(const char* bytes, int count);
    TString(const TString& other);
    TString(TString&& other) noexcept;
    ~TString();

    TString& operator=(const TString& other);
    TString& operator=(TString&& other) noexcept;
    TString& operator=(const char* text);

    // Replaces the record by an unshared one of capacity max(bytes, 16).
    void Reserve(int bytes);

    int Length() const;
    const char* CStr() const;
    char CharAt(int pos) const;  // 0 at or past the end, also for negative positions
    int ToInt() const;
    float ToFloat() const;
    bool IsEmpty() const { return Length() == 0; }

    int Compare(const TString& other) const;  // -1, 0 or 1, unsigned bytes
    bool operator==(const TString& other) const { return Compare(other) == 0; }
    bool operator<(const TString& other) const { return Compare(other) < 0; }

    int FindChar(char c, int flags = 0, int start = 0) const;
    int Find(const TString& what, int flags = 0, int start = 0) const;

    TString operator+(const TString& other) const;
    TString operator+(char c) const;
    TString& operator+=(const TString& other);

    TString Substr(int pos, int count = -1) const;  // count -1: to the end

    static TString Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static TString FormatV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
    void SetFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Copies count bytes (zeros allowed) to pos (-1: the end); returns pos + count.
    int WriteAt(int pos, const char* bytes, int count, bool terminate);

    void ToLower();
    TString Lowered() const;  // a lower-cased copy (ASCII letters)
    void Replace(const TString& what, const TString& with, int flags = 0, int start = 0);
    void Erase(int pos, int count = -1);

private:
    explicit TString(TStringRep* rep) : mRep(rep) {}
    void Release();
    void MakeUnique();  // copy a shared record before modifying it

    TStringRep* mRep = nullptr;
};

bool StringsEqual(const TString& a, const TString& b);
