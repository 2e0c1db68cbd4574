// Entry point: the editor is its main dialog; the dialog's result (1 or 2)
// is the process exit code.
#include "resource.h"
#include "ui.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The manifest asks for the version 6 controls; make sure their classes
    // are registered before the first dialog is created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return static_cast<int>(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN), nullptr,
                                            mainDialogProc, 0));
}
