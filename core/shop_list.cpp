// The shop's stock list: stored as item codes ended by 0xFF, edited as 120
// slots in which every slot from the end of the list on holds "Empty".
#include "game_state.h"

namespace {

int firstIndexOf(const std::uint8_t bytes[kShopListBytes], std::uint8_t value)
{
    for (int i = 0; i < kShopListBytes; ++i)
        if (bytes[i] == value)
            return i;
    return kShopListBytes;
}

}  // namespace

ShopList openShopList(const std::uint8_t stored[kShopListBytes])
{
    ShopList editor;
    int end = firstIndexOf(stored, kShopTerminator);
    for (int i = 0; i < kShopListBytes; ++i)
        editor.bytes[i] = i < end ? stored[i] : kEmptyItem;
    return editor;
}

ShopList closeShopList(const std::uint8_t editor[kShopListBytes])
{
    // The list ends at the first "Empty" slot; with none, every slot is
    // kept and the terminator takes the last byte.
    int end = firstIndexOf(editor, kEmptyItem);
    if (end == kShopListBytes)
        end = kShopSlots;
    ShopList stored;
    for (int i = 0; i < kShopListBytes; ++i) {
        if (i < end)
            stored.bytes[i] = editor[i];
        else
            stored.bytes[i] = i == end ? kShopTerminator : 0x00;
    }
    return stored;
}
