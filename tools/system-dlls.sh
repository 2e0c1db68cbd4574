# Sourced by the tools: the DLLs that every Windows has, the only ones the
# program may import (a static build needs no runtime DLL), and the check.

# Names in lower case; api-ms-win-* (the system's API sets) count as well.
SYSTEM_DLLS="kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll msvcrt.dll advapi32.dll
shell32.dll ole32.dll oleaut32.dll uxtheme.dll shlwapi.dll version.dll"

# imported_dlls EXE: the DLLs EXE imports, in lower case, one a line.
imported_dlls() {
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'
}

# foreign_dlls NAME...: those of the names that are not system DLLs, one a line.
foreign_dlls() {
    local dll
    for dll in "$@"; do
        case " $(echo $SYSTEM_DLLS) " in
        *" $dll "*) ;;
        *)
            [[ "$dll" =~ ^api-ms-win-[a-z0-9-]+\.dll$ ]] || echo "$dll"
            ;;
        esac
    done
}
