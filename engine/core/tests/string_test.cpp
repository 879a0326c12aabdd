// TString: construction, conversions, comparison, search, substrings and replacement.
#include "engine/core/string.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(TString, NullHandleReadsAsEmpty) {
    // Default-constructed, with no text ever assigned. Every reading call below has to cope with
    // that and answer as it would for "".
    const TString null;
    EXPECT_EQ(null.Length(), 0);
    EXPECT_STREQ(null.CStr(), "");
    EXPECT_TRUE(null == TString(""));
    // A null pointer is accepted by the constructor too, and the result equals the default string.
    EXPECT_TRUE(StringsEqual(null, TString(static_cast<const char*>(nullptr))));
    EXPECT_EQ(null.ToInt(), 0);
    EXPECT_EQ(null.ToFloat(), 0.0f);
    EXPECT_EQ(null.CharAt(0), 0);
    EXPECT_EQ(null.FindChar('a'), -1);
    EXPECT_EQ(null.Find("a"), -1);
    EXPECT_EQ(null.Substr(0).Length(), 0);
}

TEST(TString, CountedConstructorKeepsExactlyCountBytes) {
    // Only 5 of the 11 characters are taken, and CStr must still end right after them although the
    // source runs on.
    const TString s("hello world", 5);
    EXPECT_STREQ(s.CStr(), "hello");
    const TString long20("abcdefghijklmnopqrstuvwxyz", 20);
    EXPECT_EQ(long20.Length(), 20);
}

TEST(TString, ReadingConversionsAndCharAt) {
    EXPECT_FLOAT_EQ(TString("2.5").ToFloat(), 2.5f);
    // Conversion takes the leading digits and stops at the first character that does not belong to
    // the number.
    EXPECT_EQ(TString("12abc").ToInt(), 12);
    const TString abc("abc");
    // Valid indexes run from 0 to Length() - 1. One step outside on either side gives 0 instead of
    // a read beyond the text.
    EXPECT_EQ(abc.CharAt(-1), 0);
    EXPECT_EQ(abc.CharAt(3), 0);
    EXPECT_EQ(abc.CharAt(2), 'c');
}

TEST(TString, CompareIsBytewiseUnsigned) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Results are exactly -1, 0 or 1, not just a sign. The byte 0x80 is 128 and sorts after 'a',
    // which is 97; compared as signed characters it would be -128 and sort first.
    const Case cases[] = {
        {"abc", "abc", 0}, {"abc", "abd", -1}, {"b", "abc", 1},
        {"", "a", -1},     {"\x80", "a", 1},  // high bytes sort after ASCII
        {"ab", "abc", -1},                    // prefix sorts first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TString(c.a).Compare(TString(c.b)), c.expected) << c.a << " vs " << c.b;
        // operator< has to agree with Compare, or sorted containers and direct comparisons would
        // order the same strings differently.
        EXPECT_EQ(TString(c.a) < TString(c.b), c.expected < 0) << c.a << " vs " << c.b;
    }
}

TEST(TString, FindCharBothDirections) {
    struct Case {
        char c;
        int flags, start, expected;
    };
    // For the text "abcb", a backward start of 1 skips the last character, so the search begins at
    // index 2 and finds the 'b' at 1. The result is always an index from the front.
    const Case cases[] = {
        {'b', 0, 0, 1},             // forwards from the start
        {'b', kStrBackward, 0, 3},  // backwards counts from the end
        {'b', kStrBackward, 1, 1},
        {'b', 0, 2, 3},
        {'b', 0, 4, -1},  // start past the end
        {'B', 0, 0, -1},  // case matters by default
        {'B', kStrNoCase, 0, 1},
        {'z', 0, 0, -1},
    };
    const TString text("abcb");
    for (const Case& c : cases)
        EXPECT_EQ(text.FindChar(c.c, c.flags, c.start), c.expected)
            << c.c << " flags " << c.flags << " start " << c.start;
}

