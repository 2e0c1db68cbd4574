// Little-endian fields of 1 to 4 bytes inside a byte buffer.
#ifndef QUILLFEN_LE_BYTES_H
#define QUILLFEN_LE_BYTES_H

#include <cstdint>

// Zero-extends `width` bytes at `at` into a 32-bit value.
inline std::uint32_t getLE(const std::uint8_t* buffer, int at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | buffer[at + i];
    return value;
}

// Stores the `width` low-order bytes of `value` at `at`; the rest is dropped.
inline void putLE(std::uint8_t* buffer, int at, int width, std::uint32_t value)
{
    for (int i = 0; i < width; ++i) {
        buffer[at + i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

#endif
