// Bounds-checked little-endian reading of binary asset files (.anm, .mesh): every read says
// whether the bytes were there, so a damaged file can never be read past its end.
#pragma once
#include "engine/core/byte_order.h"
#include "engine/core/file.h"
#include "engine/core/string.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The reader borrows the bytes, which must outlive it and stay in place. The position moves only
// after a size check, so it stays at or below mSize and Remaining can't wrap below zero.
class TByteReader {
public:
    TByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    explicit TByteReader(const std::vector<uint8_t>& bytes) : mData(bytes.data()), mSize(bytes.size()) {}

    size_t Remaining() const { return mSize - mPos; }

    // A mismatch leaves the position alone, so a caller can probe for an optional chunk.
    bool Tag(const char tag[4]) {
        if (Remaining() < 4 || std::memcmp(mData + mPos, tag, 4) != 0)
            return false;
        mPos += 4;
        return true;
    }
    bool U16(uint16_t* out) {
        if (Remaining() < 2)
            return false;
        *out = ReadLittleEndian16(mData + mPos);
        mPos += 2;
        return true;
    }
    bool I16(int16_t* out) {
        uint16_t u;
        if (!U16(&u))
            return false;
        *out = int16_t(u);
        return true;
    }
    bool U32(uint32_t* out) {
        if (Remaining() < 4)
            return false;
        *out = ReadLittleEndian32(mData + mPos);
        mPos += 4;
        return true;
    }
    bool I32(int32_t* out) {
        uint32_t u;
        if (!U32(&u))
            return false;
        *out = int32_t(u);
        return true;
    }
    bool F32(float* out) {
        uint32_t u;
        if (!U32(&u))
            return false;
        // Copying the bits avoids an aliasing cast: 0x3F800000 becomes 1.0.
        std::memcpy(out, &u, 4);
        return true;
    }
    // A u32 byte count and that many bytes, no terminator.
    bool String(TString* out) {
        uint32_t length;
        // The length is compared with what remains after the count itself, and must fit the int
        // that TString takes. On refusal the four count bytes are already consumed, so a caller
        // should give up rather than retry.
        if (!U32(&length) || length > Remaining() || length > uint32_t(INT32_MAX))
            return false;
        *out = length ? TString(reinterpret_cast<const char*>(mData + mPos), int(length)) : TString();
        mPos += length;
        return true;
    }
    bool Skip(size_t count) {
        // Comparing with the remainder avoids the sum of position and count, which could wrap for
        // a huge count.
        if (count > Remaining())
            return false;
        mPos += count;
        return true;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};
