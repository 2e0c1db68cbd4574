// What a unit keeps of "everything else" in a file (Located::rest): not a
// copy of those bytes, which for the largest states would double what a
// file costs in memory, but a digest of them, fed piece by piece in the
// order the unit walks them. Two files whose other bytes are the same give
// the same digest; a change to any of them gives another (a CRC-32 and a
// 64-bit hash of the bytes, and their count, all three).
#ifndef QUILLFEN_REST_DIGEST_H
#define QUILLFEN_REST_DIGEST_H

#include "format.h"

class RestDigest {
public:
    void add(const std::uint8_t* data, std::size_t size);
    void add(ByteSpan bytes) { add(bytes.data, bytes.size); }
    void addByte(std::uint8_t byte) { add(&byte, 1); }
    // `count` zero bytes, as where a memory is blanked.
    void addZeros(std::size_t count);
    // `bytes` with the two places (within it) read as zeros: a file with its
    // two memories blanked.
    void addBlanked(ByteSpan bytes, Place first, Place second);
    // The digest, in place of what `rest` held.
    void finish(Bytes& rest);

private:
    std::uint64_t hash_ = 0x9E3779B97F4A7C15ull;
    std::uint64_t length_ = 0;
    std::uint32_t crc_ = 0;
    std::uint8_t carry_[8] = {};
    std::size_t carried_ = 0;
};

#endif