TEST(TString, FindSubstring) {
    struct Case {
        const char* text;
        const char* what;
        int flags, start, expected;
    };
    // Backwards, start counts from the last position where the pattern still fits. In "abcabc"
    // that is index 3, so start 1 begins at 2 and the next match is at 0. A pattern longer than
    // the text has no such position and gives -1.
    const Case cases[] = {
        {"abcb", "cb", 0, 0, 2},
        {"abcb", "cb", kStrBackward, 0, 2},
        {"abcabc", "abc", kStrBackward, 0, 3},
        {"abcabc", "abc", kStrBackward, 1, 0},
        {"abcabc", "abc", 0, 1, 3},
        {"xabc", "ABC", kStrNoCase, 0, 1},
        {"xabc", "ABC", 0, 0, -1},
        {"", "a", 0, 0, -1},
        {"", "a", kStrBackward, 0, -1},
        {"ab", "abc", 0, 0, -1},  // longer than the text
        {"ab", "abc", kStrBackward, 0, -1},
        {"abc", "", 0, 1, 1},  // empty pattern matches at the first candidate
    };
    for (const Case& c : cases)
        EXPECT_EQ(TString(c.text).Find(c.what, c.flags, c.start), c.expected)
            << c.text << " / " << c.what << " flags " << c.flags << " start " << c.start;
}

