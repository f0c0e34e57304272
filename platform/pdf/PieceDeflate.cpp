#include "PieceDeflate.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include <zlib.h>

namespace pdfdeflate
{
namespace
{
const size_t kWindow = 32768; // the deflate window: no match reaches further back

struct Piece
{
  const unsigned char* begin = nullptr;
  size_t size = 0;
  size_t history = 0; // bytes before begin that prime the window
  bool last = false;
  std::vector<unsigned char> out;
  uLong adler = 1;
  bool ok = false;
};

// One piece into raw deflate blocks; runs on a worker thread, so it throws
// nothing and reports through piece.ok.
void DeflatePiece(Piece& piece, int level) noexcept
{
  try
  {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return;
    bool ok = true;
    if (piece.history > 0)
      ok = deflateSetDictionary(&zs, piece.begin - piece.history, static_cast<uInt>(piece.history)) == Z_OK;
    // deflateBound does not count the sync flush's empty stored block.
    piece.out.resize(deflateBound(&zs, static_cast<uLong>(piece.size)) + 16);
    zs.next_in = const_cast<unsigned char*>(piece.begin);
    zs.avail_in = static_cast<uInt>(piece.size);
    const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    while (ok)
    {
      zs.next_out = piece.out.data() + zs.total_out;
      zs.avail_out = static_cast<uInt>(piece.out.size() - zs.total_out);
      const int status = deflate(&zs, flush);
      if (status == Z_STREAM_END || (status == Z_OK && flush == Z_SYNC_FLUSH && zs.avail_out > 0))
        break; // all in, and the flush completed (output room left over)
      if (status != Z_OK && status != Z_BUF_ERROR)
        ok = false;
      else
        piece.out.resize(piece.out.size() * 2);
    }
    const uLong produced = zs.total_out;
    deflateEnd(&zs);
    if (!ok || zs.avail_in != 0)
      return;
    piece.out.resize(produced);
    piece.adler = adler32(1, piece.begin, static_cast<uInt>(piece.size));
    piece.ok = true;
  }
  catch (...)
  {
    piece.ok = false;
  }
}
} // namespace

unsigned DefaultThreads()
{
  const unsigned n = std::thread::hardware_concurrency();
  return std::max(1u, std::min(8u, n));
}

bool DeflateInPieces(const unsigned char* data, size_t size, int level, size_t pieceSize, unsigned threads,
                     const Sink& sink)
{
  if (level < 0 || level > 9)
    return false;
  // avail_in is 32 bits wide: no piece may outgrow it.
  pieceSize = std::max<size_t>(1, std::min<size_t>(pieceSize, size_t(1) << 30));
  threads = std::max(1u, threads);

  // The zlib header as deflate writes it for this level (no preset dictionary).
  const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelFlags << 6);
  header += 31 - header % 31;
  const unsigned char head[2] = {static_cast<unsigned char>(header >> 8), static_cast<unsigned char>(header & 0xFF)};
  if (!sink(head, 2))
    return false;

  uLong adler = 1;
  size_t offset = 0;
  std::vector<Piece> batch;
  std::vector<std::thread> workers;
  do
  {
    batch.clear();
    for (unsigned i = 0; i < threads && (offset < size || (size == 0 && batch.empty())); ++i)
    {
      Piece piece;
      piece.begin = data + offset;
      piece.size = std::min(pieceSize, size - offset);
      piece.history = std::min(offset, kWindow);
      offset += piece.size;
      piece.last = offset == size;
      batch.push_back(std::move(piece));
    }
    workers.clear();
    // The first piece of a batch runs on this thread, the others beside it.
    for (size_t i = 1; i < batch.size(); ++i)
    {
      try
      {
        workers.emplace_back(DeflatePiece, std::ref(batch[i]), level);
      }
      catch (...)
      {
        DeflatePiece(batch[i], level); // no thread to be had: the piece is deflated here
      }
    }
    if (!batch.empty())
      DeflatePiece(batch[0], level);
    for (std::thread& worker : workers)
      worker.join();
    for (const Piece& piece : batch)
    {
      if (!piece.ok || !sink(piece.out.data(), piece.out.size()))
        return false;
      adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.size));
    }
  } while (offset < size);

  const unsigned char tail[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                 static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
  return sink(tail, 4);
}
} // namespace pdfdeflate
