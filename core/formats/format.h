// The newer save-state formats: how each is told by its first bytes, and
// one unit per format that finds the console's RAM and WRAM in a whole file
// held in memory and builds a whole new file around edited memories.
//
// To add a format: a StateFormat value, its first bytes in kMagics
// (format.cpp), one file in core/formats/ with its locate and rebuild and a
// `const FormatUnit`, declared at the end of this header, and its case in
// unitFor.
#ifndef QUILLFEN_FORMAT_H
#define QUILLFEN_FORMAT_H

#include "console_memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
    Ares,           // "BST1": ares's Famicom core
    PuNES,          // no mark: told by its version and ROM checksums
    Gzip,           // a gzip member that is no state the editor reads: damaged, cut short, or another file
    BizHawk,        // "PK" 3 4: a zip holding the entry "BizState 1.0"
    Zip,            // "PK" 3 4 without that entry: damaged, or another kind of zip
    GzipState,      // a gzip member that inflates to a state another unit reads: Lemuroid's FCEUmm states
};

StateFormat detectStateFormat(ByteSpan file);

// The wrapper that `bytes` begin as, by their first bytes alone (nothing
// is unpacked): RetroArchRzip, RetroArch (RASTATE), Gzip (any gzip member)
// or Zip (any zip); Unknown for anything else. A wrapper holds a core's own
// state, never another wrapper: rzip holds RASTATE or a core's state,
// RASTATE, gzip and BizHawk's zip a core's state.
StateFormat wrapperOf(ByteSpan bytes);

// The bytes a file of a format begins with, for a unit that checks or
// writes them.
struct StateMagic {
    StateFormat format;
    const char* bytes;
    std::size_t length;
};

// Unknown's is empty.
StateMagic magicOf(StateFormat format);

// Whether `file` begins as a puNES slot file, which carries no mark: a u32
// version, then the program ROM's SHA-1 as 20 bytes and as 40 hex digits
// (versions up to 29; where the digits alone are there, a damaged one); or a u32 version of 100 or more, the ROM's CRC-32
// and a u32 size at which the PNG preview begins (or, in a file cut before
// it, with RAM's flag and size where the version puts them).
bool hasPunesHeader(ByteSpan file);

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
    UnknownVersion,     // a version of the format whose layout the editor does not know
    UnknownBoard,       // a fixed-order state whose size or fields fit no cartridge board the unit knows
    Empty,              // the file holds no byte at all
    ShorterThanLayout,  // too short for the fixed layout it was to be read as
    OtherKindOfFile,    // another kind of file by its own first bytes (a picture, an archive)
    MissingMark,        // a fixed layout's file without the first bytes every state of it has
    BadArchive,         // a zip whose directory, headers and sizes do not agree
    UnreadableArchive,  // a zip of a kind the editor does not read (zip64, encrypted, another method)
    BadChecksum,        // data whose CRC-32 is not the one the file gives
    RepeatedName,       // a section whose name an earlier one has, where the format allows one
    NestedWrapper,      // a wrapper (gzip, rzip, RASTATE, a zip) where a core's own state should be
    TooManyEntries,     // a zip of more entries than any state of its kind holds
    DamagedCoreState,   // a core's state inside a wrapper that is damaged or cut short
};

// Why a file detected as Gzip is no state the editor reads: InflateFailed
// when the member does not inflate (damaged or cut short), TooLarge when it
// inflates to more than any state, NestedWrapper when it holds another
// wrapper, NotRecognised when it inflates to something else.
FormatError gzipFault(ByteSpan file);

// The format of a gzip member's inflated content when a unit other than
// Mednafen's reads it and it is no wrapper itself; Unknown otherwise.
StateFormat gzipInnerFormat(ByteSpan content);

// Why a file that begins as a zip archive ("PK" 3 4) is no BizHawk state:
// BadArchive when its directory and headers do not agree, UnreadableArchive
// for a zip of a kind the editor does not read, NotRecognised when it holds
// no entry `BizState 1.0` (bizhawk.cpp).
FormatError zipFault(ByteSpan file);
// Whether a zip's first entry is `BizState 1.0`, as in every state BizHawk
// writes: a damaged one is still told as BizHawk's (bizhawk.cpp).
bool beginsAsBizHawkState(ByteSpan file);

// Where something lies: `size` bytes from `at`, in the file or in the
// bytes a unit took out of it (Located::payload), as the unit says.
struct Place {
    std::size_t at = 0;
    std::size_t size = 0;
};

// What a unit's locate found in one file. The caller owns it and hands it,
// with the same file's bytes, to the unit's rebuild; nothing of it is kept
// anywhere else, so any number of files can be open at once.
//
// `memory` and `rest` mean the same for every unit. The other fields are the
// unit's own notes for its rebuild; each unit's file says what it puts in
// them, and a new unit uses them as it needs (leaving the others empty).
struct Located {
    StateFormat format = StateFormat::Unknown;  // the format locate read the file as
    ConsoleMemory memory = {};                  // RAM and WRAM as the file holds them
    // Everything else the file holds, in a form that does not depend on how
    // the file was compressed: two files of the same content apart from the
    // two memories give equal `rest`, and a change to any other byte of
    // the content gives another. A save reads its new file back and
    // compares this and `memory` with what it meant to write. Each unit
    // keeps a digest of those bytes (rest_digest.h), not the bytes.
    Bytes rest;
    Bytes payload;             // bytes taken out of the file (inflated, unwrapped), when the rebuild needs them
    std::vector<Place> places; // where the memories and what surrounds them lie
    std::uint32_t form = 0;    // how the file stores its data (compressed or raw, which of two shapes)
    std::uint32_t param = 0;   // one more number the rebuild needs (a chunk size)
    // For a state wrapped in another (RetroArch around a core's state):
    // what the inner state's own unit found.
    std::unique_ptr<Located> inner;

    // Made and unmade in format.cpp, once for every unit.
    Located();
    ~Located();
    Located(Located&&) noexcept;
    Located& operator=(Located&&) noexcept;
};

// Empties `found`, as a unit's locate does first.
void clearLocated(Located& found);

// One format's unit: two free functions on bytes in memory.
//
// locate: reads the whole file once, finds RAM and WRAM and fills `found`
// (which it first empties). On failure it returns why, and `found` is not
// to be rebuilt from. It refuses what it does not understand, with a
// reason, and never reads outside `file`.
//
// rebuild: the whole new file in `out`, from `file` (the very bytes locate
// read) and `found`, with the two memories replaced by `memory`: in the
// form the file came in (compressed stays compressed with the same method,
// raw stays raw), every other byte of its content kept. It does not look
// into the file again beyond what `found` says.
struct FormatUnit {
    StateFormat format;
    FormatError (*locate)(ByteSpan file, Located& found);
    FormatError (*rebuild)(ByteSpan file, const Located& found, const ConsoleMemory& memory, Bytes& out);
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
extern const FormatUnit kAresUnit;       // BST1, the state versions of ares 126 to 148 and after ("125" to "v154")
extern const FormatUnit kGzipStateUnit;  // one gzip member around another unit's state (Lemuroid)
extern const FormatUnit kPunesUnit;      // .p00-.p0B, state versions 23 to 29 and 100 to 102
extern const FormatUnit kBizHawkUnit;    // BizHawk's zip around a QuickNes or NesHawk core state

#endif
