// Script compiler: writes a script file (an ordinary path) as a precompiled chunk the engine loads
// like source.
#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"
#include "engine/script/path_chunk.h"

#include <cstdio>
#include <cstring>

namespace {

// Loads one script without running it and dumps the resulting function to a binary file. The main
// function parses the options, loads the chunk into a new state and passes an open file to
// lua_dump, which hands the output block by block to this callback; a short write is reported as
// 1. Wrong usage exits with 2, other failures with 1.
int WriteChunk(lua_State*, const void* p, size_t size, void* ud) {
    return std::fwrite(p, 1, size, static_cast<FILE*>(ud)) == size ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr, "usage: twluac [-o output] [-s source-name] script\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* output = "luac.out";
    const char* input = nullptr;
    const char* sourceName = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-o") == 0) {
            if (++i >= argc)
                return Usage();
            output = argv[i];
        } else if (std::strcmp(argv[i], "-s") == 0) {
            if (++i >= argc)
                return Usage();
            // A repeated option overrides the earlier one, while a second script name is an error.
            sourceName = argv[i];
        } else if (input == nullptr) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    if (input == nullptr)
        return Usage();
    lua_State* L = lua_open();
    if (L == nullptr) {
        std::fprintf(stderr, "twluac: cannot create a script state\n");
        return 1;
    }
    int result = 0;
    if (LoadChunkFromPath(L, input, sourceName) != 0) {
        // Null when the error value is neither a string nor a number, hence the fallback text.
        const char* msg = lua_tostring(L, -1);
        std::fprintf(stderr, "twluac: %s\n", msg != nullptr ? msg : "cannot load the script");
        result = 1;
    } else {
        FILE* file = std::fopen(output, "wb");
        if (file == nullptr) {
            std::fprintf(stderr, "twluac: cannot open %s for writing\n", output);
            result = 1;
        } else {
            lua_dump(L, WriteChunk, file);
            // The stream's error flag stays set after a failed write, so one check covers all
            // blocks. Buffered data may fail only on closing, so fclose is checked too.
            if (std::ferror(file) != 0)
                result = 1;
            if (std::fclose(file) != 0)
                result = 1;
            if (result != 0)
                std::fprintf(stderr, "twluac: cannot write %s\n", output);
        }
    }
    lua_close(L);
    return result;
}
