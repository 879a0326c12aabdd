// Loading a script by an ordinary path or from standard input, not through the engine's files:
// what the command-line script tools read.
#include "engine/script/path_chunk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One read block plus the stream it comes from. It lives on the stack of the loading function,
// which is enough because lua_load is done with it before returning.
struct StreamReader {
    FILE* stream;
    char buffer[4096];
};

// A full block of 4096 bytes, or the shorter rest, per call. At the end, or on a read error, it
// returns null without setting *size, which luaZ_fill allows because it tests the pointer first.
// The buffer is reused each time: luaZ_fill asks again only when the previous block is used up.
const char* ReadStream(lua_State*, void* ud, size_t* size) {
    StreamReader* reader = static_cast<StreamReader*>(ud);
    const size_t n = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->stream);
    if (n == 0)
        return nullptr;
    *size = n;
    return reader->buffer;
}

}  // namespace

int LoadChunkFromPath(lua_State* L, const char* path, const char* chunkName) {
    StreamReader reader;
    reader.stream = std::fopen(path, "rb");
    if (reader.stream == nullptr) {
        // errno is read before any other library call can overwrite the reason fopen left.
        lua_pushfstring(L, "cannot read %s: %s", path, std::strerror(errno));
        return LUA_ERRFILE;
    }
    const std::string name = chunkName != nullptr ? std::string(chunkName) : std::string("@") + path;
    const int status = lua_load(L, ReadStream, &reader, name.c_str());
    std::fclose(reader.stream);
    return status;
}

int LoadChunkFromStdin(lua_State* L) {
    StreamReader reader;
    reader.stream = stdin;
    return lua_load(L, ReadStream, &reader, "=stdin");
}
