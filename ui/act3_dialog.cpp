// The third act's merchant: wages, profits, the in-stock flags and the
// shop's 120 stock slots, edited one slot at a time.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

#include <cstring>

namespace {

// The stock list in its editor form while the dialog is open.
ShopList shopWorking;

// Box i belongs to gameState.stockFlags[i]; showing and storing both go by this order, so moving
// an entry ties a box to another flag.
const int kStockBoxes[kStockFlagCount] = {IDC_STOCK_BOOMERANG, IDC_STOCK_SICKLE, IDC_STOCK_MALICE};

void showAct3(HWND dialog)
{
    // Four characters hold the longest label, "120", with its ending zero.
    char numbers[kShopSlots][4];
    const char* slotNames[kShopSlots];
    for (int slot = 0; slot < kShopSlots; ++slot) {
        wsprintfA(numbers[slot], "%d", slot + 1);
        slotNames[slot] = numbers[slot];
    }
    addListEntries(dialog, IDC_SHOP_SLOT, slotNames, kShopSlots);
    addItemNames(dialog, IDC_SHOP_ITEM);
    for (int box : kStockBoxes)
        setChecked(dialog, box, false);
    // Slot edits go to this copy; here gameState.shopStock changes only in storeAct3, and opening
    // the dialog again starts from gameState.
    shopWorking = openShopList(gameState.shopStock);
    setNumber(dialog, IDC_WAGES, gameState.wages);
    setNumber(dialog, IDC_PROFITS, gameState.profits);
    for (int i = 0; i < kStockFlagCount; ++i)
        setChecked(dialog, kStockBoxes[i], gameState.stockFlags[i] != 0);
}

void chooseSlot(HWND dialog)
{
    int slot = listSelection(dialog, IDC_SHOP_SLOT);
    if (slot < 0 || slot >= kShopSlots)
        return;
    // Remembered for chooseItem, which is not told the slot.
    editorContext.shopSlot = static_cast<std::uint8_t>(slot);
    // A code of 128 or more lies beyond the item list and shows no item.
    selectListEntry(dialog, IDC_SHOP_ITEM, shopWorking.bytes[slot]);
}

void chooseItem(HWND dialog)
{
    int item = listSelection(dialog, IDC_SHOP_ITEM);
    // listSelection gives -1 when nothing is selected, which must not become a stock byte.
    if (editorContext.shopSlot >= kShopSlots || item < 0)
        return;
    // An entry's position is its item code: choosing the third entry stores 2.
    shopWorking.bytes[editorContext.shopSlot] = static_cast<std::uint8_t>(item);
}

bool storeAct3(HWND dialog)
{
    std::uint32_t wages = 0;
    std::uint32_t profits = 0;
    // Both numbers go into locals, and || stops at the first one refused, so a false return leaves
    // gameState untouched.
    if (!takeNumber(dialog, IDC_WAGES, NumberField::Wages, gameState.wages, wages) ||
        !takeNumber(dialog, IDC_PROFITS, NumberField::Profits, gameState.profits, profits))
        return false;
    gameState.wages = wages;
    gameState.profits = profits;
    for (int i = 0; i < kStockFlagCount; ++i)
        gameState.stockFlags[i] = isChecked(dialog, kStockBoxes[i]) ? 1 : 0;
    ShopList stored = closeShopList(shopWorking.bytes);
    std::memcpy(gameState.shopStock, stored.bytes, kShopListBytes);
    return true;
}

void runAct3Command(HWND dialog, int id, int notification)
{
    switch (id) {
    case IDC_SHOP_SLOT:
        if (notification == CBN_SELCHANGE)
            chooseSlot(dialog);
        break;
    case IDC_SHOP_ITEM:
        // CB_SETCURSEL sends no CBN_SELCHANGE, so when chooseSlot shows a slot's item, chooseItem
        // does not run and overwrite the byte.
        if (notification == CBN_SELCHANGE)
            chooseItem(dialog);
        break;
    default: runEditingCommand(dialog, id, storeAct3); break;
    }
}

}  // namespace

INT_PTR CALLBACK act3DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        showAct3(dialog);
        // TRUE lets Windows give the focus to the first control.
        return TRUE;
    case WM_COMMAND:
        runAct3Command(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}
