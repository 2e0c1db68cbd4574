// Holds a file open the way another program may: others may read and write
// it, but not delete or rename it, nor put another file in its place.
//
//   hold_open PATH READY RELEASE
//
// Opens PATH, sets the named event READY, and waits until the named event
// RELEASE is set, for at most 60 s. Exits 0 after holding the file, 2 when
// it could not open it, 3 when the events are missing.
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 3;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !release)
        return 3;
    HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    SetEvent(ready);
    WaitForSingleObject(release, 60000);
    CloseHandle(file);
    return 0;
}
