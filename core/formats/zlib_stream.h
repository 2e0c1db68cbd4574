// The two calls into zlib that the format units need.
#ifndef QUILLFEN_ZLIB_STREAM_H
#define QUILLFEN_ZLIB_STREAM_H

#include "format.h"

// Inflates one whole zlib stream that must make exactly `expectedSize`
// bytes and end exactly at the end of `compressed`. InflateFailed otherwise.
FormatError inflateExact(ByteSpan compressed, std::size_t expectedSize, Bytes& out);

// Inflates one zlib stream of unknown result size, up to `limit` bytes;
// `used` receives how many input bytes the stream took. InflateFailed if it
// does not end within `compressed`, TooLarge past `limit`.
FormatError inflateStream(ByteSpan compressed, std::size_t limit, Bytes& out, std::size_t* used);

// Compresses `data` into one zlib stream at `level` (0-9, or -1 for zlib's
// default).
FormatError deflateStream(ByteSpan data, int level, Bytes& out);

#endif
