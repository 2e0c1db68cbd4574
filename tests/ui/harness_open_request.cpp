// What the code passes to GetOpenFileNameA, recorded on its way to the
// platform: this module's import of the function points at a recorder that
// copies the request and calls the real one.
#include "harness.h"
#include "harness_parts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace harness {

namespace {

OpenRequest& recorded()
{
    static OpenRequest last;
    return last;
}

using OpenFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEA);
// Null until the import has been patched, which is also how recordOpenRequests() knows whether its
// work is done.
OpenFileNameFn realGetOpenFileName = nullptr;

// Takes the place of the real function in the import slot, so its signature and calling convention
// must match exactly.
BOOL WINAPI recordOpenRequest(LPOPENFILENAMEA request)
{
    OpenRequest r;
    r.called = true;
    r.structSize = request->lStructSize;
    r.owner = request->hwndOwner;
    // The filter is a run of terminated strings closed by an empty one: "Text\0*.txt\0\0" gives
    // "Text" and "*.txt".
    for (const char* p = request->lpstrFilter; p && *p; p += std::strlen(p) + 1)
        r.filter.push_back(p);
    r.filterIndex = request->nFilterIndex;
    // Copied before the real call, which overwrites this buffer with the chosen path. The search
    // for the terminator stops at nMaxFile.
    if (request->lpstrFile)
        r.prefilled.assign(request->lpstrFile, strnlen(request->lpstrFile, request->nMaxFile));
    r.maxFile = request->nMaxFile;
    r.title = request->lpstrTitle ? request->lpstrTitle : "";
    r.flags = request->Flags;
    r.initialDir = request->lpstrInitialDir != nullptr;
    r.defaultExt = request->lpstrDefExt != nullptr;
    r.customFilter = request->lpstrCustomFilter != nullptr;
    // Stored before the dialog opens, so a scripted reply can already read the request while the
    // dialog is up.
    recorded() = r;
    return realGetOpenFileName(request);
}

// Points this module's import of `function` from `dll` at `replacement`.
void* patchImport(const char* dll, const char* function, void* replacement)
{
    // The module handle is the address the program is loaded at; offsets in its headers count from
    // there.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return nullptr;
    // One descriptor per imported DLL; an entry with no name ends the table.
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<char*>(base + d->Name), dll) != 0)
            continue;
        // The loader overwrites the FirstThunk slots with addresses, while the names stay in a
        // parallel array, so both are walked in step.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) != 0)
                continue;
            DWORD old = 0;
            // The page of the slot may be read-only once loaded, so it is opened for the write and
            // then gets its old protection back.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            void* original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return original;
        }
    }
    return nullptr;
}

}  // namespace

void recordOpenRequests()
{
    if (realGetOpenFileName)
        return;
    realGetOpenFileName = reinterpret_cast<OpenFileNameFn>(
        patchImport("comdlg32.dll", "GetOpenFileNameA", reinterpret_cast<void*>(recordOpenRequest)));
    if (!realGetOpenFileName) {
        // A non-null value here makes later calls return early, so the failure is reported once
        // and not for each test.
        realGetOpenFileName = GetOpenFileNameA;
        ADD_FAILURE() << "GetOpenFileNameA is not imported; open requests are not recorded";
    }
}

void forgetOpenRequest()
{
    recorded() = OpenRequest();
}

const OpenRequest& lastOpenRequest()
{
    return recorded();
}

}  // namespace harness
