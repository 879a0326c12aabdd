// The engine's 8-bit string.
#include "engine/core/string.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Implements a string whose copies share one counted record until one of them is edited. Methods
// that edit in place first call MakeUnique, then make room if needed; both can replace the record,
// so a text pointer must be fetched after them. A null record is a valid empty string, as a move
// leaves it. The length is not stored but measured with strlen, so the text ends at its first zero
// byte.
constexpr int kMinCapacity = 16;
constexpr int kFormatBufferSize = 4096;

// Room for count bytes and a zero; short texts get the minimum buffer.
int CapacityFor(int count) { return count >= kMinCapacity - 1 ? count + 1 : kMinCapacity; }

// toupper is undefined for negative values, which bytes from 0x80 up are where char is signed.
int ToUpperByte(char c) { return std::toupper(static_cast<unsigned char>(c)); }

// Does not stop at a zero byte: the caller must make sure both sides hold count bytes.
bool BytesMatch(const char* a, const char* b, int count, bool noCase) {
    for (int i = 0; i < count; ++i) {
        if (noCase ? ToUpperByte(a[i]) != ToUpperByte(b[i]) : a[i] != b[i])
            return false;
    }
    return true;
}

}  // namespace

TStringRep* TStringRep::Allocate(int capacity) {
    if (capacity < 1)
        capacity = 1;
    auto* rep = new TStringRep;
    // calloc zeroes the buffer, so a new record is already an empty string, and Reserve can copy
    // text without adding a terminator.
    rep->mText = static_cast<char*>(std::calloc(static_cast<size_t>(capacity), 1));
    if (!rep->mText) {
        // As operator new reports it: a script whose text a binding cannot copy gets the
        // interpreter's "not enough memory" rather than ending the process.
        delete rep;
        throw std::bad_alloc();
    }
    rep->mCapacity = capacity;
    return rep;
}

// Text gets exactly the room it needs, "abc" 4 bytes; null gives an empty string with the minimum
// buffer.
TStringRep* TStringRep::Init(const char* text) {
    if (!text)
        return Allocate(kMinCapacity);
    const size_t length = std::strlen(text);
    TStringRep* rep = Allocate(static_cast<int>(length + 1));
    std::memcpy(rep->mText, text, length + 1);
    return rep;
}

// The bytes need no terminator. 15 of them fit the minimum buffer of 16 with their zero; 20 get
// 21.
TStringRep* TStringRep::Init(const char* text, int count) {
    if (count < 0 || !text)
        count = 0;
    TStringRep* rep = Allocate(CapacityFor(count));
    if (count > 0)
        std::memcpy(rep->mText, text, static_cast<size_t>(count));
    rep->mText[count] = 0;
    return rep;
}

TString::TString(const char* text) : mRep(TStringRep::Init(text)) {}

TString::TString(const char* bytes, int count) : mRep(TStringRep::Init(bytes, count)) {}

TString::TString(const TString& other) : mRep(other.mRep) {
    if (mRep)
        ++mRep->mReferences;
}

TString::TString(TString&& other) noexcept : mRep(other.mRep) { other.mRep = nullptr; }

TString::~TString() { Release(); }

// The last owner frees the record. Clearing mRep makes a second call harmless.
void TString::Release() {
    if (mRep && --mRep->mReferences == 0) {
        std::free(mRep->mText);
        delete mRep;
    }
    mRep = nullptr;
}

TString& TString::operator=(const TString& other) {
    // The second test covers two strings that already share a record: nothing needs to change.
    if (this == &other || mRep == other.mRep)
        return *this;
    TStringRep* rep = other.mRep;
    if (rep)
        ++rep->mReferences;
    Release();
    mRep = rep;
    return *this;
}

TString& TString::operator=(TString&& other) noexcept {
    if (this != &other) {
        Release();
        mRep = other.mRep;
        other.mRep = nullptr;
    }
    return *this;
}

TString& TString::operator=(const char* text) {
    // text may point into our own record: copy before releasing it.
    TStringRep* rep = TStringRep::Init(text);
    Release();
    mRep = rep;
    return *this;
}

// Makes a new record even when the old one is large enough, which MakeUnique relies on to detach
// from a shared one. The text is never cut: with 40 characters, Reserve(10) allocates 41 bytes.
void TString::Reserve(int bytes) {
    const int length = Length();
    int capacity = bytes < kMinCapacity ? kMinCapacity : bytes;
    if (capacity < length + 1)
        capacity = length + 1;
    TStringRep* rep = TStringRep::Allocate(capacity);
    if (length > 0)
        std::memcpy(rep->mText, mRep->mText, static_cast<size_t>(length));
    Release();
    mRep = rep;
}

