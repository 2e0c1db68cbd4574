// The game's hero name form: eight codes for digits and the two Latin
// alphabets; every other code shows as a blank and every other character
// is stored as the blank code 0.
#include "game_state.h"

namespace {

constexpr std::uint8_t kBlankCode = 0;
constexpr std::uint8_t kFirstDigit = 1;     // "0" to "9": 1-10
constexpr std::uint8_t kFirstSmall = 11;    // "a" to "z": 11-36
constexpr std::uint8_t kFirstCapital = 37;  // "A" to "Z": 37-62
constexpr std::uint8_t kLastCapital = 62;

char charForCode(std::uint8_t code)
{
    if (code >= kFirstDigit && code < kFirstSmall)
        return static_cast<char>('0' + (code - kFirstDigit));
    if (code >= kFirstSmall && code < kFirstCapital)
        return static_cast<char>('a' + (code - kFirstSmall));
    if (code >= kFirstCapital && code <= kLastCapital)
        return static_cast<char>('A' + (code - kFirstCapital));
    return ' ';
}

std::uint8_t codeForChar(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(kFirstDigit + (c - '0'));
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint8_t>(kFirstSmall + (c - 'a'));
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint8_t>(kFirstCapital + (c - 'A'));
    return kBlankCode;
}

}  // namespace

HeroNameText decodeHeroName(const std::uint8_t codes[kHeroNameCodes])
{
    HeroNameText text;
    for (int i = 0; i < kHeroNameCodes; ++i)
        text.chars[i] = charForCode(codes[i]);
    text.chars[kHeroNameCodes] = '\0';
    return text;
}

void encodeHeroName(const char* text, std::uint8_t codes[kHeroNameCodes])
{
    bool ended = false;
    for (int i = 0; i < kHeroNameCodes; ++i) {
        if (!ended && text[i] == '\0')
            ended = true;
        codes[i] = ended ? kBlankCode : codeForChar(text[i]);
    }
}
