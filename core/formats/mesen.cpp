// Mesen 2 and MesenCE states (.mss)
#include "format.h"

namespace {

FormatError readStub(ByteSpan, ConsoleMemory&, Bytes*) { return FormatError::NotSupported; }
FormatError writeStub(ByteSpan, const ConsoleMemory&, Bytes&) { return FormatError::NotSupported; }

}  // namespace

const FormatUnit kMesen2Unit = {StateFormat::Mesen2, readStub, writeStub};
