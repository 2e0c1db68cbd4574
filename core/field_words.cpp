/*
 * Reads typed UTF-8 text as a number within its field's range, and builds the sentences that
 * refuse a text, ask about unsaved changes or list letters a hero's name cannot hold. The reading
 * goes byte by byte through small helpers that return the length of what they recognise, 0 for
 * nothing, so the caller steps on by that length. The range comes from the field's stored width
 * through mostOf, for the check and for the refusal's words alike, so the two agree. The tables
 * are constant and nothing is kept between calls: each sentence goes into the caller's buffer
 * through a WordText.
 */
#include "field_words.h"
#include "word_text.h"

#include <cstring>

namespace {

// ---- the table ---------------------------------------------------------------

struct NumberRow {
    const char* name;
    // The casino rows leave this at 0, since numberWidth answers for them from kCasinoWidths
    // before it looks here.
    int width;  // bytes in the file
};

// Indexed by the value of NumberField, so the rows must keep the enum's order: Level is 0, Gold
// 11, Casino0 15. The array's size is fixed, so a forgotten row would still compile and leave a
// null name at the end.
const NumberRow kNumberRows[kNumberFieldCount] = {
    {"Level", 1}, {"Strength", 1}, {"Agility", 1}, {"Vitality", 1}, {"Intelligence", 1}, {"Luck", 1},
    {"Current HP", 2}, {"Maximum HP", 2}, {"Current MP", 2}, {"Maximum MP", 2}, {"Experience", 3},
    {"Gold", 3}, {"Coins", 3},
    {"Wages", 2}, {"Profits", 3},
    // The casino statistics, in casino order; their widths are the layout's.
    {"Royal Flush", 0}, {"5 of a Kind", 0}, {"Straight Flush", 0}, {"4 of a Kind", 0}, {"Full House", 0},
    {"Flush", 0}, {"Straight", 0}, {"3 of a kind", 0}, {"2 Pairs", 0}, {"Top Score of Double Up", 0},
    {"Top Takes of Double Up", 0}, {"Total Bets", 0}, {"Total Takes", 0},
};

struct RefusalRow {
    TypedNumber why;
    const char* before;  // then the field's name and range
    const char* after;   // then the value it holds
};

// Ok has no row, so describeTypedNumber adds no words for it.
const RefusalRow kRefusalRows[] = {
    {TypedNumber::Empty, "Enter a number: ", " and still holds "},
    {TypedNumber::NotANumber, "Not a number: ", ", in digits only, and still holds "},
    {TypedNumber::Negative, "Below 0: ", " and still holds "},
    {TypedNumber::TooLarge, "Too large: ", " and still holds "},
};

const char kLetterRange[] = "the game's names have only the letters A to Z and a to z and the digits 0 to 9.";

// ---- typed text -----------------------------------------------------------------

const unsigned char kIdeographicSpace[] = {0xE3, 0x80, 0x80};  // U+3000
const unsigned char kMinusSign[] = {0xE2, 0x88, 0x92};         // U+2212
const unsigned char kFullWidthMinus[] = {0xEF, 0xBC, 0x8D};    // U+FF0D

// None of the patterns holds a zero byte, and the comparison stops at the first byte that differs,
// so text that ends early is never read beyond its terminator.
bool startsWith(const unsigned char* at, const unsigned char (&bytes)[3])
{
    return at[0] == bytes[0] && at[0] != 0 && at[1] == bytes[1] && at[1] != 0 && at[2] == bytes[2];
}

// The length of a blank at `at`, 0 for none.
int blankAt(const unsigned char* at)
{
    if (*at == ' ' || *at == '\t')
        return 1;
    return startsWith(at, kIdeographicSpace) ? 3 : 0;
}

// The length of a digit at `at`, 0 for none; its value in `digit`.
int digitAt(const unsigned char* at, int& digit)
{
    if (*at >= '0' && *at <= '9') {
        digit = *at - '0';
        return 1;
    }
    // U+FF10 to U+FF19: EF BC 90 to EF BC 99.
    if (at[0] == 0xEF && at[1] == 0xBC && at[2] >= 0x90 && at[2] <= 0x99) {
        // The last byte alone carries the value: a full-width 5 is EF BC 95, and 0x95 - 0x90 is 5.
        digit = at[2] - 0x90;
        return 3;
    }
    return 0;
}

// The length of a minus sign at `at`: 1 for the ASCII hyphen, 3 for U+2212 or U+FF0D, 0 for none.
int minusAt(const unsigned char* at)
{
    if (*at == '-')
        return 1;
    return startsWith(at, kMinusSign) || startsWith(at, kFullWidthMinus) ? 3 : 0;
}

// The length in bytes of the UTF-8 letter at `at` (1 for a byte that begins
// none).
int letterLength(const unsigned char* at)
{
    int length = *at >= 0xF0 && *at < 0xF8 ? 4 : *at >= 0xE0 ? 3 : *at >= 0xC0 ? 2 : 1;
    // Bytes from F8 up begin no UTF-8 letter, but the chain above gives them 3, so they are set
    // back to 1.
    if (*at >= 0xF8)
        length = 1;
    // The terminating zero is no continuation byte either, so a letter cut off by the end of the
    // text counts as 1 and the caller cannot step over the end.
    for (int i = 1; i < length; ++i)
        if ((at[i] & 0xC0) != 0x80)
            return 1;
    return length;
}

// Whether the name can hold this letter. A malformed byte also arrives with length 1, but it is
// 0x80 or more and so falls outside each range.
bool nameHolds(const unsigned char* at, int length)
{
    if (length != 1)
        return false;
    const unsigned char c = *at;
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

const char* numberName(NumberField field)
{
    const int at = static_cast<int>(field);
    return at >= 0 && at < kNumberFieldCount ? kNumberRows[at].name : "";
}

int numberWidth(NumberField field)
{
    const int at = static_cast<int>(field);
    const int casino = at - static_cast<int>(NumberField::Casino0);
    if (casino >= 0 && casino < kCasinoValues)
        return kCasinoWidths[casino];
    return at >= 0 && at < kNumberFieldCount ? kNumberRows[at].width : 1;
}

std::uint32_t mostOf(NumberField field)
{
    const int width = numberWidth(field);
    // Three bytes give (1 << 24) - 1 = 16777215. Four are answered apart, because shifting a
    // 32-bit value by 32 is undefined.
    return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
}

TypedNumber readTypedNumber(const char* text, NumberField field, std::uint32_t& value)
{
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    while (int length = blankAt(at))
        at += length;
    if (*at == '\0')
        return TypedNumber::Empty;
    const int minus = minusAt(at);
    at += minus;
    const std::uint32_t most = mostOf(field);
    std::uint32_t number = 0;
    bool beyond = false;
    bool nonZero = false;
    int digits = 0;
    int digit = 0;
    while (int length = digitAt(at, digit)) {
        at += length;
        ++digits;
        nonZero = nonZero || digit != 0;
        // Tests whether number * 10 + digit would pass `most` without computing it, so nothing
        // overflows. For Level (255), after 25 a digit 5 gives (255 - 5) / 10 = 25 and is taken; a
        // digit 6 gives 24, and 25 is beyond. Later digits are still walked over, so that "999x"
        // is refused as no number and not as too large.
        if (!beyond && number > (most - static_cast<std::uint32_t>(digit)) / 10)
            beyond = true;
        if (!beyond)
            number = number * 10 + static_cast<std::uint32_t>(digit);
    }
    while (int length = blankAt(at))
        at += length;
    // Comes before the other refusals, so they apply only to a well-formed number. "-0" ends here,
    // as does "- 5", whose blank after the sign leaves no digits.
    if (*at != '\0' || digits == 0 || (minus && !nonZero))
        return TypedNumber::NotANumber;
    // Tested before `beyond`, so "-999" for Level is Negative, not TooLarge.
    if (minus)
        return TypedNumber::Negative;
    if (beyond)
        return TypedNumber::TooLarge;
    value = number;
    return TypedNumber::Ok;
}

void describeTypedNumber(NumberField field, TypedNumber why, std::uint32_t held, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    for (const RefusalRow& row : kRefusalRows) {
        if (row.why != why)
            continue;
        addWords(text, row.before);
        addWords(text, numberName(field));
        addWords(text, " takes 0 to ");
        addNumber(text, mostOf(field));
        addWords(text, row.after);
        addNumber(text, held);
        addWords(text, ".");
    }
}

void describeLeaveQuestion(const char* fileName, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    addWords(text, "Save the changes to ");
    addWords(text, fileName);
    addWords(text, "?");
}

int describeHeroMisfits(const char* typed, MisfitsEnd end, char* out, std::size_t room)
{
    // Each letter the name cannot hold, once: at most a name's letters.
    const unsigned char* found[kHeroNameCodes * 4];
    int lengths[kHeroNameCodes * 4];
    int count = 0;
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(typed); *at;) {
        const int length = letterLength(at);
        bool seen = nameHolds(at, length);
        // Same length and same bytes mean the same letter, so "!?!" lists two. Once the arrays are
        // full, further new letters are neither listed nor counted.
        for (int i = 0; i < count && !seen; ++i)
            seen = lengths[i] == length && std::memcmp(found[i], at, static_cast<std::size_t>(length)) == 0;
        if (!seen && count < static_cast<int>(sizeof lengths / sizeof *lengths)) {
            found[count] = at;
            lengths[count++] = length;
        }
        at += length;
    }
    if (count == 0)
        return 0;
    WordText text = startWords(out, room);
    addWords(text, "The hero's name cannot hold ");
    for (int i = 0; i < count; ++i) {
        // The last letter is joined by "and", those before it by commas: "!", "?" and "#".
        if (i > 0)
            addWords(text, i + 1 == count ? " and " : ", ");
        addWords(text, "\"");
        addWords(text, reinterpret_cast<const char*>(found[i]), static_cast<std::size_t>(lengths[i]));
        addWords(text, "\"");
    }
    addWords(text, ": ");
    addWords(text, kLetterRange);
    if (end == MisfitsEnd::KeptAsBlanks) {
        addWords(text, count == 1 ? " It is kept as a blank." : " They are kept as blanks.");
        return count;
    }
    addWords(text, "\n\nGo back and change the name? No keeps ");
    addWords(text, count == 1 ? "it as a blank." : "each of them as a blank.");
    return count;
}
