// The lexer: byte or wide source text to tokens.
#include "engine/script/llex.h"
#include <cstring>
#include "engine/script/ldo.h"
#include "engine/script/lparser.h"
#include "engine/script/lstring.h"

// Turns a character stream into tokens one at a time. luaX_init marks the reserved words as
// interned strings, luaX_setinput attaches a stream and loads its first character, and luaX_lex
// then returns one token code per call, with the value of a name, string or number in seminfo.
// LS->current holds the character read but not yet consumed, and the readers leave it on the first
// character after their token. Text is gathered through save into LS->buff, as bytes or, while
// LS->widebuff is set, as two-byte units. Errors build a message and throw instead of returning.
#define next(LS) (LS->current = luaZ_getchar(LS->z))

// ORDER RESERVED
static const char* const token2string[] = {
    "and",   "break", "continue", "do", "else",   "elseif",  "end",     "false",    "for",   "function", "if",    "in",
    "local", "nil",   "not",      "or", "repeat", "return",  "then",    "true",     "until", "while",    "*name", "..",
    "...",   "==",    ">=",       "<=", "~=",     "*number", "*string", "*wstring", "<<",    ">>",       "<eof>"};

#define MAXSRC 80

// Plain range tests accept any int, including EOZ and wide units, and do not depend on the locale
// as the ctype functions do.
static bool isdigitc(int c) { return c >= '0' && c <= '9'; }
static bool isalphac(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static bool isalnumc(int c) { return isdigitc(c) || isalphac(c); }
static bool isspacec(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void luaX_init(lua_State* L) {
    for (int i = 0; i < NUM_RESERVED; i++) {
        TString* ts = luaS_new(L, token2string[i]);
        luaS_fix(ts);                                    // reserved words are never collected
        // Stored one higher than the index so that 0 can mean an ordinary name. "break" has index
        // 1 and is marked 2; luaX_lex subtracts the 1 again and returns FIRST_RESERVED + 1.
        ts->tsv.reserved = static_cast<lu_byte>(i + 1);  // reserved word
    }
}

void luaX_checklimit(LexState* ls, int val, int limit, const char* msg) {
    // A value equal to the limit still passes. msg names what was counted and ends up inside the
    // "too many ..." text.
    if (val > limit) {
        msg = luaO_pushfstring(ls->L, "too many %s (limit=%d)", msg, limit);
        luaX_syntaxerror(ls, msg);
    }
}

// Takes the line as a parameter so that a caller can report one other than the current line. The
// finished message is left on the Lua stack for whoever catches the throw.
void luaX_errorline(LexState* ls, const char* s, const char* token, int line) {
    lua_State* L = ls->L;
    char buff[MAXSRC];
    luaO_chunkid(buff, getstr(ls->source), MAXSRC);
    luaO_pushfstring(L, "%s:%d: %s near `%s'", buff, line, s, token);
    luaD_throw(L, LUA_ERRSYNTAX);
}

[[noreturn]] static void luaX_error(LexState* ls, const char* s, const char* token) {
    luaX_errorline(ls, s, token, ls->linenumber);
}

// The token buffer as zero-terminated bytes; units of a wide literal keep their low byte.
static const char* buffertext(LexState* ls) {
    char* b = luaZ_buffer(ls->buff);
    if (ls->widebuff) {
        const unsigned char* src = reinterpret_cast<const unsigned char*>(b);
        size_t i = 0;
        for (;; i++) {
            // Narrows in place. Unit i is read from bytes 2i and 2i + 1 before byte i is written,
            // so a write cannot destroy a unit still to be read. The loop ends only at a zero
            // unit, so the text must have been terminated first.
            unsigned unit = src[2 * i] | (src[2 * i + 1] << 8);
            b[i] = static_cast<char>(unit & 0xFF);
            if (unit == 0)
                break;
        }
        // The buffer now holds bytes, so a second call must not narrow it again.
        ls->widebuff = 0;
    }
    return b;
}

void luaX_syntaxerror(LexState* ls, const char* msg) {
    const char* lasttoken;
    // Names come from their string object. Literals come from the token buffer, which still has
    // their delimiters but has its escapes already converted.
    switch (ls->t.token) {
    case TK_NAME: lasttoken = getstr(ls->t.seminfo.ts); break;
    case TK_STRING:
    case TK_WSTRING:
    case TK_NUMBER: lasttoken = buffertext(ls); break;
    default: lasttoken = luaX_token2str(ls, ls->t.token); break;
    }
    luaX_error(ls, msg, lasttoken);
}

const char* luaX_token2str(LexState* ls, int token) {
    // Codes below FIRST_RESERVED are the characters themselves, and their text is built on the Lua
    // stack. Higher codes index token2string, whose order must therefore match the token
    // numbering.
    if (token < FIRST_RESERVED)
        return luaO_pushfstring(ls->L, "%c", token);
    return token2string[token - FIRST_RESERVED];
}

[[noreturn]] static void luaX_lexerror(LexState* ls, const char* s, int token) {
    // At the end of input the message shows "<eof>". Any other token code shows the buffer, which
    // the caller must have terminated with save(LS, '\0', l).
    if (token == TK_EOS)
        luaX_error(ls, s, luaX_token2str(ls, token));
    else
        luaX_error(ls, s, buffertext(ls));
}

static void inclinenumber(LexState* LS) {
    next(LS);  // skip `\n'
    ++LS->linenumber;
    luaX_checklimit(LS, LS->linenumber, MAX_INT, "lines in a chunk");
}

void luaX_setinput(lua_State* L, LexState* LS, ZIO* z, TString* source) {
    LS->L = L;
    // TK_EOS doubles as the mark for an empty look-ahead slot.
    LS->lookahead.token = TK_EOS;  // no look-ahead token
    LS->z = z;
    LS->fs = NULL;
    LS->linenumber = 1;
    LS->lastline = 1;
    LS->source = source;
    LS->widebuff = 0;
    // luaX_lex expects current to be loaded already. LS->buff is not set here, yet save needs it
    // before the first token is read.
    next(LS);  // read first char
    if (LS->current == '#') {
        do {  // skip first line
            next(LS);
        } while (LS->current != '\n' && LS->current != EOZ);
    }
}

// LEXICAL ANALYZER

// Appends one character (a byte, or a unit in a wide literal) at position l.
static void save(LexState* LS, int c, size_t& l) {
    size_t unit = LS->widebuff ? 2 : 1;
    // l counts characters, not bytes, and room is kept for one more after this one. At l = 5 a
    // wide literal needs (5 + 2) * 2 = 14 bytes.
    size_t need = (l + 2) * unit;
    if (need > luaZ_sizebuffer(LS->buff)) {
        size_t newsize = luaZ_sizebuffer(LS->buff) * 2;
        // Doubling is not enough when the buffer is empty, since twice 0 is still 0.
        if (newsize < need)
            newsize = need;
        luaZ_openspace(LS->L, LS->buff, newsize);
    }
    // Fetched only after the growth above, which may move the storage.
    char* b = luaZ_buffer(LS->buff);
    if (LS->widebuff) {
        b[2 * l] = static_cast<char>(c & 0xFF);
        b[2 * l + 1] = static_cast<char>((c >> 8) & 0xFF);
    } else {
        b[l] = static_cast<char>(c & 0xFF);
    }
    l++;
}

static void save_and_next(LexState* LS, size_t& l) {
    save(LS, LS->current, l);
    next(LS);
}

static size_t readname(LexState* LS) {
    size_t l = 0;
    // The first character is saved untested, because the caller has already checked it.
    do {
        save_and_next(LS, l);
    } while (isalnumc(LS->current) || LS->current == '_');
    save(LS, '\0', l);
    // The length leaves out the terminator: "end" brings l to 4 and returns 3.
    return l - 1;
}

// LUA_NUMBER
static void read_numeral(LexState* LS, int comma, SemInfo* seminfo) {
    size_t l = 0;
    bool fractional = false;
    // luaX_lex has already consumed the point when comma is set, so it is put back into the text
    // for the conversion.
    if (comma) {
        save(LS, '.', l);
        fractional = true;
    } else if (LS->current == '0') {
        save_and_next(LS, l);
        if (LS->current == 'x') {  // hexadecimal integer: at most 8 digits
            save_and_next(LS, l);
            lu_int32 value = 0;
            // Eight digits of 4 bits fill the 32-bit value exactly, so the shift loses nothing.
            // For 0xFF the value goes 0, 15, 255; with no digit after the x it stays 0.
            for (int digits = 0; digits < 8 && luaO_hexvalue(LS->current) >= 0; digits++) {
                value = (value << 4) | static_cast<lu_int32>(luaO_hexvalue(LS->current));
                save_and_next(LS, l);
            }
            save(LS, '\0', l);
            seminfo->r = static_cast<lua_Number>(value);
            return;
        }
    }
    while (isdigitc(LS->current))
        save_and_next(LS, l);
    if (LS->current == '.') {
        fractional = true;
        save_and_next(LS, l);
        // Input such as 1..2 is refused here, because the first point has already been taken as
        // part of the number.
        if (LS->current == '.') {
            save_and_next(LS, l);
            save(LS, '\0', l);
            luaX_lexerror(LS, "ambiguous syntax (decimal point x string concatenation)", TK_NUMBER);
        }
    }
    while (isdigitc(LS->current))
        save_and_next(LS, l);
    if (LS->current == 'e' || LS->current == 'E') {
        fractional = true;
        save_and_next(LS, l);  // read `E'
        if (LS->current == '+' || LS->current == '-')
            save_and_next(LS, l);  // optional exponent sign
        while (isdigitc(LS->current))
            save_and_next(LS, l);
    }
    save(LS, '\0', l);
    // The scan above only collects characters. An exponent without digits, as in 1e, gets this
    // far, and the conversion decides whether the text is a number. The fractional flag only picks
    // the message.
    if (!luaO_str2d(luaZ_buffer(LS->buff), &seminfo->r))
        luaX_lexerror(LS, fractional ? "malformed number" : "malformed integer", TK_NUMBER);
}

static void read_long_string(LexState* LS, SemInfo* seminfo) {
    // Depth of inner [[ ]] pairs. In [[a[[b]]c]] the first ]] brings it back to 0 and the second
    // one ends the string.
    int cont = 0;
    size_t l = 0;
    // The caller has already consumed the first bracket, and current is on the second.
    save(LS, '[', l);      // save first `['
    save_and_next(LS, l);  // pass the second `['
    if (LS->current == '\n')
        inclinenumber(LS);  // string starts with a newline? skip it
    for (;;) {
        switch (LS->current) {
        case EOZ:
            save(LS, '\0', l);
            luaX_lexerror(LS, (seminfo) ? "unfinished long string" : "unfinished long comment", TK_EOS);
        case '[':
            save_and_next(LS, l);
            if (LS->current == '[') {
                cont++;
                save_and_next(LS, l);
            }
            continue;
        case ']':
            save_and_next(LS, l);
            if (LS->current == ']') {
                // Only the first of the two closing brackets is in the buffer here; the second is
                // saved after the loop.
                if (cont == 0)
                    goto endloop;
                cont--;
                save_and_next(LS, l);
            }
            continue;
        case '\n':
            save(LS, '\n', l);
            inclinenumber(LS);
            // A comment makes no string, so its text can be dropped at each line end.
            if (!seminfo)
                l = 0;  // reset buffer to avoid wasting space
            continue;
        default: save_and_next(LS, l);
        }
    }
endloop:
    save_and_next(LS, l);  // skip the second `]'
    save(LS, '\0', l);
    // l counts two brackets on each side and the terminator. For [[ab]] it is 7, so the string
    // starts at offset 2 and has 7 - 5 = 2 characters.
    if (seminfo)
        seminfo->ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff) + 2, l - 5);
}

