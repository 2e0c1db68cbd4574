/*
 * Runs a CRC-32, a 64-bit hash and a byte count over bytes given in sequence, so the order of
 * calls matters. Blanked memories and runs of zeros are broken down into calls of add. finish
 * packs the three into 20 bytes and leaves the running state unchanged.
 */
#include "rest_digest.h"

#include <libdeflate.h>

#include <cstring>
#include <utility>

namespace {

std::uint64_t mixed(std::uint64_t hash, std::uint64_t word)
{
    // The multiplier is odd, so from one hash, different words give different results.
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 31);
}

std::uint64_t wordAt(const std::uint8_t* p)
{
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = word << 8 | p[i];
    return word;
}

}  // namespace

void RestDigest::add(const std::uint8_t* data, std::size_t size)
{
    // libdeflate answers a null buffer with the initial CRC, which would wipe out the running one.
    if (size == 0)
        return;
    crc_ = static_cast<std::uint32_t>(libdeflate_crc32(crc_, data, size));
    length_ += size;
    // The hash takes whole words; a part of one waits for the next piece.
    while (carried_ > 0 && size > 0) {
        carry_[carried_++] = *data++;
        --size;
        if (carried_ == 8) {
            hash_ = mixed(hash_, wordAt(carry_));
            carried_ = 0;
        }
    }
    for (; size >= 8; data += 8, size -= 8)
        hash_ = mixed(hash_, wordAt(data));
    std::memcpy(carry_, data, size);
    carried_ = size;
}

void RestDigest::addZeros(std::size_t count)
{
    static const std::uint8_t kZeros[4096] = {};
    while (count > 0) {
        const std::size_t piece = count < sizeof kZeros ? count : sizeof kZeros;
        add(kZeros, piece);
        count -= piece;
    }
}

void RestDigest::addBlanked(ByteSpan bytes, Place first, Place second)
{
    // Sorted by offset, or the gap's size below could wrap around.
    if (second.at < first.at)
        std::swap(first, second);
    const std::size_t firstEnd = first.at + first.size;
    const std::size_t secondEnd = second.at + second.size;
    add(bytes.data, first.at);
    if (second.at <= firstEnd) {  // overlapping or touching: one blank
        // The second may end inside the first: {10, 8} and {12, 2} blank 10 to 18.
        const std::size_t end = firstEnd > secondEnd ? firstEnd : secondEnd;
        addZeros(end - first.at);
        add(bytes.data + end, bytes.size - end);
        return;
    }
    addZeros(first.size);
    add(bytes.data + firstEnd, second.at - firstEnd);
    addZeros(second.size);
    add(bytes.data + secondEnd, bytes.size - secondEnd);
}

void RestDigest::finish(Bytes& rest)
{
    std::uint64_t hash = hash_;
    if (carried_ > 0) {
        std::uint8_t last[8] = {};
        std::memcpy(last, carry_, carried_);
        hash = mixed(hash, wordAt(last));
    }
    // Tells a zero-filled tail from real zeros: 01 and 01 00 make the same last word.
    hash = mixed(hash, length_);
    // Hash, length, then CRC, low bytes first on any host.
    rest.assign(20, 0);
    for (int i = 0; i < 8; ++i) {
        rest[i] = static_cast<std::uint8_t>(hash >> (8 * i));
        rest[8 + i] = static_cast<std::uint8_t>(length_ >> (8 * i));
    }
    for (int i = 0; i < 4; ++i)
        rest[16 + i] = static_cast<std::uint8_t>(crc_ >> (8 * i));
}
