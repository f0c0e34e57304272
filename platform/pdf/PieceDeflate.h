// Deflating a large stream on several threads. The data is cut into pieces
// that are deflated at once, each on its own by libdeflate (which deflates a
// whole buffer several times faster than zlib, and smaller), every piece but
// the last then turned to end on a byte boundary without ending the stream,
// as a zlib sync flush ends it: its last block no longer marked the last, and
// an empty stored block behind it. The pieces joined behind one zlib header,
// with the adler32 of the whole data at the end, are ONE valid zlib stream:
// any reader inflates it as it inflates a stream deflated in one go, and gets
// exactly the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pdfdeflate
{
// Receives the compressed stream in order, piece by piece; false stops the work.
using Sink = std::function<bool(const unsigned char* bytes, size_t size)>;

// Turns packed bytes into the bytes of the stream they stand for, appending
// them to text. Runs on the deflating threads, several at once.
using Expand = void (*)(const std::string& packed, std::string& text);

// The most threads one stream is deflated on: beyond that a stream's data
// is rarely made fast enough to keep them busy, and the pieces in hand grow
// with the count.
constexpr unsigned kMaxThreads = 16;

// Levels are those of libdeflate from 0 (stored) to 9; the zlib header
// carries the level class zlib would give them.

// The number of threads worth using on this machine: one fewer than its
// processors (the thread making the data keeps one), at most kMaxThreads; 2
// on a machine of two and 1 on a machine of one.
unsigned DefaultThreads();

// Writes the zlib stream of data[0, size) to sink: pieces of pieceSize bytes
// (the last may be shorter) deflated on `threads` threads, at most a few of
// them per thread deflated and not yet handed to the sink. False when deflate failed (out of memory, bad level) or the sink
// refused; what reached the sink is then incomplete.
bool DeflateInPieces(const unsigned char* data, size_t size, int level, size_t pieceSize, unsigned threads,
                     const Sink& sink);

// The same zlib stream for data that is still being made: whole pieces are
// handed over as they fill and deflated on worker threads at once, so that
// making the data and deflating it overlap, and the data handed over need not
// be kept. finish() deflates the rest and gives the stream to the sink; for
// the same data and piece size it is byte for byte what DeflateInPieces writes.
class StreamDeflater
{
public:
  StreamDeflater(int level, size_t pieceSize, unsigned threads);
  ~StreamDeflater();
  StreamDeflater(const StreamDeflater&) = delete;
  StreamDeflater& operator=(const StreamDeflater&) = delete;

  size_t pieceSize() const;
  // Takes data[0, size) as the next bytes of the stream. Waits while the
  // workers are more than a few pieces behind, so the bytes in hand stay
  // bounded. Nothing may be added after finish.
  void add(const char* data, size_t size);
  // data[0, size) are the last bytes; writes the whole stream to sink. False
  // when deflate failed or the sink refused (what reached the sink is then
  // incomplete), or when called twice or after packed bytes.
  bool finish(const char* data, size_t size, const Sink& sink);

  // The next bytes of the stream in a packed form that expand turns into
  // them, on the deflating threads: so the making of the bytes, not only
  // their deflating, leaves the caller's thread. Each packed part is one
  // piece (of the size its expansion has).
  // Once packed bytes were added, add() takes no plain bytes any more.
  void addPacked(std::string&& packed, Expand expand);
  // An empty string with room (the packed bytes of a piece already
  // expanded, given back), or a new string when none is left: the room of
  // the next packed part, without fresh pages.
  std::string takeSpareText();
  // The last bytes, packed; writes the whole stream to sink as finish() does.
  bool finishPacked(std::string&& packed, Expand expand, const Sink& sink);

private:
  struct State;
  std::unique_ptr<State> state;
};

// The bit positions, counted from the lowest bit of data[0], where the last
// block of the raw deflate stream data[0, size) begins and where it ends
// (after its end code or its stored bytes). False when data does not hold a
// whole deflate stream.
bool FindLastBlock(const unsigned char* data, size_t size, std::uint64_t& lastBlockBit, std::uint64_t& endBit);

// Turns the whole raw deflate stream data[0, size) into the blocks of a
// stream that goes on: the last block no longer marked the last, and the
// empty stored block of a sync flush behind it, so that more blocks may
// follow from the next byte on. data has room for 5 more bytes; size is the
// new length. False (data unchanged) when FindLastBlock fails.
bool EndWithSyncFlush(unsigned char* data, size_t& size);
} // namespace pdfdeflate
