// The compression calls the format units need: zlib streams, gzip members
// and raw deflate data, always of whole buffers, and the CRC-32.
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
// The same, with what it makes appended to `out`, which keeps what it held
// (also on failure).
FormatError inflateStreamAppend(ByteSpan compressed, std::size_t limit, Bytes& out, std::size_t* used);

// Compresses `data` into one zlib stream at `level` (zlib's scale: 0-9, or
// -1 for zlib's default), never larger than zlib's own stream at that level
// would be.
FormatError deflateStream(ByteSpan data, int level, Bytes& out);

// One whole gzip member ending exactly at the end of `compressed`; its size
// from the member's trailer. TooLarge past `limit`, InflateFailed when it does
// not inflate or its CRC or size do not match.
FormatError inflateGzip(ByteSpan compressed, std::size_t limit, Bytes& out);
// Compresses `data` into one gzip member at `level` (zlib's scale, 0-9), with
// `header` (10 bytes, flags 0) as its header: the one the file had.
FormatError deflateGzip(ByteSpan data, int level, const std::uint8_t* header, Bytes& out);

// Raw deflate data (no wrapper), as a zip entry of method 8 holds it: it
// must make exactly `expectedSize` bytes and end exactly at the end of
// `compressed`. InflateFailed otherwise.
FormatError inflateRawExact(ByteSpan compressed, std::size_t expectedSize, Bytes& out);
// Compresses `data` into raw deflate data at `level` (zlib's scale, 0-9; 0
// writes stored blocks).
FormatError deflateRaw(ByteSpan data, int level, Bytes& out);

// The CRC-32 (the zip's and gzip's) of `data`.
std::uint32_t crc32Of(ByteSpan data);

#endif
