/*
 * Finds the file-name edit and the file-type list inside an open-file dialog, going by control IDs
 * and the window class name, so that one look-up serves both dialog layouts.
 */
#include "system_dialogs.h"

#include <dlgs.h>

#include <cstring>

namespace {

bool isEdit(HWND window)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "Edit") == 0;
}

BOOL CALLBACK findEdit(HWND window, LPARAM found)
{
    if (!isEdit(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    // FALSE ends the enumeration, so found keeps the first Edit met.
    return FALSE;
}

}  // namespace

HWND fileNameBox(HWND dialog)
{
    if (HWND box = GetDlgItem(dialog, cmb13)) {
        if (isEdit(box))
            return box;
        // Under Wine a ComboBoxEx, its ComboBox, then the Edit: any depth.
        HWND edit = nullptr;
        EnumChildWindows(box, findEdit, reinterpret_cast<LPARAM>(&edit));
        if (edit)
            return edit;
    }
    HWND old = GetDlgItem(dialog, edt1);
    return old && isEdit(old) ? old : nullptr;
}

HWND fileTypeList(HWND dialog)
{
    return GetDlgItem(dialog, cmb1);
}
