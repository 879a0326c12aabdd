# Writes the bytes of IN as the body of BuiltInFontImage() in OUT.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from the default font at build time.\n#include \"engine/ui/vec_font.h\"\n\n"
    "namespace {\nconst uint8_t kBytes[] = {\n${bytes}\n};\n}\n\n"
    "const std::vector<uint8_t>& BuiltInFontImage()\n{\n"
    "    static const std::vector<uint8_t> image(kBytes, kBytes + sizeof(kBytes));\n    return image;\n}\n")
