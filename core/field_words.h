// The rule for every number the player edits, and the words both front ends
// show for what is typed: each field's name as the player reads it, its
// stored width and so its range, one reading of typed text, and why a text
// is refused. Also the question asked before leaving with unsaved edits and
// what is said of letters the hero's name cannot hold. One row of a table
// each; the Windows program and the page take them from here.
#ifndef QUILLFEN_FIELD_WORDS_H
#define QUILLFEN_FIELD_WORDS_H

#include "game_state.h"

#include <cstddef>
#include <cstdint>

// Every editable number, in the order of the page's boxes; the thirteen
// casino statistics follow one another from Casino0 in casino order.
enum class NumberField : std::uint8_t {
    Level, Strength, Agility, Vitality, Intelligence, Luck,
    Hp1, Hp2, Mp1, Mp2, Experience,
    Gold, Coins,
    Wages, Profits,
    Casino0,
};

constexpr int kNumberFieldCount = static_cast<int>(NumberField::Casino0) + kCasinoValues;

// The casino statistic `index` (0-12).
constexpr NumberField casinoField(int index)
{
    return static_cast<NumberField>(static_cast<int>(NumberField::Casino0) + index);
}

// The field's name as the player reads it ("Level", "Current HP", "Royal
// Flush"), and its width in the file, in bytes.
const char* numberName(NumberField field);
int numberWidth(NumberField field);
// The largest value the field takes: 255, 65535 or 16777215.
std::uint32_t mostOf(NumberField field);

enum class TypedNumber : std::uint8_t {
    Ok,
    Empty,       // nothing but blanks
    NotANumber,  // anything but decimal digits: letters, a plus sign, a point, an exponent, ...
    Negative,    // a minus sign before digits that are not all 0
    TooLarge,    // beyond mostOf(field)
};

// Reads typed text (UTF-8) for `field`: decimal digits, ASCII or full-width
// (U+FF10 to U+FF19, as a Japanese keyboard types them), with blanks (space,
// tab, the ideographic space U+3000) before and after them. `value` is set
// only for Ok.
TypedNumber readTypedNumber(const char* text, NumberField field, std::uint32_t& value);

// Why a text was refused, naming the field and its range, and the value it
// still holds: "Too large: Level takes 0 to 255 and still holds 12." In
// `out`, always ended by a zero.
void describeTypedNumber(NumberField field, TypedNumber why, std::uint32_t held, char* out, std::size_t room);

// Asked before leaving with edits not yet saved into `fileName` (the
// file's own name, without its folder): "Save the changes to game.fc0?"
void describeLeaveQuestion(const char* fileName, char* out, std::size_t room);

// What is said of letters the name cannot hold: at the Windows program's
// OK, a question whether to go back to the name; on the page, where each
// letter is stored as it is typed, that they are kept as blanks.
enum class MisfitsEnd : std::uint8_t { AskToGoBack, KeptAsBlanks };

// Names each letter of `typed` (UTF-8) that the hero's name cannot hold
// (anything but 0-9, A-Z, a-z, and the blank itself), once each, with the
// letters the game has, and ends as `end` says. The number of such letters
// (0: nothing is written to `out`).
int describeHeroMisfits(const char* typed, MisfitsEnd end, char* out, std::size_t room);

#endif
