// For the formats whose two memories lie raw in the file at places that do
// not move: locate notes the two places, rebuild writes the new memories
// there and keeps every other byte and the size.
#ifndef QUILLFEN_IN_PLACE_H
#define QUILLFEN_IN_PLACE_H

#include "format.h"
#include "rest_digest.h"

#include <cstring>

// Fills `found` from the memories at `ramAt` and `wramAt`, both inside `file`.
inline void locateInPlace(ByteSpan file, StateFormat format, std::size_t ramAt, std::size_t wramAt, Located& found)
{
    std::memcpy(found.memory.ram, file.data + ramAt, kRamBytes);
    std::memcpy(found.memory.wram, file.data + wramAt, kWramBytes);
    RestDigest rest;
    rest.addBlanked(file, {ramAt, kRamBytes}, {wramAt, kWramBytes});
    rest.finish(found.rest);
    found.format = format;
    found.places = {{ramAt, kRamBytes}, {wramAt, kWramBytes}};
}

inline FormatError rebuildInPlace(ByteSpan file, const Located& found, const ConsoleMemory& memory, Bytes& out)
{
    out.assign(file.data, file.data + file.size);
    std::memcpy(out.data() + found.places[0].at, memory.ram, kRamBytes);
    std::memcpy(out.data() + found.places[1].at, memory.wram, kWramBytes);
    return FormatError::None;
}

#endif
