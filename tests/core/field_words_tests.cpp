// The rule for typed numbers: what is taken, what is refused and why, for a
// field of each width; and the words of the leaving question and of the
// letters the hero's name cannot hold.
#include "field_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs typed text through readTypedNumber and checks both the verdict and the stored value, then
// checks the ranges, names and sentences that go with those verdicts. A row gives one text and its
// verdict for three field widths, because the same digits can fit one field and overflow another.
// `value` is what must be stored where the verdict is Ok; after a refusal the row loop expects its
// own preset number instead. The sentence tests pass verdicts straight to describeTypedNumber, so
// they do not depend on how text is read.
struct Typed {
    const char* text;
    TypedNumber level;  // a byte
    TypedNumber gold;   // three bytes
    TypedNumber flush;  // "Straight Flush", two bytes
    std::uint32_t value;  // where taken
};

// The limits are tested in pairs, 255/256, 65535/65536 and 16777215/16777216, so a bound off by
// one fails a row. 4294967296 is 2^32: a 32-bit sum would wrap to 0 and pass as Ok. The long
// zero-padded 42 shows that the count of digits must not decide the size. A minus sign outranks
// size, so -99999999 is Negative, yet -0 is NotANumber. Some literals are split because a hex
// escape would otherwise swallow the digit after it.
const Typed kTyped[] = {
    {"42", TypedNumber::Ok, TypedNumber::Ok, TypedNumber::Ok, 42},
    {" 42 ", TypedNumber::Ok, TypedNumber::Ok, TypedNumber::Ok, 42},
    {"\t007\t", TypedNumber::Ok, TypedNumber::Ok, TypedNumber::Ok, 7},
    {"\xE3\x80\x80" "12\xE3\x80\x80", TypedNumber::Ok, TypedNumber::Ok, TypedNumber::Ok, 12},  // ideographic blanks
    {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", TypedNumber::Ok, TypedNumber::Ok, TypedNumber::Ok, 123},  // full-width
    {"1\xEF\xBC\x90", TypedNumber::Ok, TypedNumber::Ok, TypedNumber::Ok, 10},  // the two kinds mixed
    {"0", TypedNumber::Ok, TypedNumber::Ok, TypedNumber::Ok, 0},
    {"255", TypedNumber::Ok, TypedNumber::Ok, TypedNumber::Ok, 255},
    {"256", TypedNumber::TooLarge, TypedNumber::Ok, TypedNumber::Ok, 256},
    {"300", TypedNumber::TooLarge, TypedNumber::Ok, TypedNumber::Ok, 300},
    {"65535", TypedNumber::TooLarge, TypedNumber::Ok, TypedNumber::Ok, 65535},
    {"65536", TypedNumber::TooLarge, TypedNumber::Ok, TypedNumber::TooLarge, 65536},
    {"16777215", TypedNumber::TooLarge, TypedNumber::Ok, TypedNumber::TooLarge, 16777215},
    {"16777216", TypedNumber::TooLarge, TypedNumber::TooLarge, TypedNumber::TooLarge, 0},
    {"99999999", TypedNumber::TooLarge, TypedNumber::TooLarge, TypedNumber::TooLarge, 0},
    {"4294967296", TypedNumber::TooLarge, TypedNumber::TooLarge, TypedNumber::TooLarge, 0},
    {"99999999999999999999999999", TypedNumber::TooLarge, TypedNumber::TooLarge, TypedNumber::TooLarge, 0},
    {"0000000000000000000000000042", TypedNumber::Ok, TypedNumber::Ok, TypedNumber::Ok, 42},
    {"", TypedNumber::Empty, TypedNumber::Empty, TypedNumber::Empty, 0},
    {"   ", TypedNumber::Empty, TypedNumber::Empty, TypedNumber::Empty, 0},
    {"abc", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"12abc", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"1e3", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"0x1F", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"12.5", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"1 2", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"1,000", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"+7", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"-", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"-0", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},
    {"-7", TypedNumber::Negative, TypedNumber::Negative, TypedNumber::Negative, 0},
    {"\xE2\x88\x92" "7", TypedNumber::Negative, TypedNumber::Negative, TypedNumber::Negative, 0},  // U+2212
    {"-99999999", TypedNumber::Negative, TypedNumber::Negative, TypedNumber::Negative, 0},
    {"\xEF\xBC\x8D" "3", TypedNumber::Negative, TypedNumber::Negative, TypedNumber::Negative, 0},  // U+FF0D
    {"\xEF\xBC", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},  // half a digit
    {"\xEF\xBC\x9A", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},  // U+FF1A, ':'
    {"\xD9\xA3", TypedNumber::NotANumber, TypedNumber::NotANumber, TypedNumber::NotANumber, 0},  // an Arabic-Indic 3
};

// The buffer starts uninitialised, so this relies on describeTypedNumber ending its text with a
// null for every verdict, Ok included.
std::string refusal(NumberField field, TypedNumber why, std::uint32_t held)
{
    char out[256];
    describeTypedNumber(field, why, held, out, sizeof out);
    return out;
}

}  // namespace

TEST(FieldWords, TypedTextIsTakenOnlyWhenItIsADecimalNumberTheFieldHolds)
{
    for (const Typed& t : kTyped) {
        // The quotes make rows of blanks or of nothing visible in a failure message.
        SCOPED_TRACE(std::string("\"") + t.text + "\"");
        const std::pair<NumberField, TypedNumber> fields[] = {
            {NumberField::Level, t.level}, {NumberField::Gold, t.gold}, {casinoField(2), t.flush}};
        for (const auto& [field, expected] : fields) {
            // Set afresh for each field, so one field's result cannot pass for the next one's. No
            // row has 12345 as its value, so a missing write on Ok and a stray write on a refusal
            // both show.
            std::uint32_t value = 12345;
            EXPECT_EQ(readTypedNumber(t.text, field, value), expected) << numberName(field);
            // For "300", Level refuses and the variable stays 12345, while Gold takes it and the
            // variable becomes 300.
            EXPECT_EQ(value, expected == TypedNumber::Ok ? t.value : 12345u) << numberName(field);
        }
    }
}

