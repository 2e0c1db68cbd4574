// libFuzzer target: every newer format's unit over files of any content,
// reached through detectStateFormat and unitFor (see format_fuzz_case.h),
// with a mutator that reaches through the files' compressed layers (see
// layer_mutator.h).
//
//   format_fuzz --write-seeds DIR   writes the seed inputs into DIR and ends.
//   format_fuzz --max-len           prints the longest input to give it.
//
// QUILLFEN_FUZZ_INNER_MAX in the environment bounds what a layer may hold
// once unpacked, in bytes (1 MiB unless given): larger lets the mutator
// make files that inflate to far more than they hold.
#include "format_fuzz_case.h"
#include "layer_mutator.h"
#include "seed_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

LayerMutation layerMutation;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc == 2 && std::strcmp((*argv)[1], "--max-len") == 0) {
        std::printf("%zu\n", kFormatFuzzMaxLen);
        std::exit(0);
    }
    for (int i = 1; i + 1 < *argc; ++i)
        if (std::strcmp((*argv)[i], "--write-seeds") == 0)
            std::exit(writeSeedFiles((*argv)[i + 1], formatSeedInputs()));
    layerMutation.mutate = LLVMFuzzerMutate;
    if (const char* innerMax = std::getenv("QUILLFEN_FUZZ_INNER_MAX"))
        layerMutation.innerMax = std::strtoull(innerMax, nullptr, 10);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string fault = checkFormatInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "format_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}

// Byte 0 (the edits' seed) and the file's own bytes now and then as they
// stand; otherwise the file through its layers.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    if (size < 2 || maxSize < 2 || seed % 8 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<std::uint8_t> file(data + 1, data + size);
    mutateThroughLayers(file, maxSize - 1, seed / 8, layerMutation);
    std::memcpy(data + 1, file.data(), file.size());
    return file.size() + 1;
}
