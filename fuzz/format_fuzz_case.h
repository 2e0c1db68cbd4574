// One round of every newer format's unit over arbitrary bytes, with the
// checks that any unit must pass. The fuzz target and the regression test
// share it.
//
// Input: byte 0 seeds the edits of the memories; the rest is the file. The
// file's first bytes pick the unit (detectStateFormat, unitFor), so every
// unit there is, is reached the same way. A unit must never crash or read
// outside the file, and must find the same twice in a row; a file it
// locates must be rebuilt, with the memories unchanged and with them
// edited, into a file of the same format that locates to exactly those
// memories and the same rest.
#ifndef QUILLFEN_FORMAT_FUZZ_CASE_H
#define QUILLFEN_FORMAT_FUZZ_CASE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The longest input the fuzz target is given: every seed whole (the
// largest, a puNES slot file, is some 151 KiB; a raw FCEUX state some
// 100 KiB), with room for mutations that lengthen one.
constexpr std::size_t kFormatFuzzMaxLen = 192 * 1024;

// Returns "" when everything held, else what went wrong.
std::string checkFormatInput(const std::uint8_t* data, std::size_t size);

// Files of every form the fixture builders make, whole and cut short.
std::vector<std::vector<std::uint8_t>> formatSeedInputs();

#endif
