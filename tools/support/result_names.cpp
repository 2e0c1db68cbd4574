/*
 * Each of the four enums has one function that turns a value into text by a switch: a listed value
 * gives its bare enumerator name, and a value outside the list falls through to a shared helper
 * that builds the type name and the integer. The PrintTo overloads only forward to these
 * functions, so a test's message and a direct call show the same text. Nothing is kept between
 * calls, so they can be called in any order.
 */
#include "result_names.h"

#include <ostream>

namespace {

// Fallback text for a value that matched no case: numbered("StateResult", 100) gives
// "StateResult(100)", so an unexpected value can still be told by its number.
std::string numbered(const char* type, int value)
{
    // The first operand is made a std::string because two plain character pointers cannot be
    // joined with +.
    return std::string(type) + "(" + std::to_string(value) + ")";
}

}  // namespace

std::string resultName(StateResult result)
{
    // There is no default, so a compiler that checks enum switches can warn when an enumerator has
    // no case here.
    switch (result) {
    case StateResult::Ok: return "Ok";
    case StateResult::CannotOpen: return "CannotOpen";
    case StateResult::TooShort: return "TooShort";
    case StateResult::ReadFailed: return "ReadFailed";
    case StateResult::WriteFailed: return "WriteFailed";
    case StateResult::PartlyWritten: return "PartlyWritten";
    case StateResult::ChangedSinceOpen: return "ChangedSinceOpen";
    case StateResult::ReadOnly: return "ReadOnly";
    case StateResult::TooLarge: return "TooLarge";
    }
    // Reached only by a value outside the cases above, such as an integer cast to the enum;
    // without this return the function would end with no result.
    return numbered("StateResult", static_cast<int>(result));
}

// Some texts match resultName's: "Ok", "ChangedSinceOpen" and "ReadOnly" come from both enums, so
// the text alone does not tell the type.
std::string stepName(NewerStep step)
{
    switch (step) {
    case NewerStep::Ok: return "Ok";
    case NewerStep::CannotRead: return "CannotRead";
    case NewerStep::ChangedSinceOpen: return "ChangedSinceOpen";
    case NewerStep::ReadOnly: return "ReadOnly";
    case NewerStep::Refused: return "Refused";
    case NewerStep::BuildFailed: return "BuildFailed";
    case NewerStep::CheckFailed: return "CheckFailed";
    case NewerStep::CreateTemp: return "CreateTemp";
    case NewerStep::WriteTemp: return "WriteTemp";
    case NewerStep::Replace: return "Replace";
    case NewerStep::OtherEmulator: return "OtherEmulator";
    }
    return numbered("NewerStep", static_cast<int>(step));
}

// None of these texts is "Ok", so a comparison with it can succeed for resultName and stepName but
// not here.
std::string formatErrorName(FormatError error)
{
    switch (error) {
    case FormatError::None: return "None";
    case FormatError::NotRecognised: return "NotRecognised";
    case FormatError::NotSupported: return "NotSupported";
    case FormatError::FixedLayout: return "FixedLayout";
    case FormatError::Truncated: return "Truncated";
    case FormatError::BadHeader: return "BadHeader";
    case FormatError::LengthPastParent: return "LengthPastParent";
    case FormatError::MissingRam: return "MissingRam";
    case FormatError::MissingWram: return "MissingWram";
    case FormatError::WrongRamSize: return "WrongRamSize";
    case FormatError::WrongWramSize: return "WrongWramSize";
    case FormatError::InflateFailed: return "InflateFailed";
    case FormatError::DeflateFailed: return "DeflateFailed";
    case FormatError::BadChunkFlag: return "BadChunkFlag";
    case FormatError::BadKey: return "BadKey";
    case FormatError::ChunkTooLarge: return "ChunkTooLarge";
    case FormatError::MissingCoreState: return "MissingCoreState";
    case FormatError::UnknownCoreState: return "UnknownCoreState";
    case FormatError::TooLarge: return "TooLarge";
    case FormatError::UnknownVersion: return "UnknownVersion";
    case FormatError::UnknownBoard: return "UnknownBoard";
    case FormatError::Empty: return "Empty";
    case FormatError::ShorterThanLayout: return "ShorterThanLayout";
    case FormatError::OtherKindOfFile: return "OtherKindOfFile";
    case FormatError::MissingMark: return "MissingMark";
    case FormatError::BadArchive: return "BadArchive";
    case FormatError::UnreadableArchive: return "UnreadableArchive";
    case FormatError::BadChecksum: return "BadChecksum";
    case FormatError::RepeatedName: return "RepeatedName";
    case FormatError::NestedWrapper: return "NestedWrapper";
    case FormatError::TooManyEntries: return "TooManyEntries";
    case FormatError::DamagedCoreState: return "DamagedCoreState";
    }
    return numbered("FormatError", static_cast<int>(error));
}

// Unknown has a case of its own and gives "Unknown"; the numbered form is left for values outside
// the list.
std::string formatName(StateFormat format)
{
    switch (format) {
    case StateFormat::Unknown: return "Unknown";
    case StateFormat::FCEUX: return "FCEUX";
    case StateFormat::FCEUmm: return "FCEUmm";
    case StateFormat::FCEUltra: return "FCEUltra";
    case StateFormat::Nestopia: return "Nestopia";
    case StateFormat::Mesen2: return "Mesen2";
    case StateFormat::Mesen09: return "Mesen09";
    case StateFormat::RetroArchRzip: return "RetroArchRzip";
    case StateFormat::RetroArch: return "RetroArch";
    case StateFormat::SNSS: return "SNSS";
    case StateFormat::QuickNES: return "QuickNES";
    case StateFormat::Mednafen: return "Mednafen";
    case StateFormat::MednafenGzip: return "MednafenGzip";
    case StateFormat::Ares: return "Ares";
    case StateFormat::PuNES: return "PuNES";
    case StateFormat::Gzip: return "Gzip";
    case StateFormat::BizHawk: return "BizHawk";
    case StateFormat::Zip: return "Zip";
    case StateFormat::GzipState: return "GzipState";
    }
    return numbered("StateFormat", static_cast<int>(format));
}

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads stand outside the
// anonymous namespace.
void PrintTo(StateResult result, std::ostream* os)
{
    *os << resultName(result);
}

void PrintTo(NewerStep step, std::ostream* os)
{
    *os << stepName(step);
}

void PrintTo(FormatError error, std::ostream* os)
{
    *os << formatErrorName(error);
}

void PrintTo(StateFormat format, std::ostream* os)
{
    *os << formatName(format);
}
