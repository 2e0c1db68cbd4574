// A mutation that reaches through the compressed layers of a state file,
// for format_fuzz's custom mutator: it opens the layer it knows at the
// file's start or inside it (a gzip member, rzip's chunks, a RASTATE block,
// a zip entry with its CRC, a zstd frame, a zlib stream behind its size
// fields), mutates what is inside (or opens a layer in there in turn), and
// packs it again with its sizes and CRCs made anew, so that the mutation
// lands in what a reader sees once it has inflated the file. Now and then
// the bytes of a layer themselves are mutated, so that its structure is
// fuzzed too.
#ifndef QUILLFEN_LAYER_MUTATOR_H
#define QUILLFEN_LAYER_MUTATOR_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Mutates `size` bytes at `data` in place into at most `maxSize` bytes (the
// buffer holds that many) and returns the new size: libFuzzer's
// LLVMFuzzerMutate, or a stand-in.
using ByteMutator = std::size_t (*)(std::uint8_t* data, std::size_t size, std::size_t maxSize);

struct LayerMutation {
    ByteMutator mutate = nullptr;
    // The most a layer's content may hold once unpacked: a layer that
    // unpacks to more is not opened, and no mutation grows one past it.
    std::size_t innerMax = 1u << 20;
    // Mutations of the mutator's own besides `mutate`'s: a part of a
    // layer repeated many times (a layer that inflates to far more than
    // its file), and a layer wrapped in another (gzip, RASTATE, rzip).
    bool ownMutations = true;
};

// Mutates `file` as above, with choices drawn from `seed`; the result is at
// most `maxSize` bytes (else `mutate` on the file's own bytes decides it).
void mutateThroughLayers(std::vector<std::uint8_t>& file, std::size_t maxSize, unsigned seed,
                         const LayerMutation& how);

#endif