// Reads a narrow literal (wide = false) or the body of L"..." (wide = true).
static void read_string(LexState* LS, int del, SemInfo* seminfo, bool wide) {
    size_t l = 0;
    // luaX_lex has consumed the L and set widebuff, so the prefix and the quote are stored as
    // two-byte units too. They are kept so that error messages show the literal with its opening.
    if (wide)
        save(LS, 'L', l);
    save_and_next(LS, l);
    // Four hex digits fill a 16-bit unit and two fill a byte. A digit beyond that is ordinary
    // text: "\x414" gives A followed by 4.
    int maxhex = wide ? 4 : 2;
    while (LS->current != del) {
        switch (LS->current) {
        // Input that ends inside the literal is reported near "<eof>", while a bare newline is
        // reported near the text read so far.
        case EOZ: save(LS, '\0', l); luaX_lexerror(LS, "unfinished string", TK_EOS);
        case '\n': save(LS, '\0', l); luaX_lexerror(LS, "unfinished string", TK_STRING);
        case '\\':
            next(LS);  // do not save the `\'
            switch (LS->current) {
            case 'a':
                save(LS, '\a', l);
                next(LS);
                break;
            case 'b':
                save(LS, '\b', l);
                next(LS);
                break;
            case 'f':
                save(LS, '\f', l);
                next(LS);
                break;
            case 'n':
                save(LS, '\n', l);
                next(LS);
                break;
            case 'r':
                save(LS, '\r', l);
                next(LS);
                break;
            case 't':
                save(LS, '\t', l);
                next(LS);
                break;
            case 'v':
                save(LS, '\v', l);
                next(LS);
                break;
            case '\n':
                save(LS, '\n', l);
                // Advances past the newline as well as counting it, so no next is needed here.
                inclinenumber(LS);
                break;
            case EOZ: break;  // will raise an error next loop
            case 'x': {
                next(LS);
                if (luaO_hexvalue(LS->current) < 0) {
                    // current is not advanced, so the character after the x is handled by the next
                    // pass as ordinary input.
                    save(LS, 'x', l);  // no digit: the character itself
                    break;
                }
                int c = 0;
                for (int i = 0; i < maxhex && luaO_hexvalue(LS->current) >= 0; i++) {
                    c = c * 16 + luaO_hexvalue(LS->current);
                    next(LS);
                }
                save(LS, c, l);
                break;
            }
            default:
                if (!isdigitc(LS->current)) {
                    save(LS, wide ? LS->current : (LS->current & 0xFF), l);  // \\, \", \' and \?
                    next(LS);
                } else {  // \xxx
                    int c = 0;
                    int i = 0;
                    // Takes at most three decimal digits: \065 goes 0, 6, 65 and gives A, and a
                    // fourth digit would be text. Three digits can reach 999, hence the check
                    // against 255, which holds for wide literals too.
                    do {
                        c = 10 * c + (LS->current - '0');
                        next(LS);
                    } while (++i < 3 && isdigitc(LS->current));
                    if (c > 255) {
                        save(LS, '\0', l);
                        luaX_lexerror(LS, "escape sequence too large", TK_STRING);
                    }
                    save(LS, c, l);
                }
            }
            break;
        default: save_and_next(LS, l);
        }
    }
    save_and_next(LS, l);  // skip delimiter
    save(LS, '\0', l);
    if (wide) {
        // units between L" and the closing quote
        const char* b = luaZ_buffer(LS->buff);
        // The L, two quotes and the terminator make 4 extra units. L"hi" brings l to 6, so n is 2
        // and the body starts at unit 2, which is byte 4.
        size_t n = l - 4;
        lua_WChar stackunits[64];
        lua_WChar* units = stackunits;
        // Up to 64 units fit in the local array; longer literals are assembled in the global
        // state's buffer.
        if (n > 64)
            units = reinterpret_cast<lua_WChar*>(luaZ_openspace(LS->L, &G(LS->L)->buff, n * sizeof(lua_WChar)));
        for (size_t i = 0; i < n; i++)
            units[i] = static_cast<lua_WChar>(static_cast<unsigned char>(b[2 * (i + 2)]) |
                                              (static_cast<unsigned char>(b[2 * (i + 2) + 1]) << 8));
        seminfo->ts = luaS_newlwstr(LS->L, units, n);
    } else {
        // Two quotes and the terminator make 3 extra bytes. The explicit length lets a zero byte
        // written as \0 stay inside the string.
        seminfo->ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff) + 1, l - 3);
    }
}

