// The file calls of saveState that can fail once bytes have changed, as
// pointers, so that a test can make them fail on purpose. They point at the
// platform's own calls, and the program never changes them.
#ifndef QUILLFEN_STATE_IO_SEAM_H
#define QUILLFEN_STATE_IO_SEAM_H

#include "file_in_place.h"

struct SaveFileCalls {
    bool (*writeAt)(InPlaceFile file, std::int64_t offset, const std::uint8_t* bytes, std::size_t size);
    bool (*close)(InPlaceFile file);
};

extern SaveFileCalls saveFileCalls;

#endif
