// The hero name's eight codes and their text.
#include "game_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The character a code shows as, by ranges: 1-10 digits, 11-36 small
// letters, 37-62 capitals, everything else blank.
char shownAs(int code)
{
    // The table starts at code 1, so a digit's code is its value plus one: code 1 shows '0' and
    // code 10 shows '9'. Code 0 falls through to the blank.
    if (code >= 1 && code <= 10)
        return "0123456789"[code - 1];
    if (code >= 11 && code <= 36)
        return "abcdefghijklmnopqrstuvwxyz"[code - 11];
    if (code >= 37 && code <= 62)
        return "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[code - 37];
    return ' ';
}

// Encodes into a buffer with two spare bytes. All of it is first set to 0xEE, which is above the
// highest code 62, so both a write past the end and a code left unwritten show up.
std::vector<int> encoded(const char* text)
{
    std::uint8_t codes[kHeroNameCodes + 2];
    std::memset(codes, 0xEE, sizeof codes);
    encodeHeroName(text, codes);
    EXPECT_EQ(codes[kHeroNameCodes], 0xEE) << "wrote past the eight codes";
    return std::vector<int>(codes, codes + kHeroNameCodes);
}

}  // namespace

TEST(HeroName, DecodesEveryCodeByTheTable)
{
    for (int code = 0; code < 256; ++code) {
        std::uint8_t codes[kHeroNameCodes];
        // The code under test stands at position 3 among zeros. The text must still be eight
        // characters long, with blanks before it, whatever the code is.
        for (int i = 0; i < kHeroNameCodes; ++i)
            codes[i] = static_cast<std::uint8_t>(i == 3 ? code : 0);
        HeroNameText text = decodeHeroName(codes);
        ASSERT_EQ(std::strlen(text.chars), 8u) << "code " << code;
        ASSERT_EQ(text.chars[3], shownAs(code)) << "code " << code;
        ASSERT_EQ(std::string(text.chars, 3), "   ");
    }
    // The first and last code of each range, with 0 and 63 just outside them.
    const std::uint8_t example[kHeroNameCodes] = {37, 11, 1, 0, 62, 36, 10, 63};
    EXPECT_STREQ(decodeHeroName(example).chars, "Aa0 Zz9 ");
}

TEST(HeroName, EncodesLettersAndDigitsAndBlanksTheRest)
{
    EXPECT_EQ(encoded("Ab9"), (std::vector<int>{37, 12, 10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encoded(""), (std::vector<int>(8, 0)));
    // Worked by the ranges: 'R' is the 18th capital, 37 + 17 = 54, and 'o' the 15th small letter,
    // 11 + 14 = 25.
    EXPECT_EQ(encoded("Roderick"), (std::vector<int>{54, 25, 14, 15, 28, 19, 13, 21}));
    EXPECT_EQ(encoded("SoloLongerName"), encoded("SoloLong")) << "characters after the eighth count";

    // The characters next to each range, space and bytes above 0x7F give 0.
    struct Case {
        char c;
        int code;
    };
    const Case cases[] = {{'/', 0}, {'0', 1}, {'9', 10}, {':', 0}, {'@', 0}, {'A', 37}, {'Z', 62},
                          {'[', 0}, {'`', 0}, {'a', 11}, {'z', 36}, {'{', 0}, {' ', 0}, {'-', 0},
                          {'\x7F', 0}, {'\x80', 0}, {'\xC4', 0}, {'\xFF', 0}};
    for (const Case& c : cases) {
        // The character stands between two letters, so a blanked one must neither end the name nor
        // move the 'a' after it.
        const char text[] = {'A', c.c, 'a', '\0'};
        EXPECT_EQ(encoded(text), (std::vector<int>{37, c.code, 11, 0, 0, 0, 0, 0}))
            << "character 0x" << std::hex << (c.c & 0xFF);
    }
}

TEST(HeroName, DecodeThenEncodeKeepsCodesUpTo62AndBlanksTheRest)
{
    for (int code = 0; code < 256; ++code) {
        std::uint8_t codes[kHeroNameCodes];
        for (int i = 0; i < kHeroNameCodes; ++i)  // the code at every position, with neighbours
            codes[i] = static_cast<std::uint8_t>(i % 2 == 0 ? code : 37 + i);
        HeroNameText text = decodeHeroName(codes);
        std::vector<int> back = encoded(text.chars);
        // The odd positions hold 38, 40, 42 and 44, shown as B, D, F and H, and must survive any
        // neighbour. A code above 62 decodes to a space and so comes back as 0: 63 gives 0, while
        // 62 stays 62.
        for (int i = 0; i < kHeroNameCodes; ++i)
            ASSERT_EQ(back[i], i % 2 == 0 ? (code <= 62 ? code : 0) : 37 + i) << "code " << code;
    }
}

TEST(HeroName, ShorterNameLeavesNoTraceOfTheOldOne)
{
    std::uint8_t codes[kHeroNameCodes];
    encodeHeroName("Roderick", codes);
    encodeHeroName("Solo", codes);
    // The second call must write all eight codes. Otherwise the "rick" of the longer name would
    // remain after "Solo".
    EXPECT_EQ(std::vector<int>(codes, codes + 8), (std::vector<int>{55, 25, 22, 25, 0, 0, 0, 0}));
    EXPECT_STREQ(decodeHeroName(codes).chars, "Solo    ");
}
