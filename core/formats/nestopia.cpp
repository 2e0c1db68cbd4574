// Nestopia UE states: the NST chunk tree
#include "format.h"

namespace {

FormatError readStub(ByteSpan, ConsoleMemory&, Bytes*) { return FormatError::NotSupported; }
FormatError writeStub(ByteSpan, const ConsoleMemory&, Bytes&) { return FormatError::NotSupported; }

}  // namespace

const FormatUnit kNestopiaUnit = {StateFormat::Nestopia, readStub, writeStub};