int luaX_lex(LexState* LS, SemInfo* seminfo) {
    for (;;) {
        // A wide literal leaves this set for messages. Without the reset the next name or number
        // would be stored as two-byte units.
        LS->widebuff = 0;
        switch (LS->current) {
        case '\n': inclinenumber(LS); continue;
        case '-':
            next(LS);
            if (LS->current != '-')
                return '-';
            // else is a comment
            next(LS);
            // The second bracket is read only if the first is there. A comment that starts with a
            // single bracket falls through to the short form, which leaves its newline for the
            // next pass to count.
            if (LS->current == '[' && (next(LS), LS->current == '['))
                read_long_string(LS, NULL);  // long comment
            else                             // short comment
                while (LS->current != '\n' && LS->current != EOZ)
                    next(LS);
            continue;
        case '[':
            next(LS);
            if (LS->current != '[')
                return '[';
            read_long_string(LS, seminfo);
            return TK_STRING;
        case '=':
            next(LS);
            if (LS->current != '=')
                return '=';
            next(LS);
            return TK_EQ;
        // The longer operators are tried before the single character, and each path leaves current
        // on the first character that is not part of the operator.
        case '<':
            next(LS);
            if (LS->current == '=') {
                next(LS);
                return TK_LE;
            }
            if (LS->current == '<') {
                next(LS);
                return TK_SHL;
            }
            return '<';
        case '>':
            next(LS);
            if (LS->current == '=') {
                next(LS);
                return TK_GE;
            }
            if (LS->current == '>') {
                next(LS);
                return TK_SHR;
            }
            return '>';
        case '~':
            next(LS);
            if (LS->current != '=')
                return '~';
            next(LS);
            return TK_NE;
        case '"':
        case '\'': read_string(LS, LS->current, seminfo, false); return TK_STRING;
        case '.':
            next(LS);
            if (LS->current == '.') {
                next(LS);
                if (LS->current == '.') {
                    next(LS);
                    return TK_DOTS;  // ...
                }
                return TK_CONCAT;  // ..
            }
            // A point followed by a digit starts a number such as .5; any other single point is a
            // token by itself.
            if (!isdigitc(LS->current))
                return '.';
            read_numeral(LS, 1, seminfo);
            return TK_NUMBER;
        // The end is not consumed, so further calls return TK_EOS again.
        case EOZ: return TK_EOS;
        default: {
            int c = LS->current;
            if (isspacec(c)) {
                next(LS);
                continue;
            }
            if (isdigitc(c)) {
                read_numeral(LS, 0, seminfo);
                return TK_NUMBER;
            }
            // Only L directly followed by a double quote opens a wide literal; L'x' is the name L
            // and then a narrow string. Once the L has been consumed readname would miss it, so
            // the name is collected here.
            if (c == 'L') {
                next(LS);
                if (LS->current == '"') {
                    LS->widebuff = 1;
                    read_string(LS, '"', seminfo, true);
                    return TK_WSTRING;  // the buffer keeps its units for messages
                }
                size_t l = 0;  // a name starting with L
                save(LS, 'L', l);
                while (isalnumc(LS->current) || LS->current == '_')
                    save_and_next(LS, l);
                save(LS, '\0', l);
                TString* ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff), l - 1);
                if (ts->tsv.reserved > 0)
                    return ts->tsv.reserved - 1 + FIRST_RESERVED;
                seminfo->ts = ts;
                return TK_NAME;
            }
            if (isalphac(c) || c == '_') {  // identifier or reserved word
                size_t l = readname(LS);
                TString* ts = luaS_newlstr(LS->L, luaZ_buffer(LS->buff), l);
                // Interning makes this the same object that luaX_init marked, so no text
                // comparison is needed. seminfo is left untouched for a reserved word.
                if (ts->tsv.reserved > 0)  // reserved word?
                    return ts->tsv.reserved - 1 + FIRST_RESERVED;
                seminfo->ts = ts;
                return TK_NAME;
            }
            // With spaces and controls also handled, a character returned as its own token lies
            // between 33 and 254 and is not 127.
            if (c > 254)
                luaX_error(LS, "invalid wide char", luaO_pushfstring(LS->L, "char(%d)", c));
            if (c < 32 || c == 127)
                luaX_error(LS, "invalid control char", luaO_pushfstring(LS->L, "char(%d)", c));
            next(LS);
            return c;  // single-char tokens (+ - / ...)
        }
        }
    }
}
