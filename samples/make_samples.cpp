// Writes the sample save states (sample_files.h) into a folder, so that the
// editor has something to open before a real state is at hand.
#include "sample_files.h"
#include "state_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    for (const SampleFile& file : sampleFiles()) {
        std::string path = folder + file.name;
        // OpenEmu's state is a file in a folder of its own.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        if (!writeFile(path, file.make())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\t%s\n", file.emulator, path.c_str());
    }
    return 0;
}
