// The editor's main dialog, from the editor's own resources, in a program
// that does nothing else: what the start of any program showing that dialog
// costs. Built a second time with QUILLFEN_WITH_COMPRESSION, it also
// carries the compression library, called as the editor calls it (zlib
// streams, gzip members and raw deflate data, both ways, and the CRC-32):
// the size any such editor starts from; a third time with QUILLFEN_WITH_ZSTD
// as well, zstd's decoder besides, as the editor reads BizHawk's states.
#include "resource.h"

#include <windows.h>
#include <commctrl.h>

#ifdef QUILLFEN_WITH_COMPRESSION
#include <libdeflate.h>
#endif
#ifdef QUILLFEN_WITH_ZSTD
#include <zstd.h>
#endif

namespace {

INT_PTR CALLBACK doNothing(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

#ifdef QUILLFEN_WITH_COMPRESSION
// Every call the compression unit makes, on the command line's bytes.
int compressAndBack(const char* text)
{
    static unsigned char packed[1024], back[1024];
    size_t size = lstrlenA(text), in = 0, out = 0;
    libdeflate_compressor* c = libdeflate_alloc_compressor(7);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t n = libdeflate_zlib_compress(c, text, size, packed, libdeflate_zlib_compress_bound(c, size));
    int result = libdeflate_zlib_decompress_ex(d, packed, n, back, sizeof back, &in, &out);
    n = libdeflate_gzip_compress(c, text, size, packed, libdeflate_gzip_compress_bound(c, size));
    result += libdeflate_gzip_decompress_ex(d, packed, n, back, sizeof back, &in, &out);
    n = libdeflate_deflate_compress(c, text, size, packed, libdeflate_deflate_compress_bound(c, size));
    result += libdeflate_deflate_decompress_ex(d, packed, n, back, sizeof back, &in, &out);
    result += static_cast<int>(libdeflate_crc32(0, back, out));
#ifdef QUILLFEN_WITH_ZSTD
    ZSTD_DStream* z = ZSTD_createDStream();
    ZSTD_inBuffer input = {text, size, 0};
    ZSTD_outBuffer output = {back, sizeof back, 0};
    result += static_cast<int>(ZSTD_decompressStream(z, &output, &input));
    result += static_cast<int>(ZSTD_findFrameCompressedSize(text, size));
    ZSTD_freeDStream(z);
#endif
    libdeflate_free_decompressor(d);
    libdeflate_free_compressor(c);
    return result;
}
#endif

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
#ifdef QUILLFEN_WITH_COMPRESSION
    if (commandLine[0])
        return compressAndBack(commandLine);
#else
    (void)commandLine;
#endif
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return static_cast<int>(DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, doNothing, 0));
}
