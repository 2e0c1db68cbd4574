// Test-side handling of the containers around real core states, written from
// the emulators' own sources: the Nestopia tree's data chunks (raw or zlib),
// RetroArch's "RASTATE" blocks and its rzip chunks. Independent of the
// editor's units, so that they check them.
#ifndef QUILLFEN_STATE_WRAPPING_H
#define QUILLFEN_STATE_WRAPPING_H

#include "console_memory.h"
#include "formats/format.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- Nestopia tree ---------------------------------------------------------

// The path of a data chunk in the tree, e.g. {"NST\x1A", "CPU", "RAM"}.
using ChunkPath = std::vector<std::string>;
extern const ChunkPath kNstRam;  // NST/CPU/RAM
extern const ChunkPath kNstWram; // NST/IMG/MPR/WRM

// Where a chunk's data lies; false when the path is not in the tree or a
// length runs past its parent.
bool findChunk(const Bytes& state, const ChunkPath& path, std::size_t& dataAt, std::size_t& length);

// The chunk at `path` with `data` in place of its data, and the length of it
// and of every chunk around it rewritten.
Bytes replaceChunk(const Bytes& state, const ChunkPath& path, const Bytes& data);

// The data chunk's bytes, whatever its flag (0: raw, 1: zlib); empty and a
// test failure when it cannot be read.
Bytes chunkContent(const Bytes& state, const ChunkPath& path, int* flag = nullptr);

// The chunk stored with flag 1 (one zlib stream at `level`) or flag 0 (raw).
Bytes storeChunk(const Bytes& state, const ChunkPath& path, bool zlib, int level = -1);

// ---- RetroArch -------------------------------------------------------------

struct RastateBlock {
    std::string id;  // four characters, e.g. "MEM "
    Bytes data;
};

// "RASTATE" 0x01, then each block [id][u32 size][data] padded with zeros to a
// multiple of 8; the list must end with "END ".
Bytes wrapRastateBlocks(const std::vector<RastateBlock>& blocks);
// The blocks of a RASTATE file; false (and a test failure) when it is not
// well formed: wrong header, a block past the end, padding not zero, no END.
bool unwrapRastateBlocks(const Bytes& file, std::vector<RastateBlock>& blocks);

// Wrapping in rzip is the fixtures' wrapRzip (format_fixtures.h).
// The content of an rzip file, its chunk size and the inflated size of each
// chunk; false (and a test failure) when it is not well formed.
bool unwrapRzipChunks(const Bytes& file, Bytes& content, std::uint32_t& chunkSize,
                      std::vector<std::size_t>& chunkLengths);


// ---- Nestopia trees and console memories -----------------------------------

// The tree with RAM and WRM stored raw (flag 0) holding `memory`.
Bytes withRawMemories(const Bytes& state, const ConsoleMemory& memory);

#endif
