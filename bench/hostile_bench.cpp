// The cost of the files built to hurt (hostile_files) and of the largest
// honest state of each family of today's formats, each opened and saved as
// the program does it, one file to a process so that each has its own peak
// memory:
//   hostile_bench write FOLDER   writes every file into FOLDER, one name a line
//   hostile_bench open FILE      loadNewerState, and saveNewerState when it opened;
//                                one line: <result> <reason> <cpu ms> <peak KiB>
// The peak is the process's own (getrusage), with what the program itself
// holds before it reads the file (about 4 MiB).
#include "hostile_files.h"
#include "newer_state_io.h"
#include "result_names.h"
#include "sample_files.h"
#include "state_fixture.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int writeAll(const std::string& folder)
{
    for (const auto* list : {&hostileFiles(), &mislabelledFiles()})
        for (const HostileFile& file : *list) {
            const std::string path = folder + "/" + file.file;
            if (!writeFile(path, file.build()))
                return 1;
            std::printf("%s %s\n", file.name, path.c_str());
        }
    // The largest honest state of each wrapper family is its sample.
    for (const SampleFile& sample : sampleFiles()) {
        const std::string name = sample.name;
        if (name != "retroarch.state" && name != "mednafen.mc0" && name != "lemuroid.slot1" &&
            name.rfind("bizhawk.", 0) != 0)
            continue;
        const std::string path = folder + "/" + name;
        if (!writeFile(path, sample.make()))
            return 1;
        std::printf("sample:%s %s\n", sample.name, path.c_str());
    }
    return 0;
}

int openAndSave(const char* path)
{
    FileSnapshot opened;
    NewerResult result = loadNewerState(path, &opened);
    std::string outcome = "refused";
    if (result.step == NewerStep::Ok) {
        result = saveNewerState(path, &opened);
        outcome = result.step == NewerStep::Ok ? "opened+saved" : "save:" + stepName(result.step);
    }
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%s %s %.0f %ld\n", outcome.c_str(),
                result.reason == FormatError::None ? "-" : formatErrorName(result.reason).c_str(), cpuMs,
                usage.ru_maxrss);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "write") == 0)
        return writeAll(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "open") == 0)
        return openAndSave(argv[2]);
    std::fprintf(stderr, "usage: hostile_bench write FOLDER | open FILE\n");
    return 2;
}
