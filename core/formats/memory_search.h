// What a unit's search for one of the two memories found, for the formats
// that name their entries (a tag, a variable's name) and give each a size.
#ifndef QUILLFEN_MEMORY_SEARCH_H
#define QUILLFEN_MEMORY_SEARCH_H

#include "format.h"

#include <cstddef>

struct MemorySearch {
    bool seen = false;   // an entry of the memory's name, of any size
    bool found = false;  // one of the memory's size
    std::size_t at = 0;  // where its data begins
};

// Notes an entry of the name with `size` bytes of data at `dataAt`; the
// last one of the memory's size wins, as in the emulators' loaders.
inline void noteEntry(MemorySearch& search, std::size_t dataAt, std::size_t size, std::size_t wanted)
{
    search.seen = true;
    if (size == wanted) {
        search.found = true;
        search.at = dataAt;
    }
}

// None and both places when both memories were found; otherwise which is
// missing, or found only in another size.
inline FormatError bothFound(const MemorySearch& ram, const MemorySearch& wram, std::size_t& ramAt,
                             std::size_t& wramAt)
{
    if (!ram.found)
        return ram.seen ? FormatError::WrongRamSize : FormatError::MissingRam;
    if (!wram.found)
        return wram.seen ? FormatError::WrongWramSize : FormatError::MissingWram;
    ramAt = ram.at;
    wramAt = wram.at;
    return FormatError::None;
}

#endif
