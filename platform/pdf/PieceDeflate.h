// Deflating a large stream on several threads. The data is cut into pieces
// that are deflated at once, each into raw deflate blocks primed with the 32 KB
// of data before it and ending on a byte boundary (a sync flush), so that the
// pieces joined behind one zlib header, with the adler32 of the whole data at
// the end, are ONE valid zlib stream: any reader inflates it as it inflates a
// stream deflated in one go, and gets exactly the same bytes.
#pragma once

#include <cstddef>
#include <functional>

namespace pdfdeflate
{
// Receives the compressed stream in order, piece by piece; false stops the work.
using Sink = std::function<bool(const unsigned char* bytes, size_t size)>;

// The number of threads worth using on this machine (at least 1, at most 8:
// the rest of the machine is left to other work).
unsigned DefaultThreads();

// Writes the zlib stream of data[0, size) to sink: pieces of pieceSize bytes
// (the last may be shorter), at most `threads` of them in memory and in work
// at a time. False when deflate failed (out of memory, bad level) or the sink
// refused; what reached the sink is then incomplete.
bool DeflateInPieces(const unsigned char* data, size_t size, int level, size_t pieceSize, unsigned threads,
                     const Sink& sink);
} // namespace pdfdeflate
