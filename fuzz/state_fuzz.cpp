// libFuzzer target: loadState and saveState of every kind over files of any
// length and content (see state_fuzz_case.h for the input's form).
//
//   state_fuzz --write-seeds DIR   writes the seed inputs into DIR and ends.
//   state_fuzz --max-len           prints the longest input to give it.
#include "seed_files.h"
#include "state_fuzz_case.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc == 2 && std::strcmp((*argv)[1], "--max-len") == 0) {
        std::printf("%zu\n", kStateFuzzMaxLen);
        std::exit(0);
    }
    for (int i = 1; i + 1 < *argc; ++i)
        if (std::strcmp((*argv)[i], "--write-seeds") == 0)
            std::exit(writeSeedFiles((*argv)[i + 1], stateSeedInputs()));
    scratchPath = (std::filesystem::temp_directory_path() /
                   ("quillfen-fuzz-" + std::to_string(getpid()) + ".state")).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string fault = checkStateInput(data, size, scratchPath);
    if (!fault.empty()) {
        std::fprintf(stderr, "state_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
