// Little-endian u32 fields of a whole file, read only where the file holds
// them, and appended to a file being built.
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

inline void appendU32(Bytes& out, std::uint32_t value)
{
    std::uint8_t field[4];
    putLE(field, 0, 4, value);
    out.insert(out.end(), field, field + 4);
}

#endif
