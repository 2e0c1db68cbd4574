// zstd frames, as BizHawk keeps its core's state in them: read with zstd's
// own decoder, written as frames of raw blocks, which every zstd decoder
// reads (see zstd_frame.cpp for why).
#ifndef QUILLFEN_ZSTD_FRAME_H
#define QUILLFEN_ZSTD_FRAME_H

#include "format.h"

// Whether `data` begins with a zstd frame's magic number.
bool isZstdFrame(ByteSpan data);

// Decodes the one zstd frame that `compressed` holds, exactly (nothing
// after it), into `out`, up to `limit` bytes. InflateFailed when it is no
// frame, is damaged or cut short, or is followed by anything; TooLarge past
// `limit`.
FormatError unzstdFrame(ByteSpan compressed, std::size_t limit, Bytes& out);

// One zstd frame holding `data`: its content size in the header, raw blocks
// of at most 128 KiB, no checksum.
void zstdFrame(ByteSpan data, Bytes& out);

#endif
