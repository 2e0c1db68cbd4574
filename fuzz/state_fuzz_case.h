// One round of load, edit and save driven by arbitrary bytes, with every
// check on the outcome. The fuzz target and the regression test share it.
//
// Input: byte 0 picks the kind (0-4, or one without a layout), byte 1 the
// file's shape, bytes 2-3 seed the edits and the filler bytes. Byte 1 with
// bit 0 clear: the file is the rest of the input as it is. With bit 0 set:
// the file is (byte 1 >> 1) - 64 bytes longer than the layout, filler
// bytes, and the rest of the input is laid into the layout's blocks one
// after another in reading order (party first), as far as it goes.
#ifndef QUILLFEN_STATE_FUZZ_CASE_H
#define QUILLFEN_STATE_FUZZ_CASE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The longest input the fuzz target is given: every seed whole (the
// largest layout ends at 22,992 bytes), with room to lengthen one.
constexpr std::size_t kStateFuzzMaxLen = 24 * 1024;

// Runs the input through loadState and saveState on a file at
// `scratchPath` (created and removed here). Returns "" when everything held,
// else what went wrong.
std::string checkStateInput(const std::uint8_t* data, std::size_t size, const std::string& scratchPath);

// A few inputs for every kind: exact, short and long files, generated states.
std::vector<std::vector<std::uint8_t>> stateSeedInputs();

#endif
