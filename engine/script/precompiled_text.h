// Lua text compiled once and kept as the chunk the compiler made of it. Text that every new state
// runs (a library's helpers) then costs each state a load of that chunk instead of a parse, and
// its functions keep the source name and lines the text would have given them.
#pragma once
#include "engine/core/string.h"

#include <string>

struct lua_State;

class TPrecompiledText {
public:
    // Compiled in a state of its own, here; text that does not compile is kept as text, so that
    // loading it reports the compiler's own message each time, as before.
    TPrecompiledText(const TString& text, const TString& chunkName);

    // Pushes the compiled chunk on L as luaL_loadbuffer of the text would: 0, else an error code
    // with the message pushed.
    int Load(lua_State* L) const;
    bool IsCompiled() const { return !mChunk.empty(); }

private:
    TString mText;
    TString mChunkName;
    std::string mChunk;  // bytes, zeros included
};
