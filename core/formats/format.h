// The newer save-state formats: how each is told by its first bytes, and
// one unit per format that finds the console's RAM and WRAM in a whole file
// and builds a whole new file around edited memories.
#ifndef QUILLFEN_FORMAT_H
#define QUILLFEN_FORMAT_H

#include "console_memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct ByteSpan {
    const std::uint8_t* data;
    std::size_t size;
};

inline ByteSpan spanOf(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

// What a file's first bytes say it is.
enum class StateFormat : std::uint8_t {
    Unknown,        // none of the bytes below
    FCEUX,          // "FCSX"
    FCEUmm,         // "FCS" 0xFF, a bare RetroArch core state
    FCEUltra,       // "FCS" and anything else: the fixed FCEUltra layout
    Nestopia,       // "NST" 0x1A: a Nestopia UE tree (or the fixed Nestopia layout)
    Mesen2,         // "MSS"
    Mesen09,        // "MST"
    RetroArchRzip,  // "#RZIPv" 0x01 "#"
    RetroArch,      // "RASTATE" 0x01
    SNSS,           // "SNSS": the fixed NNNesterJ layout
    QuickNES,       // "NESS": bare, as BizHawk keeps it, or inside RetroArch's wrappers
    Mednafen,       // "MDFNSVST", stored as it is
    MednafenGzip,   // a gzip member that inflates to "MDFNSVST": Mednafen's default
};

StateFormat detectStateFormat(ByteSpan file);

// Why a unit refused a file.
enum class FormatError : std::uint8_t {
    None,
    NotRecognised,      // the first bytes are of no format the editor reads
    NotSupported,       // a known format this version cannot read
    FixedLayout,        // a state of one of the fixed layouts, read through its own entry
    Truncated,          // the file ends inside a header, section, chunk or value
    BadHeader,          // a header field that makes no sense
    LengthPastParent,   // a section, chunk or block runs past what encloses it
    MissingRam,         // no RAM of the console found
    MissingWram,        // no WRAM of the cartridge found
    WrongRamSize,       // RAM found, but not of 0x800 bytes
    WrongWramSize,      // WRAM found, but not of 0x2000 bytes
    InflateFailed,      // zlib data that does not inflate, or not to its stated size
    DeflateFailed,      // zlib could not compress the new data
    BadChunkFlag,       // a data chunk's compression flag is neither 0 nor 1
    BadKey,             // a record key with characters no key has
    ChunkTooLarge,      // a compressed chunk larger than its stated chunk size
    MissingCoreState,   // a RetroArch state without the core's own state
    UnknownCoreState,   // a RetroArch state whose core state no unit reads
    TooLarge,           // sizes beyond what any state of the console needs
};

// One format's unit. Both functions take the whole file.
//
// read: finds RAM and WRAM and copies them into `memory`. When `rest` is
// given it receives everything else the file holds, in a form that does not
// depend on how the file was compressed: two files of the same content
// apart from the two memories give equal `rest`.
//
// write: builds the whole new file in `out`: `file` with the two memories
// replaced by `memory`, in the form `file` came in (compressed stays
// compressed with the same method, raw stays raw), every other byte of its
// content kept.
struct FormatUnit {
    StateFormat format;
    FormatError (*read)(ByteSpan file, ConsoleMemory& memory, Bytes* rest);
    FormatError (*write)(ByteSpan file, const ConsoleMemory& memory, Bytes& out);
};

// The unit for a format, or nullptr for one the editor cannot read.
const FormatUnit* unitFor(StateFormat format);

// The units, each in its own file.
extern const FormatUnit kFceuxUnit;      // FCSX, compressed and raw
extern const FormatUnit kFceummUnit;     // FCS 0xFF
extern const FormatUnit kNestopiaUnit;   // NST 0x1A tree, with trailing bytes kept
extern const FormatUnit kMesen2Unit;     // MSS
extern const FormatUnit kMesen09Unit;    // MST
extern const FormatUnit kRetroArchUnit;  // rzip and RASTATE around another unit's state
extern const FormatUnit kQuickNesUnit;   // NESS blocks
extern const FormatUnit kMednafenUnit;   // MDFNSVST, gzip and raw

#endif
