// The game's entry field: the initial text cleared by the first click or key (which is then
// applied to the empty field), the enable window following the text after every change, and
// one typing sound for each accepted character.
#include "game/screens/custom_text_edit.h"

#include "game/screens/tests/screen_fixture.h"

#include <string>

namespace {

// Feeds characters, keys and clicks straight into the entry field and checks its text, caret,
// sounds and the OK button beside it. SetUp registers the custom class under the name "TextEdit",
// so the dialogs that Field() builds from Lua contain it. Characters, Backspace (8) among them, go
// through OnChar, while Left (37) and Delete (46) go through OnKeyDown. The field keeps state
// between events, so the order of calls within a test matters.
class CustomTextEditTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        mManager->RegisterWindowType("TextEdit", TCustomTextEdit::GetFactory());
    }
    // A dialog with the field and an OK button; the field's extra keys as given.
    TCustomTextEdit* Field(const std::string& keys) {
        // The extra keys are spliced in after the label and must be empty or start with a comma.
        // The label has nine characters although length is 4: the limit applies to typing and
        // doesn't cut the initial text.
        Lua("MakeDialog { Window { name = 'dialog', x = 0, y = 0, w = 400, h = 200,"
            "  TextEdit { name = 'field', x = 10, y = 10, w = 200, h = 30, length = 4, label = 'Your name'" +
            keys +
            " },"
            "  Button { name = 'ok', x = 10, y = 60, w = 80, h = 30 } } }");
        TWindow* window = mScreen->FindChild("field", -1);
        // An EXPECT and not an ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(window && window->IsKindOf(TCustomTextEdit::GetFactory()));
        return static_cast<TCustomTextEdit*>(window);
    }
    // Reads the button's own flag, so it needs a dialog from Field() to be open.
    bool OkShown() { return (mScreen->FindChild("ok", -1)->GetFlags() & kWindowVisible) != 0; }
    std::string Text(TCustomTextEdit* field) { return field->GetLabel().CStr(); }
};

TEST_F(CustomTextEditTest, TheInitialTextGoesBeforeTheFirstEdit) {
    struct Case {
        const char* name;
        void (*act)(TCustomTextEdit*);
        const char* text;
        int caret;
    };
    // Each action is the first edit of a new field. For 'J' the nine characters go first and the
    // letter is typed afterwards, which gives "J" with the caret at 1 and not "Your nameJ". Left
    // changes no text by itself but still counts as a first edit and clears the field. The click
    // passes no point, so clearing doesn't depend on where it lands.
    const Case cases[] = {
        {"a key is typed into the empty field", [](TCustomTextEdit* f) { f->OnChar('J'); }, "J", 1},
        {"Backspace leaves it empty", [](TCustomTextEdit* f) { f->OnChar(8); }, "", 0},
        {"Left leaves the caret at the start", [](TCustomTextEdit* f) { f->OnKeyDown(37, 0); }, "", 0},
        {"Delete leaves it empty", [](TCustomTextEdit* f) { f->OnKeyDown(46, 0); }, "", 0},
        {"a click clears it", [](TCustomTextEdit* f) { f->OnMouseUp(nullptr); }, "", 0},
    };
    for (const Case& c : cases) {
        TCustomTextEdit* field = Field(", clearinitial = true");
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(Text(field), "Your name") << c.name;
        EXPECT_FALSE(field->IsCleared());
        c.act(field);
        EXPECT_EQ(Text(field), c.text) << c.name;
        EXPECT_EQ(field->GetCaret(), c.caret) << c.name;
        EXPECT_TRUE(field->IsCleared()) << c.name;
        // In the first row the text becomes "Jx"; a field that cleared itself again would show
        // just "x".
        field->OnChar('x');  // once cleared, the text stays
        EXPECT_EQ(Text(field), std::string(c.text) + "x") << c.name;
        // The next row reuses the same names, so this dialog must be gone before its field is
        // looked up.
        Remove(mScreen->FindChild("dialog", 1));
    }
    // Without clearinitial the label is the field's text to edit.
    TCustomTextEdit* field = Field("");
    // The caret starts behind the label, so Backspace takes its last letter.
    field->OnChar(8);
    EXPECT_EQ(Text(field), "Your nam");
}

TEST_F(CustomTextEditTest, TheEnableWindowFollowsTheText) {
    TCustomTextEdit* field = Field(", clearinitial = true, enablewindow = 'ok'");
    struct Step {
        const char* name;
        void (*act)(TCustomTextEdit*);
        bool shown;
    };
    // The steps share one field and build on each other. The text after each is: empty, empty,
    // "A", "Ab", "A", empty, "Z", empty; OK is shown exactly when it isn't empty.
    const Step steps[] = {
        {"clearing by a click hides it", [](TCustomTextEdit* f) { f->OnMouseUp(nullptr); }, false},
        {"Backspace on the empty field", [](TCustomTextEdit* f) { f->OnChar(8); }, false},
        {"the first character shows it", [](TCustomTextEdit* f) { f->OnChar('A'); }, true},
        {"a second", [](TCustomTextEdit* f) { f->OnChar('b'); }, true},
        {"Backspace of one of two", [](TCustomTextEdit* f) { f->OnChar(8); }, true},
        {"Backspace of the last hides it", [](TCustomTextEdit* f) { f->OnChar(8); }, false},
        {"typed again", [](TCustomTextEdit* f) { f->OnChar('Z'); }, true},
        {"Left, then Delete of the last hides it",
         [](TCustomTextEdit* f) {
             // After typing 'Z' the caret is behind it, where Delete has nothing to remove; Left
             // puts it in front.
             f->OnKeyDown(37, 0);
             f->OnKeyDown(46, 0);
         },
         false},
    };
    for (const Step& s : steps) {
        s.act(field);
        EXPECT_EQ(OkShown(), s.shown) << s.name;
    }
}

TEST_F(CustomTextEditTest, EachAcceptedCharacterPlaysATypingSound) {
    TCustomTextEdit* field = Field("");
    // Emptied first, because the nine-letter label already exceeds the limit of 4 and no character
    // would be accepted.
    field->SetLabel(TString());
    std::string picks;
    for (char c : std::string("abcdef")) {
        const int before = field->GetSoundCount();
        const size_t length = Text(field).size();
        field->OnChar(uint8_t(c));
        // Acceptance is judged by the text growing, independently of the sound count. "abcd" takes
        // this branch, 'e' and 'f' the other.
        if (Text(field).size() > length) {
            ASSERT_GE(field->GetLastSound(), 1);
            ASSERT_LE(field->GetLastSound(), 4);
            // Keeps each pick as a digit, so sound 3 adds '3' and the whole order can be compared
            // as one string.
            picks += char('0' + field->GetLastSound());
        } else {
            EXPECT_EQ(field->GetSoundCount(), before) << "a refused character plays none";
        }
    }
    EXPECT_EQ(Text(field), "abcd") << "the length of 4 refuses the rest";
    EXPECT_EQ(picks.size(), 4u);
    EXPECT_EQ(field->GetSoundCount(), 4);
    // The field's own generator: a second field picks the same sounds in the same order.
    TCustomTextEdit* other = Field("");
    other->SetLabel(TString());
    std::string again;
    for (char c : std::string("abcd")) {
        other->OnChar(uint8_t(c));
        again += char('0' + other->GetLastSound());
    }
    // If the fields shared one generator, the second would carry on from the fifth pick instead of
    // starting the sequence over.
    EXPECT_EQ(again, picks);
}

}  // namespace