// Keeps the capacity. A null record stays null, so callers that write must still allow for that.
void TString::MakeUnique() {
    if (mRep && mRep->mReferences > 1)
        Reserve(mRep->mCapacity);
}

int TString::Length() const { return mRep ? static_cast<int>(std::strlen(mRep->mText)) : 0; }

const char* TString::CStr() const { return mRep ? mRep->mText : ""; }

char TString::CharAt(int pos) const {
    // As unsigned, a negative pos becomes a huge number, so one comparison rejects both ends.
    if (static_cast<unsigned>(pos) >= static_cast<unsigned>(Length()))
        return 0;
    return mRep->mText[pos];
}

int TString::ToInt() const { return mRep ? std::atoi(mRep->mText) : 0; }

float TString::ToFloat() const { return mRep ? static_cast<float>(std::atof(mRep->mText)) : 0.0f; }

int TString::Compare(const TString& other) const {
    if (mRep == other.mRep)
        return 0;
    // strcmp compares as unsigned char.
    const int result = std::strcmp(CStr(), other.CStr());
    // strcmp promises only the sign, so it is reduced to -1, 0 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool StringsEqual(const TString& a, const TString& b) { return a == b; }

int TString::FindChar(char c, int flags, int start) const {
    const int length = Length();
    if (length == 0 || start >= length)
        return -1;
    if (start < 0)
        start = 0;
    const bool noCase = (flags & kStrNoCase) != 0;
    const char* text = mRep->mText;
    const int target = noCase ? ToUpperByte(c) : c;
    auto matches = [&](int i) { return (noCase ? ToUpperByte(text[i]) : text[i]) == target; };
    if (flags & kStrBackward) {
        // Going backward, start counts from the end: in "abcabc" a start of 1 begins at index 4.
        for (int i = length - 1 - start; i >= 0; --i)
            if (matches(i))
                return i;
    } else {
        for (int i = start; i < length; ++i)
            if (matches(i))
                return i;
    }
    return -1;
}

int TString::Find(const TString& what, int flags, int start) const {
    const int length = Length();
    if (length == 0 || start >= length)
        return -1;
    if (start < 0)
        start = 0;
    const int whatLength = what.Length();
    // The last place where what still fits. It is negative when what is longer than the text, and
    // then neither loop runs. An empty what matches at the first place tried.
    const int lastCandidate = length - whatLength;
    const bool noCase = (flags & kStrNoCase) != 0;
    const char* text = mRep->mText;
    const char* pattern = what.CStr();
    if (flags & kStrBackward) {
        // In "ababab", looking for "ab" with start 1 begins at 4 - 1 = 3 and finds index 2.
        for (int i = lastCandidate - start; i >= 0; --i)
            if (BytesMatch(text + i, pattern, whatLength, noCase))
                return i;
    } else {
        for (int i = start; i <= lastCandidate; ++i)
            if (BytesMatch(text + i, pattern, whatLength, noCase))
                return i;
    }
    return -1;
}

TString TString::operator+(const TString& other) const {
    const int a = Length();
    const int b = other.Length();
    TStringRep* rep = TStringRep::Allocate(CapacityFor(a + b));
    std::memcpy(rep->mText, CStr(), static_cast<size_t>(a));
    std::memcpy(rep->mText + a, other.CStr(), static_cast<size_t>(b));
    rep->mText[a + b] = 0;
    return TString(rep);
}

TString TString::operator+(char c) const {
    const int length = Length();
    // 14 characters, c and the zero just fill the 16 bytes; 15 characters need 17.
    TStringRep* rep = TStringRep::Allocate(length >= kMinCapacity - 2 ? length + 2 : kMinCapacity);
    std::memcpy(rep->mText, CStr(), static_cast<size_t>(length));
    rep->mText[length] = c;
    rep->mText[length + 1] = 0;
    return TString(rep);
}

TString& TString::operator+=(const TString& other) {
    // Take the other's text first: it may be this very record.
    const TString keep(other);
    const int otherLength = keep.Length();
    // For s += s, keep holds a second reference, so this moves s to its own record while keep
    // still reads the old one.
    MakeUnique();
    const int length = Length();
    if (!mRep || mRep->mCapacity < length + otherLength + 1)
        Reserve(length + otherLength + 1);
    // The extra byte brings the terminator along.
    std::memcpy(mRep->mText + length, keep.CStr(), static_cast<size_t>(otherLength) + 1);
    return *this;
}

TString TString::Substr(int pos, int count) const {
    const int length = Length();
    // This is one more than the rest holds, and the clipping below corrects it: for "abcdef" from
    // 2, count becomes 5, then 4, giving "cdef".
    if (count == -1)
        count = length - pos + 1;
    if (pos < 0 || pos >= length || count <= 0)
        return TString("");
    if (count > length - pos)
        count = length - pos;
    return TString(mRep->mText + pos, count);
}

TString TString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    TString result = FormatV(fmt, args);
    va_end(args);
    return result;
}

