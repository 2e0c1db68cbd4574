// libFuzzer target: every newer format's unit over files of any content,
// reached through detectStateFormat and unitFor (see format_fuzz_case.h).
//
//   format_fuzz --write-seeds DIR   writes the seed inputs into DIR and ends.
//   format_fuzz --max-len           prints the longest input to give it.
#include "format_fuzz_case.h"
#include "seed_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc == 2 && std::strcmp((*argv)[1], "--max-len") == 0) {
        std::printf("%zu\n", kFormatFuzzMaxLen);
        std::exit(0);
    }
    for (int i = 1; i + 1 < *argc; ++i)
        if (std::strcmp((*argv)[i], "--write-seeds") == 0)
            std::exit(writeSeedFiles((*argv)[i + 1], formatSeedInputs()));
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
