// The core states that BizHawk keeps in its zip, for the NES cores that run
// the game: where each holds the console's RAM and the cartridge's WRAM.
#ifndef QUILLFEN_BIZHAWK_CORES_H
#define QUILLFEN_BIZHAWK_CORES_H

#include "format.h"

// Where the two memories lie in a core state: their bytes, or for the text
// state the hex digits that stand for them (two a byte).
struct CorePlaces {
    std::size_t ramAt = 0;
    std::size_t wramAt = 0;
};

// `Core.bin` (unpacked): QuickNes's (an int32 length, quickerNES's state or
// an older QuickNES's "NESS" block file, a byte and two int32 counters) or
// NesHawk's and SubNesHawk's (BizHawk's binary serializer), told apart by
// that length.
FormatError placeCoreState(ByteSpan core, CorePlaces& places);

// `CoreText.txt`: NesHawk's text serializer, `name value` lines in sections.
FormatError placeCoreText(ByteSpan text, CorePlaces& places);

#endif
