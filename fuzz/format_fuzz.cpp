// libFuzzer target: every newer format's unit over files of any content,
// reached through detectStateFormat and unitFor (see format_fuzz_case.h).
//
//   format_fuzz --write-seeds DIR   writes the seed inputs into DIR and ends.
#include "format_fuzz_case.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int writeSeeds(const char* dir)
{
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const auto& seed : formatSeedInputs()) {
        std::string path = std::string(dir) + "/seed-" + std::to_string(n++);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%d seed inputs in %s\n", n, dir);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i + 1 < *argc; ++i)
        if (std::strcmp((*argv)[i], "--write-seeds") == 0)
            std::exit(writeSeeds((*argv)[i + 1]));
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
