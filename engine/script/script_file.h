// The one place where the script libraries reach the outside: reading script files and the
// runtime library's random generator.
#pragma once

struct ScriptFile;

// Mode 1 reads text (carriage returns dropped), mode 0 untranslated bytes; null when it fails.
ScriptFile* ScriptFileOpen(const char* name, int mode);
void ScriptFileClose(ScriptFile* file);
int ScriptFileGetc(ScriptFile* file);  // 0..255, or -1 at the end
void ScriptFileUngetc(ScriptFile* file);
bool ScriptFileEof(ScriptFile* file);
int ScriptFileRead(ScriptFile* file, char* buffer, int count);
bool ScriptFileError(ScriptFile* file);

// The runtime library's generator: 0..32767.
int ScriptRand();
void ScriptSeedRand(unsigned int seed);
