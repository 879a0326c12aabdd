// Recognising and unpacking "ZXML" blocks (zlib-packed XML).
#include "engine/core/zxml.h"

#include "engine/core/byte_order.h"
#include "engine/core/log.h"

#include <cstdint>
#include <cstring>
#include <zlib.h>

namespace {}  // namespace

// Recognises packed blocks by their mark and inflates them into the caller's vector. Both stated
// lengths are checked before memory is reserved, and the vector is left empty on each failure.
bool IsZxmlBlock(const void* data, size_t size) {
    return data != nullptr && size >= 4 && std::memcmp(data, "ZXML", 4) == 0;
}

bool UnpackZxml(const void* block, size_t size, std::vector<char>& out, const char* caller) {
    out.clear();
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    if (!IsZxmlBlock(block, size) || size < 12) {
        LogPrintf("%s: packed block too short", caller);
        return false;
    }
    const uint32_t packedLength = ReadLittleEndian32(bytes + 4);
    const uint32_t plainLength = ReadLittleEndian32(bytes + 8);
    // The size is at least 12 here, so the subtraction cannot wrap. A block of 100 bytes may state
    // at most 88 packed bytes.
    if (packedLength > size - 12 || plainLength > kZxmlMaxPlainLength) {
        LogPrintf("%s: packed lengths %u/%u do not fit a block of %zu bytes", caller, packedLength, plainLength, size);
        return false;
    }
    out.resize(plainLength > 0 ? plainLength : 1);
    // Goes in as the room available and comes back as the bytes written, so data longer than
    // announced fails.
    uLongf produced = plainLength;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &produced, bytes + 12, packedLength) != Z_OK) {
        LogPrintf("%s: damaged packed data", caller);
        out.clear();
        return false;
    }
    // Drops the unused tail when less came out than was announced.
    out.resize(produced);
    return true;
}
