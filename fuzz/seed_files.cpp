/*
 * Puts each seed input into a file of its own, numbered in list order, and stops at the first
 * failed write, leaving the files already written in place.
 */
#include "seed_files.h"

#include "state_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>

int writeSeedFiles(const char* dir, const std::vector<std::vector<std::uint8_t>>& seeds)
{
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const auto& seed : seeds) {
        std::string path = std::string(dir) + "/seed-" + std::to_string(n++);
        if (!writeFile(path, seed)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%d seed inputs in %s\n", n, dir);
    return 0;
}
