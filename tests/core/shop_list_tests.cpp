// The shop list's stored form (ended by 0xFF) and editor form (120 slots,
// "Empty" from the end of the list on).
#include "game_state.h"

#include <gtest/gtest.h>

namespace {

using List = std::vector<int>;

// `head`, then `fill` up to 121 bytes.
List listOf(List head, int fill)
{
    head.resize(kShopListBytes, fill);
    return head;
}

List opened(const List& stored)
{
    std::uint8_t bytes[kShopListBytes];
    for (int i = 0; i < kShopListBytes; ++i)
        bytes[i] = static_cast<std::uint8_t>(stored.at(i));
    ShopList editor = openShopList(bytes);
    for (int i = 0; i < kShopListBytes; ++i)
        EXPECT_EQ(bytes[i], stored[i]) << "openShopList changed the stored form";
    return List(editor.bytes, editor.bytes + kShopListBytes);
}

List closed(const List& editor)
{
    std::uint8_t bytes[kShopListBytes];
    for (int i = 0; i < kShopListBytes; ++i)
        bytes[i] = static_cast<std::uint8_t>(editor.at(i));
    ShopList stored = closeShopList(bytes);
    return List(stored.bytes, stored.bytes + kShopListBytes);
}

}  // namespace

TEST(ShopList, OpensWithEmptyFromTheTerminatorOnAndClosesWithZerosAfterIt)
{
    List stored = listOf({0x0B, 0x04, 0xFF}, 0x23);
    List editor = opened(stored);
    EXPECT_EQ(editor, listOf({0x0B, 0x04}, 0x7F));
    EXPECT_EQ(closed(editor), listOf({0x0B, 0x04, 0xFF}, 0x00));
}

TEST(ShopList, ListThatBeginsWithTheTerminator)
{
    List editor = opened(listOf({0xFF}, 0x05));
    EXPECT_EQ(editor, listOf({}, 0x7F));
    EXPECT_EQ(closed(editor), listOf({0xFF}, 0x00));
}

TEST(ShopList, ListEndsAtTheFirstEmptySlotAndLaterItemsAreDropped)
{
    EXPECT_EQ(closed(listOf({0x0B, 0x04, 0x7F, 0x23}, 0x7F)), listOf({0x0B, 0x04, 0xFF}, 0x00));

    // A stored "Empty" inside the list ends it as well.
    List editor = opened(listOf({0x0B, 0x7F, 0x04, 0xFF}, 0x00));
    EXPECT_EQ(editor, listOf({0x0B, 0x7F, 0x04}, 0x7F));
    EXPECT_EQ(closed(editor), listOf({0x0B, 0xFF}, 0x00));
}

TEST(ShopList, AllSlotsFilledPutsTheTerminatorAtIndex120)
{
    List stored(kShopListBytes);
    for (int i = 0; i < kShopSlots; ++i)
        stored[i] = i % 127;  // never 0x7F
    stored[kShopSlots] = 0xFF;
    List editor = opened(stored);
    EXPECT_EQ(editor[kShopSlots], 0x7F);
    EXPECT_EQ(closed(editor), stored);
}

// A list with no terminator (the all-zero list before any load) keeps all
// 121 bytes when opened; with no "Empty" anywhere, closing keeps the 120
// slots and ends the list at index 120.
TEST(ShopList, ListWithNoTerminatorAndNoEmptySlot)
{
    List zeros = listOf({}, 0x00);
    List editor = opened(zeros);
    EXPECT_EQ(editor, zeros);
    EXPECT_EQ(closed(editor), listOf(List(kShopSlots, 0x00), 0xFF));

    List items = listOf({0x0B, 0x04, 0x23}, 0x50);
    EXPECT_EQ(opened(items), items);
    List expected = items;
    expected[kShopSlots] = 0xFF;
    EXPECT_EQ(closed(items), expected);
}

TEST(ShopList, TerminatorOnlyAtIndex120)
{
    List stored = listOf({0x01, 0x02}, 0x03);
    stored[kShopSlots] = 0xFF;
    List editor = opened(stored);
    List expected = stored;
    expected[kShopSlots] = 0x7F;
    EXPECT_EQ(editor, expected);
    EXPECT_EQ(closed(editor), stored);
}
