/*
 * Reads script files byte by byte with one byte of pushback, and produces the scripts' random
 * numbers. Single and block reads share ReadByte, so carriage-return dropping and the pushed-back
 * byte work alike in both. The end flag is set only once a read has hit the end. The generator's
 * state is one global shared by all callers.
 */
#include "engine/script/script_file.h"

#include <cstdio>

// Stands in for the engine's file layer until that is available to this library.
struct ScriptFile {
    FILE* handle = nullptr;
    bool text = false;
    bool eof = false;
    int lastByte = -1;  // the byte an unget gives back
    bool unread = false;
};

ScriptFile* ScriptFileOpen(const char* name, int mode)
{
    if (name == nullptr || *name == '\0')
        return nullptr;
    FILE* handle = std::fopen(name, "rb");
    if (handle == nullptr)
        return nullptr;
    ScriptFile* file = new ScriptFile;
    file->handle = handle;
    file->text = (mode == 1);
    return file;
}

void ScriptFileClose(ScriptFile* file)
{
    if (file == nullptr)
        return;
    if (file->handle != nullptr)
        std::fclose(file->handle);
    delete file;
}

static int ReadByte(ScriptFile* file)
{
    if (file->unread) {
        file->unread = false;
        return file->lastByte;
    }
    for (;;) {
        int c = std::fgetc(file->handle);
        if (c == EOF) {
            file->eof = true;
            return -1;
        }
        // Drops every carriage return, not just those before a line feed.
        if (file->text && c == '\r')
            continue;
        file->lastByte = c;
        return c;
    }
}

int ScriptFileGetc(ScriptFile* file)
{
    if (file->eof && !file->unread)
        return -1;
    return ReadByte(file);
}

void ScriptFileUngetc(ScriptFile* file)
{
    if (file->lastByte >= 0) {
        file->unread = true;
        // The end flag must fall too, since a byte is available again.
        file->eof = false;
    }
}

bool ScriptFileEof(ScriptFile* file)
{
    return file->eof && !file->unread;
}

int ScriptFileRead(ScriptFile* file, char* buffer, int count)
{
    int n = 0;
    while (n < count) {
        int c = ReadByte(file);
        if (c < 0)
            break;
        buffer[n++] = static_cast<char>(c);
    }
    return n;
}

bool ScriptFileError(ScriptFile* file)
{
    return file->handle == nullptr || std::ferror(file->handle) != 0;
}

// Same 15-bit linear congruential sequence as the runtime library the scripts were written for.
static unsigned int gRandState = 1;

int ScriptRand()
{
    // Unsigned arithmetic wraps by definition. From state 1 the next state is 2745024, and bits 16
    // to 30 of it give 41.
    gRandState = gRandState * 214013u + 2531011u;
    return static_cast<int>((gRandState >> 16) & 0x7fff);
}

void ScriptSeedRand(unsigned int seed)
{
    gRandState = seed;
}
