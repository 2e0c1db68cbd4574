// RetroArch states: rzip and RASTATE around a core's own state
#include "format.h"

namespace {

FormatError readStub(ByteSpan, ConsoleMemory&, Bytes*) { return FormatError::NotSupported; }
FormatError writeStub(ByteSpan, const ConsoleMemory&, Bytes&) { return FormatError::NotSupported; }

}  // namespace

const FormatUnit kRetroArchUnit = {StateFormat::RetroArchRzip, readStub, writeStub};
