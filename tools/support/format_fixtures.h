// Whole files of the newer formats, built from the format facts, around
// given console memories. Each builder writes the form a real emulator
// writes, with plausible filler for everything that is not RAM or WRAM.
#ifndef QUILLFEN_FORMAT_FIXTURES_H
#define QUILLFEN_FORMAT_FIXTURES_H

#include "console_memory.h"
#include "formats/format.h"
#include "result_names.h"  // failing tests name formats and errors

#include <cstdint>

// Memories filled with bytes from `seed`.
ConsoleMemory makeMemory(std::uint32_t seed);

// FCEUX "FCSX": sections with RAM in section 1 and WRAM in section 0x10;
// `compressed` gives a zlib payload, otherwise the 0xFFFFFFFF form.
Bytes makeFceuxState(const ConsoleMemory& memory, bool compressed);
// FCEUmm "FCS" 0xFF, uncompressed, the same sections.
Bytes makeFceummState(const ConsoleMemory& memory);

// Nestopia UE tree: NFO, CPU (REG, RAM, FRM, CLK), APU, PPU, IMG (MPR with
// WRM, VRM, WRK ...). `zlibChunks` stores every data chunk (RAM, WRM, VRM
// and the PPU's) with flag 1, as the Windows front end does;
// `retroarchTrailer` appends 8 bytes after the tree, as some builds of the
// RetroArch core do (Debian's 1.52.0+20230102 writes none).
Bytes makeNestopiaState(const ConsoleMemory& memory, bool zlibChunks, bool retroarchTrailer);

// Mesen 2 / MesenCE ".mss": header, picture, ROM name, then the body of
// key records, zlib (flag 1) when `compressed`, raw (flag 0) otherwise.
Bytes makeMesen2State(const ConsoleMemory& memory, bool compressed);

// Mesen 0.9 ".mst": `standalone` with its screenshot, otherwise the
// RetroArch core's form without.
Bytes makeMesen09State(const ConsoleMemory& memory, bool standalone);

// QuickNES: "NESS", the blocks the libretro core writes (LRAM and SRAM
// among them), "gend"; nothing after it.
Bytes makeQuickNesState(const ConsoleMemory& memory);

// Mednafen: how a state is stored and what its header holds.
struct MednafenForm {
    int gzipLevel = 6;              // the level of its gzip member; -1: stored as it is
    std::uint32_t previewWidth = 256;
    std::uint32_t previewHeight = 224;
    bool bigEndianFlag = false;     // the total length's top bit
};
Bytes makeMednafenState(const ConsoleMemory& memory, const MednafenForm& form);

// RetroArch: "RASTATE" 0x01 with a MEM block holding `coreState` (and, when
// `withReplay`, an RPLY block before it and an ACHV block after), then END.
Bytes wrapRastate(const Bytes& coreState, bool withReplay);
// RetroArch rzip around any content, in chunks of `chunkSize`.
Bytes wrapRzip(const Bytes& content, std::uint32_t chunkSize);

// ares ".bs1": the fixed-order state of an MMC1 cartridge with 8 KiB
// battery RAM and 8 KiB CHR RAM as the release of state `version` writes it
// (ares 126's "125": 21,674 bytes; "v154", the newest source's: 21,697
// bytes and 11 more for each of `gamepads`, which releases from v134 keep).
Bytes makeAresState(const ConsoleMemory& memory, const char* version = "125", int gamepads = 0);

// The state version strings of every ares release from 126 on, oldest first.
extern const char* const kAresVersions[14];

// puNES ".p00": a slot file of `version` of an MMC1 cartridge with 8 KiB
// battery RAM and 8 KiB CHR RAM: 23 to 29 with the SHA-1 header and the
// screen at its end, 100 to 102 (puNES 0.112's) with the CRC-32 and size
// header and a PNG preview at its end.
Bytes makePunesState(const ConsoleMemory& memory, std::uint32_t version);

// BizHawk: the core whose state a .State holds.
enum class BizHawkCore : std::uint8_t {
    QuickNes,      // quickerNES's state, as today's BizHawk builds it
    QuickNesNess,  // the older QuickNES's NESS block file, as older releases kept it
    NesHawk,       // the binary serializer
    SubNesHawk,    // NesHawk's state and SubNesHawk's counters
    NesHawkText,   // CoreText.txt
};
struct BizHawkForm {
    BizHawkCore core = BizHawkCore::QuickNes;
    unsigned containerVersion = 2;  // "BizState 1.0"'s number: above 1, Core.bin is a zstd frame
    bool netFramework = true;       // stored entries as deflate of stored blocks (.NET Framework)
    bool movie = false;             // with a movie's input log and lag log
    bool dataDescriptors = false;   // each entry's CRC and sizes after its data (a stream .NET cannot seek in)
    bool archiverExtras = false;    // extra fields in the local headers and an archive comment, as another archiver writes
};
// The core's state as the core writes it (Core.bin's or CoreText.txt's
// content, before zstd).
Bytes makeBizHawkCoreState(const ConsoleMemory& memory, BizHawkCore core);
// The whole .State around a core state (of form.core's kind).
Bytes makeBizHawkStateAround(const Bytes& coreState, const BizHawkForm& form);
Bytes makeBizHawkState(const ConsoleMemory& memory, const BizHawkForm& form);

// Lemuroid: a core's state as one gzip member (Android's header, level 6);
// makeLemuroidState holds the FCEUmm core's, its default.
Bytes gzipAroundState(const Bytes& state);
Bytes makeLemuroidState(const ConsoleMemory& memory);

#endif
