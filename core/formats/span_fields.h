// Little-endian u32 fields of a whole file: read checked (u32At, and u64At
// for eight bytes) or where the caller has checked the offset (u32Inside),
// written, and appended to a file being built.
#ifndef QUILLFEN_SPAN_FIELDS_H
#define QUILLFEN_SPAN_FIELDS_H

#include "format.h"
#include "le_bytes.h"

// False, with `value` untouched, when the four bytes at `at` are not all
// inside `bytes`.
inline bool u32At(ByteSpan bytes, std::size_t at, std::uint32_t& value)
{
    if (at > bytes.size || bytes.size - at < 4)
        return false;
    value = getLE(bytes.data + at, 0, 4);
    return true;
}

// The same for a u64 of eight bytes.
inline bool u64At(ByteSpan bytes, std::size_t at, std::uint64_t& value)
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (at > bytes.size || bytes.size - at < 8 || !u32At(bytes, at, low) || !u32At(bytes, at + 4, high))
        return false;
    value = static_cast<std::uint64_t>(high) << 32 | low;
    return true;
}

// The four bytes at `at`, for an offset the caller has already checked to
// lie inside its bytes (the units' files are at most 64 MiB, so every
// offset fits the helpers' int).
inline std::uint32_t u32Inside(const std::uint8_t* bytes, std::size_t at)
{
    return getLE(bytes, static_cast<int>(at), 4);
}

inline void putU32(std::uint8_t* bytes, std::size_t at, std::uint32_t value)
{
    putLE(bytes, static_cast<int>(at), 4, value);
}

inline void appendU32(Bytes& out, std::uint32_t value)
{
    std::uint8_t field[4];
    putLE(field, 0, 4, value);
    out.insert(out.end(), field, field + 4);
}

#endif
