// Plain text put into markup reads back as the same characters, and the entry field's caret
// keeps its place in it.
#include "engine/ui/markup_escape.h"
#include "engine/ui/utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(EscapeMarkup, TextReadsBackAsTyped) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"Ann", "Ann"},
        {"<b>Bo", "\\<b>Bo"},
        {"a\\b", "a\\\\b"},
        {"\\", "\\\\"},                       // a trailing backslash would escape what follows
        {"x>y & z", "x>y & z"},
        {"Zo\xc3\xab", "Zo\xc3\xab"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const TString escaped = EscapeMarkup(c.text);
        EXPECT_STREQ(escaped.CStr(), c.escaped) << c.text;
        // The markup reader sees each original byte as one literal character.
        std::string read;
        for (int pos = 0, bytes = 0; pos < escaped.Length(); pos += bytes) {
            const uint32_t code = ReadTextCharacter(escaped.CStr(), escaped.Length(), pos, &bytes);
            if (code < 0x80)
                read += char(code);
            else
                read.append(escaped.CStr() + pos, size_t(bytes));
        }
        EXPECT_EQ(read, c.text);
    }
}

TEST(EscapeMarkup, TheCaretLandsBeforeTheSameCharacter) {
    struct Case {
        const char* text;
        int caret, escaped;
    };
    const Case cases[] = {
        {"a<b", 0, 0}, {"a<b", 1, 1},
        {"a<b", 2, 3},  // past the "<", its escape counts
        {"a<b", 3, 4},  // at the end
        {"\\\\", 1, 2}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        int escaped = -1;
        EscapeMarkup(c.text, c.caret, &escaped);
        EXPECT_EQ(escaped, c.escaped) << c.text << " caret " << c.caret;
    }
}
