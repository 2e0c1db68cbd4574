// Lemuroid's states: the FCEUmm core's state (or any other core's) as one
// gzip member, with the header Android's GZIPOutputStream writes (no flags,
// mtime 0, no extra flags at its default level, system 0) and the default
// level, 6.
//
// The deflate data comes from zlib, as the front end's library makes it;
// while an EditorStreams lives, from the editor's own compression at the
// same level, so that a test can build byte for byte the file a save gives.
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <cstring>

Bytes gzipAroundState(const Bytes& state)
{
    const std::uint8_t header[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0};
    Bytes member;
    if (fixtureUsesEditorStreams)
        deflateGzip(spanOf(state), 6, header, member);
    else {
        member = gzipMember(state, 6);
        std::memcpy(member.data(), header, sizeof header);
    }
    return member;
}

Bytes makeLemuroidState(const ConsoleMemory& memory)
{
    return gzipAroundState(makeFceummState(memory));
}
