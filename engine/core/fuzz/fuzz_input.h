// Shared set-up of the fuzz targets: an input cut into fields, and an input served as an engine file.
#pragma once
#include "engine/core/memory_file.h"
#include "engine/core/string.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

// Fields are separated by the record-separator byte 0x1E. Always `count` fields: missing ones are
// empty and the last one takes the rest of the input, separators included.
inline std::vector<std::string> SplitFuzzInput(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> fields;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (fields.size() + 1 < count) {
        size_t end = start;
        while (end < size && text[end] != '\x1e')
            ++end;
        fields.emplace_back(text + start, end - start);
        start = end < size ? end + 1 : size;
    }
    fields.emplace_back(text + start, size - start);
    return fields;
}

// The text packed as a "ZXML" block: "ZXML", packed length, plain length, zlib data.
inline std::string MakeZxmlBlock(const std::string& plain) {
    uLongf packedLength = compressBound(uLong(plain.size()));
    std::string block(12 + packedLength, '\0');
    compress(reinterpret_cast<Bytef*>(&block[12]), &packedLength, reinterpret_cast<const Bytef*>(plain.data()),
             uLong(plain.size()));
    block.resize(12 + packedLength);
    const uint32_t lengths[2] = {uint32_t(packedLength), uint32_t(plain.size())};
    block.replace(0, 4, "ZXML");
    for (int i = 0; i < 8; ++i)
        block[size_t(4 + i)] = char(lengths[i / 4] >> (8 * (i % 4)));
    return block;
}

// The bytes under an engine file name for as long as this lives.
class TFuzzMemoryFile {
public:
    TFuzzMemoryFile(const char* name, const void* data, size_t size) : mName(name) {
        RegisterMemoryFile(mName, data, int(size));
    }
    ~TFuzzMemoryFile() { RegisterMemoryFile(mName, nullptr, 0); }
    TFuzzMemoryFile(const TFuzzMemoryFile&) = delete;
    TFuzzMemoryFile& operator=(const TFuzzMemoryFile&) = delete;

private:
    TString mName;
};