TString TString::FormatV(const char* fmt, va_list args) {
    char buffer[kFormatBufferSize];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    // n leaves out the zero: 4095 characters still fit the buffer, 4096 go to the second pass.
    if (n >= 0 && n < kFormatBufferSize) {
        va_end(again);
        return TString(buffer, n);
    }
    if (n < 0) {
        va_end(again);
        return TString("");
    }
    TStringRep* rep = TStringRep::Allocate(n + 1);
    std::vsnprintf(rep->mText, static_cast<size_t>(n) + 1, fmt, again);
    va_end(again);
    return TString(rep);
}

// The new text is complete before the old record is released, so an argument may point into this
// string.
void TString::SetFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    *this = FormatV(fmt, args);
    va_end(args);
}

// A negative pos appends. The answer is the position after the last byte written, ready to be the
// next pos. Without terminate the text behind stays: writing "J" at 0 turns "hello" into "Jello";
// with it, into "J".
int TString::WriteAt(int pos, const char* bytes, int count, bool terminate) {
    if (count < 0)
        count = 0;
    MakeUnique();
    if (pos < 0)
        pos = Length();
    const int needed = pos + count + 1;
    if (!mRep) {
        Reserve(needed);
    } else if (mRep->mCapacity < needed) {
        // Doubling keeps a run of small writes from reallocating each time: 16 grows through 32 to
        // 64 when 40 are needed. Allocate gives at least 1, so the loop ends.
        int capacity = mRep->mCapacity;
        while (capacity < needed)
            capacity *= 2;
        Reserve(capacity);
    }
    if (count > 0)
        std::memcpy(mRep->mText + pos, bytes, static_cast<size_t>(count));
    if (terminate)
        mRep->mText[pos + count] = 0;
    return pos + count;
}

void TString::ToLower() {
    MakeUnique();
    const int length = Length();
    for (int i = 0; i < length; ++i)
        mRep->mText[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(mRep->mText[i])));
}

TString TString::Lowered() const {
    // The copy shares the record until ToLower detaches it, so this string keeps its case.
    TString lower(*this);
    lower.ToLower();
    return lower;
}

void TString::Replace(const TString& what, const TString& with, int flags, int start) {
    MakeUnique();
    if (Length() == 0)
        return;
    // Copies guard against what or with sharing our record.
    const TString pattern(what.CStr());
    const TString replacement(with.CStr());
    const int whatLength = pattern.Length();
    const int withLength = replacement.Length();
    const int delta = withLength - whatLength;
    int searchFrom = start;
    for (;;) {
        const int at = Find(pattern, flags, searchFrom);
        if (at < 0)
            break;
        const int length = Length();
        // Only a longer replacement can run out of room.
        if (delta > 0 && mRep->mCapacity < length + delta + 1)
            Reserve(length + delta + 1);
        // Fetched anew on each round, since Reserve may have replaced the record.
        char* text = mRep->mText;
        // The tail moves with its zero, and the ranges may overlap. Replacing "-" by "::" in "a-b"
        // moves 2 bytes from index 2 to 3.
        std::memmove(text + at + withLength, text + at + whatLength, static_cast<size_t>(length - at - whatLength) + 1);
        std::memcpy(text + at, replacement.CStr(), static_cast<size_t>(withLength));
        // Steps over the inserted text, so that a forward search replacing every "a" in "a" with
        // "aa" ends there.
        searchFrom = at + withLength;
        // An empty pattern would match forever.
        if (!(flags & kStrAll) || whatLength == 0)
            break;
    }
}

void TString::Erase(int pos, int count) {
    MakeUnique();
    const int length = Length();
    if (pos < 0 || pos >= length)
        return;
    // -1 means the whole rest, and a count past the end is clipped: 10 from position 4 of "abcdef"
    // becomes 2.
    if (count == -1 || pos + count > length)
        count = length - pos;
    if (count <= 0)
        return;
    char* text = mRep->mText;
    // Cutting the end only needs a new zero. Otherwise the tail closes the gap: erasing 2 at
    // position 1 of "abcdef" moves "def" and its zero, leaving "adef".
    if (pos + count == length)
        text[pos] = 0;
    else
        std::memmove(text + pos, text + pos + count, static_cast<size_t>(length - pos - count) + 1);
}
