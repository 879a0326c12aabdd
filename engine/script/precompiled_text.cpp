// Lua text compiled once, loaded many times without a parse.
#include "engine/script/precompiled_text.h"

#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"

namespace {

// lua_dump hands the chunk over in pieces, so each is appended with its explicit size; the bytes
// may hold zeros.
int AppendChunk(lua_State*, const void* bytes, size_t size, void* chunk) {
    static_cast<std::string*>(chunk)->append(static_cast<const char*>(bytes), size);
    return 0;
}

}  // namespace

TPrecompiledText::TPrecompiledText(const TString& text, const TString& chunkName)
    : mText(text), mChunkName(chunkName) {
    lua_State* L = lua_open();
    if (L == nullptr)
        return;
    // An empty mChunk is the one sign Load and IsCompiled go by. A text that does not load never
    // reaches lua_dump and leaves it empty, and a dump that answers 0 empties it again, so no
    // partial chunk is kept.
    if (luaL_loadbuffer(L, mText.CStr(), size_t(mText.Length()), mChunkName.CStr()) == 0 &&
        lua_dump(L, &AppendChunk, &mChunk) == 0)
        mChunk.clear();
    lua_close(L);
}

int TPrecompiledText::Load(lua_State* L) const {
    if (mChunk.empty())
        return luaL_loadbuffer(L, mText.CStr(), size_t(mText.Length()), mChunkName.CStr());
    return luaL_loadbuffer(L, mChunk.data(), mChunk.size(), mChunkName.CStr());
}
