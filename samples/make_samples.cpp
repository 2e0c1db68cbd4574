// Writes one sample save state for each emulator kind into a folder, named
// with the file extension that emulator gives its states. The states hold
// the emulator's file shape and a plausible party, so the editor has
// something to open before a real state is at hand.
#include "game_state.h"
#include "state_fixture.h"

#include <cstdio>
#include <string>

namespace {

struct SampleFile {
    int kind;
    const char* name;
};

// Nesticle: .sta (slot 0); NNNesterJ writes standard SNSS states, .ss0 to
// .ss9; FCEUltra: .fc0 to .fc9; Nestopia: .ns1 to .ns9.
const SampleFile kSampleFiles[] = {
    {kKindNesticle, "nesticle.sta"},
    {kKindNNNesterJ, "nnnesterj.ss0"},
    {kKindFCEUltra, "fceultra.fc0"},
    {kKindNestopia, "nestopia.ns1"},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    for (const SampleFile& file : kSampleFiles) {
        std::string path = folder + file.name;
        if (!writeFile(path, makeSampleStateBytes(file.kind))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\t%s\n", kindName(file.kind), path.c_str());
    }
    return 0;
}
