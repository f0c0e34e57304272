#include "PieceDeflate.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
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

// The two bytes of the zlib header as deflate writes them for this level (no
// preset dictionary).
void ZlibHeader(int level, unsigned char head[2])
{
  const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelFlags << 6);
  header += 31 - header % 31;
  head[0] = static_cast<unsigned char>(header >> 8);
  head[1] = static_cast<unsigned char>(header & 0xFF);
}

bool WriteTail(uLong adler, const Sink& sink)
{
  const unsigned char tail[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                 static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
  return sink(tail, 4);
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

  unsigned char head[2];
  ZlibHeader(level, head);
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

  return WriteTail(adler, sink);
}

struct StreamDeflater::State
{
  // A piece with the bytes that prime its window in front of it; the bytes
  // are dropped once it is deflated.
  struct Job
  {
    std::vector<unsigned char> bytes;
    Piece piece;
  };

  int level = 4;
  size_t pieceSize = 1;
  unsigned threads = 1;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> jobs; // a deque: jobs never move while workers hold them
  size_t nextJob = 0;   // the first job no worker has taken
  size_t pending = 0;   // jobs taken or waiting, not yet done
  bool stopping = false;
  bool finished = false;
  std::vector<std::thread> workers;
  std::vector<unsigned char> partial; // bytes of the next piece, not yet whole
  std::vector<unsigned char> window;  // the last 32 KB handed over

  void work()
  {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
      changed.wait(lock, [this] { return stopping || nextJob < jobs.size(); });
      if (nextJob >= jobs.size())
        return;
      Job& job = jobs[nextJob++];
      lock.unlock();
      DeflatePiece(job.piece, level);
      std::vector<unsigned char>().swap(job.bytes);
      lock.lock();
      --pending;
      changed.notify_all();
    }
  }

  // Queues one piece of exactly these bytes behind the window kept so far.
  void queue(const unsigned char* data, size_t size, bool last)
  {
    Job job;
    job.bytes.reserve(window.size() + size);
    job.bytes.insert(job.bytes.end(), window.begin(), window.end());
    job.bytes.insert(job.bytes.end(), data, data + size);
    job.piece.history = window.size();
    job.piece.begin = job.bytes.data() + window.size();
    job.piece.size = size;
    job.piece.last = last;
    const size_t keep = std::min(kWindow, job.bytes.size());
    window.assign(job.bytes.end() - static_cast<std::ptrdiff_t>(keep), job.bytes.end());

    std::unique_lock<std::mutex> lock(mutex);
    if (workers.size() < threads)
    {
      try
      {
        workers.emplace_back(&State::work, this);
      }
      catch (...)
      {
        // No thread to be had: the ones there are take the work.
      }
    }
    if (workers.empty())
    {
      // Not a single worker could start: this thread deflates the piece.
      lock.unlock();
      DeflatePiece(job.piece, level);
      std::vector<unsigned char>().swap(job.bytes);
      lock.lock();
      jobs.push_back(std::move(job));
      nextJob = jobs.size();
      return;
    }
    // A few pieces ahead of the workers at most: the caller waits, and the
    // bytes in hand stay a few pieces however large the stream grows.
    changed.wait(lock, [this] { return pending < 2 * size_t(threads); });
    jobs.push_back(std::move(job));
    ++pending;
    changed.notify_one();
  }

  ~State()
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers)
      worker.join();
  }
};

StreamDeflater::StreamDeflater(int level, size_t pieceSize, unsigned threads) : state(new State)
{
  state->level = level;
  state->pieceSize = std::max<size_t>(1, std::min<size_t>(pieceSize, size_t(1) << 30));
  state->threads = std::max(1u, threads);
}

StreamDeflater::~StreamDeflater() = default;

size_t StreamDeflater::pieceSize() const
{
  return state->pieceSize;
}

void StreamDeflater::add(const char* data, size_t size)
{
  State& s = *state;
  if (s.finished)
    return;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  if (!s.partial.empty())
  {
    const size_t take = std::min(size, s.pieceSize - s.partial.size());
    s.partial.insert(s.partial.end(), bytes, bytes + take);
    bytes += take;
    size -= take;
    if (s.partial.size() < s.pieceSize || size == 0)
      return; // not whole yet, or whole but perhaps the last
    s.queue(s.partial.data(), s.partial.size(), false);
    s.partial.clear();
  }
  // A piece is queued only once a byte follows it: the last piece of the
  // stream is the one finish() ends.
  while (size > s.pieceSize)
  {
    s.queue(bytes, s.pieceSize, false);
    bytes += s.pieceSize;
    size -= s.pieceSize;
  }
  s.partial.assign(bytes, bytes + size);
}

bool StreamDeflater::finish(const char* data, size_t size, const Sink& sink)
{
  State& s = *state;
  if (s.finished || s.level < 0 || s.level > 9)
    return false;
  add(data, size);
  s.finished = true;
  s.queue(s.partial.data(), s.partial.size(), true);
  std::vector<unsigned char>().swap(s.partial);
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&s] { return s.pending == 0; });
  }
  unsigned char head[2];
  ZlibHeader(s.level, head);
  if (!sink(head, 2))
    return false;
  uLong adler = 1;
  for (const State::Job& job : s.jobs)
  {
    if (!job.piece.ok || !sink(job.piece.out.data(), job.piece.out.size()))
      return false;
    adler = adler32_combine(adler, job.piece.adler, static_cast<z_off_t>(job.piece.size));
  }
  return WriteTail(adler, sink);
}
} // namespace pdfdeflate
