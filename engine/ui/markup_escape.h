// Puts text of the player's own (a name) into marked-up text so that it shows as typed: a "<"
// cannot open a tag and a backslash cannot hide the next character.
#pragma once
#include "engine/core/string.h"

TString EscapeMarkup(const TString& text);
// The same for the entry field, which also needs where its caret (a byte index of the text) lands
// in the escaped text.
TString EscapeMarkup(const TString& text, int caret, int* escapedCaret);
