# Writes the compiled window library IN as the body of GetWindowLibraryChunk() in OUT.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from the window library at build time.\n#include \"engine/ui/window_library.h\"\n\n"
    "namespace {\nconst unsigned char kBytes[] = {\n${bytes}\n};\n}\n\n"
    "TWindowLibraryChunk GetWindowLibraryChunk()\n{\n    return {kBytes, sizeof(kBytes)};\n}\n")
