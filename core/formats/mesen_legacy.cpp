// Mesen 0.9 states (.mst)
#include "format.h"

namespace {

FormatError readStub(ByteSpan, ConsoleMemory&, Bytes*) { return FormatError::NotSupported; }
FormatError writeStub(ByteSpan, const ConsoleMemory&, Bytes&) { return FormatError::NotSupported; }

}  // namespace

const FormatUnit kMesen09Unit = {StateFormat::Mesen09, readStub, writeStub};
