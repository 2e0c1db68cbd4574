// Names of the core's result and format enums, for failure messages; the
// PrintTo overloads let a failing test name the value instead of its bytes.
#ifndef QUILLFEN_RESULT_NAMES_H
#define QUILLFEN_RESULT_NAMES_H

#include "formats/format.h"
#include "game_state.h"
#include "newer_state_io.h"

#include <iosfwd>
#include <string>

// "Ok", "CannotOpen", ...; a value without a name gives its number.
std::string resultName(StateResult result);
std::string stepName(NewerStep step);
std::string formatErrorName(FormatError error);
std::string formatName(StateFormat format);

void PrintTo(StateResult result, std::ostream* os);
void PrintTo(NewerStep step, std::ostream* os);
void PrintTo(FormatError error, std::ostream* os);
void PrintTo(StateFormat format, std::ostream* os);

#endif