TEST(FieldWords, EveryFieldHasItsNameAndTheWidthItIsStoredAt)
{
    // The largest values are those of one, two and three bytes: 2^8-1, 2^16-1 and 2^24-1. The
    // casino indexes sit on both sides of each change of width: 1 and 2, then 8 and 9.
    const std::pair<NumberField, std::uint32_t> ranges[] = {
        {NumberField::Level, 255},       {NumberField::Luck, 255},          {NumberField::Hp1, 65535},
        {NumberField::Mp2, 65535},       {NumberField::Experience, 16777215}, {NumberField::Gold, 16777215},
        {NumberField::Coins, 16777215},  {NumberField::Wages, 65535},       {NumberField::Profits, 16777215},
        {casinoField(0), 255},           {casinoField(1), 255},             {casinoField(2), 65535},
        {casinoField(8), 65535},         {casinoField(9), 16777215},        {casinoField(12), 16777215},
    };
    for (const auto& [field, most] : ranges)
        EXPECT_EQ(mostOf(field), most) << numberName(field);
    EXPECT_STREQ(numberName(NumberField::Hp1), "Current HP");
    EXPECT_STREQ(numberName(casinoField(0)), "Royal Flush");
    EXPECT_STREQ(numberName(casinoField(kCasinoValues - 1)), "Total Takes");
    // Casting each index reaches fields the list above leaves out, so a field added without a name
    // fails here. It needs the enum's values to run from 0 without gaps.
    for (int i = 0; i < kNumberFieldCount; ++i)
        EXPECT_STRNE(numberName(static_cast<NumberField>(i)), "") << i;
}

TEST(FieldWords, ARefusalNamesTheFieldItsRangeAndWhatItStillHolds)
{
    EXPECT_EQ(refusal(NumberField::Level, TypedNumber::TooLarge, 12), "Too large: Level takes 0 to 255 and still holds 12.");
    EXPECT_EQ(refusal(NumberField::Gold, TypedNumber::NotANumber, 0),
              "Not a number: Gold takes 0 to 16777215, in digits only, and still holds 0.");
    EXPECT_EQ(refusal(casinoField(9), TypedNumber::Negative, 4000000),
              "Below 0: Top Score of Double Up takes 0 to 16777215 and still holds 4000000.");
    EXPECT_EQ(refusal(NumberField::Hp2, TypedNumber::Empty, 65535),
              "Enter a number: Maximum HP takes 0 to 65535 and still holds 65535.");
    // Ok is no refusal, so the text comes out empty rather than left as it was.
    EXPECT_EQ(refusal(NumberField::Level, TypedNumber::Ok, 1), "");
    // Room for 11 characters and the null, which is exactly "Too large: "; a longer sentence must
    // be cut to fit and still be terminated.
    char small[12];
    describeTypedNumber(NumberField::Level, TypedNumber::TooLarge, 12, small, sizeof small);
    EXPECT_STREQ(small, "Too large: ");
}

TEST(FieldWords, LeaveQuestionAndTheLettersTheHerosNameCannotHold)
{
    char out[512];
    describeLeaveQuestion("game.fc0", out, sizeof out);
    EXPECT_STREQ(out, "Save the changes to game.fc0?");

    // The part both questions share. It stops after "No keeps " because the ending depends on the
    // count: "it as a blank." for one letter, "each of them as a blank." for several.
    const char kTail[] = "the game's names have only the letters A to Z and a to z and the digits 0 to 9.\n\n"
                         "Go back and change the name? No keeps ";
    EXPECT_EQ(describeHeroMisfits("Ab#9", MisfitsEnd::AskToGoBack, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), std::string("The hero's name cannot hold \"#\": ") + kTail + "it as a blank.");
    // Each letter once, one beyond ASCII whole; a blank is the blank code itself.
    EXPECT_EQ(describeHeroMisfits("Zo\xC3\xAB#@#\xF0\x9D\x94\xB8 ", MisfitsEnd::AskToGoBack, out, sizeof out), 4);
    // Letters are listed in the order they first appear, with commas between them and "and" before
    // the last; the second "#" adds nothing to the list or the count.
    EXPECT_EQ(std::string(out), std::string("The hero's name cannot hold \"\xC3\xAB\", \"#\", \"@\" and "
                                            "\"\xF0\x9D\x94\xB8\": ") +
                                    kTail + "each of them as a blank.");
    // KeptAsBlanks states the outcome where AskToGoBack asks a question.
    EXPECT_EQ(describeHeroMisfits("a-b.", MisfitsEnd::KeptAsBlanks, out, sizeof out), 2);
    EXPECT_STREQ(out, "The hero's name cannot hold \"-\" and \".\": the game's names have only the letters A to Z "
                      "and a to z and the digits 0 to 9. They are kept as blanks.");
    // The previous sentence left a "T" here, so "x" tells an untouched buffer from both old and
    // new text. With no misfits nothing is written, not even an empty string, so a caller has to
    // look at the count before using the buffer.
    out[0] = 'x';
    EXPECT_EQ(describeHeroMisfits("Taloon  ", MisfitsEnd::KeptAsBlanks, out, sizeof out), 0);
    EXPECT_EQ(out[0], 'x');
}
