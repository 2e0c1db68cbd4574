// FCEUX and FCEUmm states
#include "format.h"

namespace {

FormatError readStub(ByteSpan, ConsoleMemory&, Bytes*) { return FormatError::NotSupported; }
FormatError writeStub(ByteSpan, const ConsoleMemory&, Bytes&) { return FormatError::NotSupported; }

}  // namespace

const FormatUnit kFceuxUnit = {StateFormat::FCEUX, readStub, writeStub};
const FormatUnit kFceummUnit = {StateFormat::FCEUmm, readStub, writeStub};
