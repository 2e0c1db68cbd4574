// Spot checks of the item, member and spell tables, placed where a
// shifted, missing or overlong entry would show.
#include "vocab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <type_traits>

// The spell labels are a constant table, there from the start: no fill step.
static_assert(std::is_const<std::remove_reference<decltype(kSpellLabels[0][0][0])>::type>::value,
              "kSpellLabels is a constant table");

TEST(Vocab, ItemNames)
{
    std::set<std::string> distinct;
    for (int i = 0; i < kItemCount; ++i) {
        ASSERT_NE(kItemNames[i], nullptr) << "item " << i;
        ASSERT_GT(std::strlen(kItemNames[i]), 0u) << "item " << i;
        distinct.insert(kItemNames[i]);
    }
    EXPECT_EQ(distinct.size(), 128u);
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {{0, "Cypress Stick"}, {0x04, "Chain Sickle"}, {0x0B, "Boomerang"},
                          {0x23, "Sword of Malice"}, {64, "Shield of Strenth"}, {81, "-dunno-"},
                          {96, "Sage's Stone"}, {113, "Theif Key"}, {126, "Padaquia Seed"}, {127, "Empty"}};
    for (const Case& c : cases)
        EXPECT_STREQ(kItemNames[c.code], c.name) << "item " << c.code;
}

TEST(Vocab, MemberNamesInPartyOrder)
{
    const char* const names[8] = {"Hero", "Cristo", "Nara", "Mara", "Brey", "Taloon", "Ragnar", "Alena"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(kMemberNames[i], names[i]) << "member " << i;
}

TEST(Vocab, SpellLabels)
{
    // Blank labels: how many spaces, and in which slots (battle 13-16 are
    // slots 12-15, command 1-8 are slots 16-23).
    struct Row {
        const char* member;
        int spaces;  // in battle 13-16 and the blank command slots
        int commandSpaces;
        int firstBlankCommand;  // 24: none
    };
    const Row rows[kSpellUsers] = {
        {"Hero", 0, 0, 24}, {"Cristo", 4, 4, 23}, {"Nara", 2, 2, 20}, {"Mara", 3, 3, 19}, {"Brey", 2, 1, 20}};
    for (int m = 0; m < kSpellUsers; ++m) {
        const Row& row = rows[m];
        for (int s = 0; s < kSpellsPerUser; ++s) {
            SCOPED_TRACE(std::string(row.member) + " slot " + std::to_string(s));
            const char* label = kSpellLabels[m][s];
            ASSERT_NE(std::memchr(label, '\0', kSpellLabelCell), nullptr);
            std::size_t length = std::strlen(label);
            EXPECT_LE(length, 10u);
            bool blankBattle = row.spaces > 0 && s >= 12 && s < 16;
            bool blankCommand = s >= row.firstBlankCommand;
            if (blankBattle || blankCommand) {
                EXPECT_EQ(std::string(label), std::string(blankBattle ? row.spaces : row.commandSpaces, ' '));
            } else {
                EXPECT_GT(length, 0u);
                EXPECT_NE(label[0], ' ');
                EXPECT_NE(label[length - 1], ' ');
            }
        }
    }
    struct Case {
        int member;
        int slot;
        const char* label;
    };
    const Case cases[] = {{0, 0, "Expel"}, {0, 15, "Vivify"}, {0, 16, "Thordain"}, {0, 23, "Vivify"},
                          {1, 5, "Heallall"}, {1, 22, "Revive"}, {2, 11, "Farewell"}, {2, 19, "Healall"},
                          {3, 11, "Explodet"}, {3, 18, "Stepgaurd"}, {4, 4, "IceSpears"}, {4, 19, "X-Ray"}};
    for (const Case& c : cases)
        EXPECT_STREQ(kSpellLabels[c.member][c.slot], c.label) << "member " << c.member << " slot " << c.slot;
    // Brey's check box 1104 (command 8) has a blank title.
    EXPECT_STREQ(kSpellLabels[4][1104 - 1081], " ");
}
