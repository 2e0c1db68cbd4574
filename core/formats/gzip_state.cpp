// A state of another format kept as one gzip member, as Lemuroid keeps the
// FCEUmm core's states (states/fceumm/<rom>.slot1 ... .slot4, <rom>.state).
// The member inflates to a state that one of the other units reads (not a
// Mednafen state, whose own unit reads its gzip, and not another member);
// that unit finds the memories in it, and a write builds its state anew and
// makes one gzip member of it again with the file's own header, at the
// level the header names.
#include "format.h"

#include "rest_digest.h"
#include "zlib_stream.h"

#include <cstring>

namespace {

// A state of the console is a few hundred KiB at most.
constexpr std::size_t kMaxStateBytes = 16u * 1024 * 1024;

// The header's flag byte and its "extra flags", which zlib sets from the
// level it compressed at (2: the slowest, 4: the fastest; Java's writer,
// which Lemuroid's is, leaves 0 at its default level).
constexpr std::size_t kGzipFlagsAt = 3;
constexpr std::size_t kGzipExtraFlagsAt = 8;
constexpr std::size_t kGzipHeaderBytes = 10;

int levelFor(const std::uint8_t* header)
{
    switch (header[kGzipExtraFlagsAt]) {
    case 2: return 9;
    case 4: return 1;
    default: return 6;
    }
}

// The unit of the state inside, which is no gzip member itself.
const FormatUnit* unitInsideGzip(ByteSpan content, StateFormat& format)
{
    format = gzipInnerFormat(content);
    return format == StateFormat::Unknown ? nullptr : unitFor(format);
}

// What locate notes (see Located): `payload` holds the inflated state,
// `param` the level to compress it again at, `inner` what the state's own
// unit found in it.
FormatError locateGzipState(ByteSpan file, Located& found)
{
    clearLocated(found);
    if (file.size < kGzipHeaderBytes)
        return FormatError::Truncated;
    // Only a plain header (no name, comment or extra field) is written back
    // as it was.
    if (file.data[kGzipFlagsAt] != 0)
        return FormatError::NotSupported;
    Bytes content;
    FormatError result = inflateGzip(file, kMaxStateBytes, content);
    if (result != FormatError::None)
        return result;
    StateFormat innerFormat = StateFormat::Unknown;
    const FormatUnit* unit = unitInsideGzip(spanOf(content), innerFormat);
    if (!unit)
        return FormatError::UnknownCoreState;
    found.inner.reset(new Located);
    result = unit->locate(spanOf(content), *found.inner);
    if (result != FormatError::None) {
        clearLocated(found);
        return result;
    }
    found.format = StateFormat::GzipState;
    found.memory = found.inner->memory;
    RestDigest rest;
    rest.addByte(static_cast<std::uint8_t>(innerFormat));
    rest.add(spanOf(found.inner->rest));
    rest.finish(found.rest);
    Bytes().swap(found.inner->rest);
    found.param = static_cast<std::uint32_t>(levelFor(file.data));
    found.payload = std::move(content);
    return FormatError::None;
}

FormatError rebuildGzipState(ByteSpan file, const Located& found, const ConsoleMemory& memory, Bytes& out)
{
    StateFormat innerFormat = StateFormat::Unknown;
    const FormatUnit* unit = unitInsideGzip(spanOf(found.payload), innerFormat);
    if (!unit)
        return FormatError::UnknownCoreState;
    Bytes state;
    FormatError result = unit->rebuild(spanOf(found.payload), *found.inner, memory, state);
    if (result != FormatError::None)
        return result;
    return deflateGzip(spanOf(state), static_cast<int>(found.param), file.data, out);
}

}  // namespace

const FormatUnit kGzipStateUnit = {StateFormat::GzipState, locateGzipState, rebuildGzipState};
