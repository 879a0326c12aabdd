// Cutting marked-up text after n visible characters.
#include "game/screens/markup_prefix.h"

#include <gtest/gtest.h>

TEST(MarkupPrefix, CountsVisibleCharactersAndKeepsTagsWhole) {
    struct Case {
        const char* text;
        int n;
        const char* prefix;
    };
    const Case cases[] = {
        {"hello", 3, "hel"},
        {"hello", 99, "hello"},                 // past the end: the whole text
        {"hello", 0, ""},
        {"hello", -4, ""},                      // no negative counts from the end
        {"<b>ab</b>c", 1, "<b>a"},
        {"<b>ab</b>c", 2, "<b>ab"},
        {"<b>ab</b>c", 3, "<b>ab</b>c"},
        {"<b>ab</b>c", 0, ""},
        {"ab<b>cd", 2, "ab"},                   // a tag after the cut is left out
        {"ab<b>cd", 3, "ab<b>c"},
        {"ab<", 3, "ab<"},                      // an unclosed "<" is a visible character
        {"a<bc", 2, "a<"},
        {"\xc3\xa9t\xc3\xa9", 1, "\xc3\xa9"},   // a two-byte character counts once, never cut
        {"\xc3\xa9t\xc3\xa9", 3, "\xc3\xa9t\xc3\xa9"},
        {"\xe2\x82\xac<i>x</i>", 1, "\xe2\x82\xac"},
        {"\\<b>x", 1, "\\<"},                   // an escaped "<" is shown, not a tag
        {"\\<b>x", 3, "\\<b>"},
        {"a\\\\b", 2, "a\\\\"},                 // an escaped backslash is one character
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MarkupPrefix(c.text, c.n).CStr(), c.prefix) << "'" << c.text << "' n " << c.n;
}