TEST(TString, Substr) {
    struct Case {
        const char* text;
        int pos, count;
        const char* expected;
    };
    // A count of -1 means up to the end, and a count that is too large is cut there. A position
    // equal to the length gives "", and so does a negative one, even where the count would reach
    // into the text.
    const Case cases[] = {
        {"hello", 2, -1, "llo"}, {"hello", 5, 1, ""},    {"hello", 3, 10, "lo"},
        {"hello", 0, 0, ""},     {"hello", 1, 3, "ell"}, {"hello", -1, 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(TString(c.text).Substr(c.pos, c.count).CStr(), c.expected)
            << c.text << " " << c.pos << " " << c.count;
}

TEST(TString, Replace) {
    struct Case {
        const char* text;
        const char* what;
        const char* with;
        int flags, start;
        const char* expected;
    };
    // Without kStrAll only the first match from start on is replaced. With start 2 the 'a' at
    // index 1 of "banana" stays and those at 3 and 5 change, giving "banxnx". The search must go
    // on behind the inserted text, otherwise replacing "a" with "aa" would keep finding its own
    // output.
    const Case cases[] = {
        {"banana", "a", "xy", kStrAll, 0, "bxynxynxy"},
        {"banana", "a", "xy", 0, 0, "bxynana"},
        {"banana", "an", "", kStrAll, 0, "ba"},
        {"banana", "A", "o", kStrAll | kStrNoCase, 0, "bonono"},
        {"banana", "a", "aa", kStrAll, 0, "baanaanaa"},  // replacement holds the pattern
        {"banana", "a", "x", kStrAll, 2, "banxnx"},
        {"banana", "z", "x", kStrAll, 0, "banana"},
        {"", "a", "x", kStrAll, 0, ""},
        {"abc", "", "x", kStrAll, 0, "xabc"},  // empty pattern: once, never forever
    };
    for (const Case& c : cases) {
        TString s(c.text);
        s.Replace(c.what, c.with, c.flags, c.start);
        EXPECT_STREQ(s.CStr(), c.expected) << c.text << " " << c.what << "->" << c.with;
    }
}

TEST(TString, ReplaceGrowsPastTheBuffer) {
    // 40 characters become 120, so the text cannot stay in storage sized for the original.
    TString s(std::string(40, 'a').c_str());
    s.Replace("a", "bcd", kStrAll);
    std::string expected;
    for (int i = 0; i < 40; ++i)
        expected += "bcd";
    // One side is a std::string, so this compares the characters and not the pointers.
    EXPECT_EQ(s.CStr(), expected);
}

TEST(TString, Erase) {
    struct Case {
        const char* text;
        int pos, count;
        const char* expected;
    };
    // A count of -1 erases up to the end. A position equal to the length is allowed and changes
    // nothing.
    const Case cases[] = {
        {"abc", 1, -1, "a"}, {"abc", 0, 1, "bc"}, {"abc", 1, 1, "ac"}, {"abc", 3, 1, "abc"},  // at the end: nothing
        {"abc", 1, 9, "a"},  // past the end is cut at the end
    };
    for (const Case& c : cases) {
        TString s(c.text);
        s.Erase(c.pos, c.count);
        EXPECT_STREQ(s.CStr(), c.expected) << c.text << " " << c.pos << " " << c.count;
    }
}

TEST(TString, ModifyingACopyLeavesTheOriginal) {
    using Op = std::function<void(TString&)>;
    // Each operation must really change "ABC", since the second check in the loop relies on it.
    // Any new method that modifies the text in place belongs in this list.
    const Op ops[] = {
        [](TString& s) { s.ToLower(); },          [](TString& s) { s.Replace("A", "z"); },
        [](TString& s) { s.Erase(0, 1); },        [](TString& s) { s.WriteAt(0, "zz", 2, true); },
        [](TString& s) { s += TString("tail"); },
    };
    int index = 0;
    for (const Op& op : ops) {
        const TString original("ABC");
        TString copy(original);
        op(copy);
        EXPECT_STREQ(original.CStr(), "ABC") << "operation " << index;
        // Shows that the operation did something; without this, one that had no effect would pass
        // the check on the original.
        EXPECT_STRNE(copy.CStr(), "ABC") << "operation " << index;
        ++index;
    }
}

TEST(TString, AssignmentAndConcatenation) {
    TString a("abc");
    TString b = a;
    const TString& same = a;  // through a reference, which clang does not warn about
    a = same;                 // self-assignment keeps the text
    EXPECT_STREQ(a.CStr(), "abc");
    // b was copied from a, so giving it new text must leave a alone.
    b = "xyz";
    EXPECT_STREQ(a.CStr(), "abc");
    EXPECT_STREQ((a + b).CStr(), "abcxyz");
    EXPECT_STREQ((a + 'd').CStr(), "abcd");
    EXPECT_STREQ((TString() + 'q').CStr(), "q");
    TString self("ab");
    // Source and target are the same object: the old text has to remain readable until it has been
    // appended, even if the string needs more room.
    self += self;  // appending itself
    EXPECT_STREQ(self.CStr(), "abab");
    TString fromNull;
    fromNull += TString("x");
    EXPECT_STREQ(fromNull.CStr(), "x");
    TString inner("hello");
    // The pointer leads into the string's own text, so that text must not be released or
    // overwritten before it has been copied.
    inner = inner.CStr() + 1;  // assigning from its own text
    EXPECT_STREQ(inner.CStr(), "ello");
}

TEST(TString, WriteAtGrowsAndKeepsZeroBytes) {
    TString s;
    // Position -1 appends. The result is the position just behind the written bytes: 2, then 4,
    // and later 4 + 100 = 104.
    EXPECT_EQ(s.WriteAt(-1, "ab", 2, true), 2);
    EXPECT_EQ(s.WriteAt(-1, "cd", 2, true), 4);
    EXPECT_STREQ(s.CStr(), "abcd");
    std::string big(100, 'x');
    EXPECT_EQ(s.WriteAt(4, big.c_str(), 100, true), 104);
    EXPECT_EQ(s.Length(), 104);
    // Without the terminator the later bytes survive; a zero byte ends the length.
    EXPECT_EQ(s.WriteAt(1, "Z\0", 2, false), 3);
    // The write put 'Z' at index 1 and a zero at index 2. The call returned 3 because it counts
    // the zero, while the length ends in front of it.
    EXPECT_EQ(s.Length(), 2);
    EXPECT_STREQ(s.CStr(), "aZ");
}

TEST(TString, FormatShortAndLong) {
    EXPECT_STREQ(TString::Format("%d-%s", 42, "x").CStr(), "42-x");
    const std::string long5000(5000, 'q');
    // 5000 characters and the '!' make 5001, so the last valid index is 5000, the one read below.
    const TString big = TString::Format("%s!", long5000.c_str());
    EXPECT_EQ(big.Length(), 5001);
    EXPECT_EQ(big.CharAt(5000), '!');
    const std::string exact4096(4096, 'e');  // exactly the buffer size takes the long path
    EXPECT_EQ(TString::Format("%s", exact4096.c_str()).Length(), 4096);
    TString s("old");
    s.SetFormat("%03d", 7);
    EXPECT_STREQ(s.CStr(), "007");
}

TEST(TString, ReserveKeepsTextAndUnshares) {
    TString a("abc");
    TString b(a);
    // b is a copy of a at this point. Reserve has to keep its text, and the append that follows
    // must not show up in a.
    b.Reserve(64);
    b.WriteAt(-1, "d", 1, true);
    EXPECT_STREQ(a.CStr(), "abc");
    EXPECT_STREQ(b.CStr(), "abcd");
}
