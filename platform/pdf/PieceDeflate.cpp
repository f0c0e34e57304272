#include "PieceDeflate.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

namespace pdfdeflate
{
namespace
{
struct Piece
{
  const unsigned char* begin = nullptr;
  size_t size = 0;
  bool last = false;
  bool unusable = false; // its bytes could not be made: deflating fails
  std::vector<unsigned char> out;
  std::uint32_t adler = 1;
  bool ok = false;
};

// The compressor of one thread, made once for all its pieces (it allocates
// some hundreds of kilobytes), and its output room, as large as a piece.
class PieceCompressor
{
public:
  explicit PieceCompressor(int level) : level(level) {}
  ~PieceCompressor()
  {
    if (compressor)
      libdeflate_free_compressor(compressor);
  }
  PieceCompressor(const PieceCompressor&) = delete;
  PieceCompressor& operator=(const PieceCompressor&) = delete;

  // Deflates piece into raw deflate blocks ending on a byte boundary (the
  // last piece ends the deflate stream). Throws nothing: reports through
  // piece.ok.
  void run(Piece& piece) noexcept
  {
    piece.ok = false;
    if (piece.unusable)
      return;
    try
    {
      if (!compressor)
        compressor = libdeflate_alloc_compressor(level);
      if (!compressor)
        return;
      // The sync flush adds up to 5 bytes.
      const size_t room = libdeflate_deflate_compress_bound(compressor, piece.size) + 8;
      if (scratch.size() < room)
      {
        scratch.clear(); // nothing of it to keep
        scratch.resize(room);
      }
      static const unsigned char kNothing = 0;
      const unsigned char* in = piece.size > 0 ? piece.begin : &kNothing;
      size_t made = libdeflate_deflate_compress(compressor, in, piece.size, scratch.data(), scratch.size() - 8);
      if (made == 0 || (!piece.last && !EndWithSyncFlush(scratch.data(), made)))
        return;
      // Only what was made is kept: about two fifths of the room on page
      // content. A buffer used again grows with some room to spare, so
      // that it is soon large enough for every piece.
      if (piece.out.capacity() < made)
      {
        piece.out.clear();
        piece.out.reserve(made + made / 4);
      }
      piece.out.assign(scratch.data(), scratch.data() + made);
      piece.adler = libdeflate_adler32(1, in, piece.size);
      piece.ok = true;
    }
    catch (...)
    {
      piece.ok = false;
    }
  }

private:
  int level;
  libdeflate_compressor* compressor = nullptr;
  std::vector<unsigned char> scratch;
};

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

bool WriteTail(std::uint32_t adler, const Sink& sink)
{
  const unsigned char tail[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                 static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
  return sink(tail, 4);
}
} // namespace

unsigned DefaultThreads()
{
  // The thread that makes the data keeps a processor of its own; a machine of
  // two still deflates on two, so that a stream is cut into pieces (and its
  // bytes are the same) on every machine of more than one processor.
  const unsigned n = std::thread::hardware_concurrency();
  if (n <= 1)
    return 1;
  return std::max(2u, std::min(kMaxThreads, n - 1));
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

  std::vector<Piece> pieces;
  for (size_t offset = 0; offset < size || pieces.empty();)
  {
    Piece piece;
    piece.begin = data + offset;
    piece.size = std::min(pieceSize, size - offset);
    offset += piece.size;
    piece.last = offset == size;
    pieces.push_back(std::move(piece));
  }
  // Every thread takes the next piece nobody has taken, keeping one
  // compressor for all it takes; this thread also hands the deflated pieces
  // to the sink in order and drops them. No piece is taken further than a
  // few ahead of the last one handed over, so the deflated bytes in hand stay
  // a few pieces however large the data.
  const size_t ahead = 2 * size_t(threads);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> done(pieces.size(), 0);
  size_t next = 0;    // the first piece nobody has taken
  size_t written = 0; // pieces handed to the sink
  bool stopping = false;
  // Takes and deflates one piece when there is one to take; false otherwise.
  // Called with the lock held, which it gives up while deflating.
  auto takeOne = [&](std::unique_lock<std::mutex>& lock, PieceCompressor& compressor) {
    if (stopping || next == pieces.size() || next >= written + ahead)
      return false;
    const size_t index = next++;
    lock.unlock();
    compressor.run(pieces[index]);
    lock.lock();
    done[index] = 1;
    changed.notify_all();
    return true;
  };
  auto work = [&] {
    PieceCompressor compressor(level);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
      changed.wait(lock, [&] { return stopping || next == pieces.size() || next < written + ahead; });
      if (!takeOne(lock, compressor))
        return;
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < threads && i < pieces.size(); ++i)
  {
    try
    {
      workers.emplace_back(work);
    }
    catch (...)
    {
      break; // no more threads to be had: the ones there are take the work
    }
  }

  PieceCompressor compressor(level);
  uLong adler = 1;
  bool ok = true;
  for (size_t i = 0; ok && i < pieces.size(); ++i)
  {
    {
      std::unique_lock<std::mutex> lock(mutex);
      while (!done[i])
        if (!takeOne(lock, compressor))
          changed.wait(lock);
    }
    Piece& piece = pieces[i];
    ok = piece.ok && sink(piece.out.data(), piece.out.size());
    adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.size));
    std::vector<unsigned char>().swap(piece.out);
    std::lock_guard<std::mutex> lock(mutex);
    ++written;
    stopping = !ok;
    changed.notify_all();
  }
  for (std::thread& worker : workers)
    worker.join();
  return ok && WriteTail(adler, sink);
}

struct StreamDeflater::State
{
  // A piece and its bytes, which go back to be filled again once it is
  // deflated.
  struct Job
  {
    std::vector<unsigned char> bytes;
    Piece piece;
    bool done = false;
    // A packed job: its bytes are made from packed by expand on the thread
    // that deflates it.
    std::string packed;
    Expand expand = nullptr;
    std::string text;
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
  // Byte buffers of deflated jobs, for the next pieces: a few in turn
  // instead of a new one (fresh pages) per piece.
  std::vector<std::vector<unsigned char>> spare;
  // The same for the other buffers of a job: the text of a packed piece, its
  // packed bytes (taken back by the caller, see takeSpareText) and the
  // deflated bytes, each back to be used again once its job is done, so that
  // a long stream does not take fresh pages (and give them back) for every
  // piece.
  std::vector<std::string> spareTexts;
  std::vector<std::string> sparePacked;
  std::vector<std::vector<unsigned char>> spareOut;

  // Keeps a buffer for the next job, up to as many as jobs can be in hand.
  template <typename Buffer>
  void keep(std::vector<Buffer>& pool, Buffer& buffer)
  {
    if (buffer.capacity() == 0 || pool.size() > 2 * size_t(threads) + 2)
      return;
    buffer.clear();
    pool.push_back(std::move(buffer));
  }
  template <typename Buffer>
  static void reuse(std::vector<Buffer>& pool, Buffer& buffer)
  {
    if (pool.empty())
      return;
    buffer = std::move(pool.back());
    pool.pop_back();
  }
  // The bytes of the piece being filled.
  std::vector<unsigned char> filling;
  // Deflates pieces on this thread when not a single worker could start.
  std::unique_ptr<PieceCompressor> local;
  bool packing = false; // packed jobs were queued: no plain bytes follow

  void work()
  {
    PieceCompressor compressor(level);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
      changed.wait(lock, [this] { return stopping || nextJob < jobs.size(); });
      if (stopping)
        return; // the stream was given up: what is left is not wanted
      runNext(lock, compressor);
    }
  }

  // Deflates the first job nobody has taken (there is one). Called with the
  // lock held, which it gives up while deflating.
  void runNext(std::unique_lock<std::mutex>& lock, PieceCompressor& compressor)
  {
    const size_t index = nextJob++;
    Job& job = jobs[index];
    if (job.expand != nullptr)
      reuse(spareTexts, job.text);
    reuse(spareOut, job.piece.out);
    lock.unlock();
    if (job.expand != nullptr)
      preparePacked(job);
    compressor.run(job.piece);
    lock.lock();
    keep(spare, job.bytes);
    keep(spareTexts, job.text);
    keep(sparePacked, job.packed);
    std::string().swap(job.text);
    std::string().swap(job.packed);
    job.done = true;
    --pending;
    changed.notify_all();
  }

  // Makes the bytes of a packed job, on the thread that deflates it: every
  // thread expands at once, each piece standing on its own.
  static void preparePacked(Job& job)
  {
    bool expanded = true;
    try
    {
      job.expand(job.packed, job.text);
    }
    catch (...)
    {
      expanded = false; // out of memory: the piece fails
    }
    job.piece.begin = reinterpret_cast<const unsigned char*>(job.text.data());
    job.piece.size = job.text.size();
    job.piece.unusable = !expanded;
  }

  size_t filled() const { return filling.size(); }

  // A buffer for the next piece.
  void startPiece()
  {
    std::vector<unsigned char> next;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!spare.empty())
      {
        next = std::move(spare.back());
        spare.pop_back();
      }
    }
    next.clear();
    next.reserve(pieceSize);
    filling.swap(next);
  }

  // Queues the piece filled so far and starts the next one behind it.
  void queueFilling(bool last)
  {
    Job job;
    job.bytes = std::move(filling);
    job.piece.begin = job.bytes.data();
    job.piece.size = job.bytes.size();
    job.piece.last = last;
    if (!last)
      startPiece();
    else
      filling.clear();
    submit(std::move(job));
  }

  // Queues packed bytes as the next piece. The first packed piece takes the
  // plain bytes filled so far as a piece of their own.
  void queuePacked(std::string&& packed, Expand expand, bool last)
  {
    Job job;
    if (!packing)
    {
      if (filled() > 0)
        queueFilling(false);
      std::vector<unsigned char>().swap(filling);
      packing = true;
    }
    job.packed = std::move(packed);
    job.expand = expand;
    job.piece.last = last;
    submit(std::move(job));
  }

  void submit(Job&& job)
  {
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
      jobs.push_back(std::move(job));
      ++pending;
      if (!local)
        local.reset(new PieceCompressor(level));
      runNext(lock, *local);
      return;
    }
    // A few pieces ahead of the workers at most: the caller waits, and the
    // bytes in hand stay a few pieces however large the stream grows.
    changed.wait(lock, [this] { return pending < 2 * size_t(threads); });
    jobs.push_back(std::move(job));
    ++pending;
    changed.notify_one();
  }

  // Hands the pieces to the sink as they are done, in order, between the
  // zlib header and the adler32 of the whole. This thread, with nothing left
  // to make, deflates pieces nobody has taken yet instead of only waiting.
  bool drain(const Sink& sink)
  {
    unsigned char head[2];
    ZlibHeader(level, head);
    if (!sink(head, 2))
      return false;
    uLong adler = 1;
    for (Job& job : jobs)
    {
      {
        std::unique_lock<std::mutex> lock(mutex);
        while (!job.done)
        {
          if (nextJob < jobs.size())
          {
            if (!local)
              local.reset(new PieceCompressor(level));
            runNext(lock, *local);
          }
          else
            changed.wait(lock);
        }
      }
      if (!job.piece.ok || !sink(job.piece.out.data(), job.piece.out.size()))
        return false;
      adler = adler32_combine(adler, job.piece.adler, static_cast<z_off_t>(job.piece.size));
      {
        std::lock_guard<std::mutex> lock(mutex);
        keep(spareOut, job.piece.out);
      }
      std::vector<unsigned char>().swap(job.piece.out);
    }
    return WriteTail(adler, sink);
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
  if (s.finished || s.packing)
    return;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  while (size > 0)
  {
    // A whole piece is queued only once a byte follows it: the last piece of
    // the stream is the one finish() ends.
    if (s.filled() == s.pieceSize)
      s.queueFilling(false);
    if (s.filling.capacity() < s.pieceSize)
      s.filling.reserve(s.pieceSize);
    const size_t take = std::min(size, s.pieceSize - s.filled());
    s.filling.insert(s.filling.end(), bytes, bytes + take);
    bytes += take;
    size -= take;
  }
}

std::string StreamDeflater::takeSpareText()
{
  State& s = *state;
  std::string text;
  std::lock_guard<std::mutex> lock(s.mutex);
  State::reuse(s.sparePacked, text);
  return text;
}

void StreamDeflater::addPacked(std::string&& packed, Expand expand)
{
  State& s = *state;
  if (s.finished || expand == nullptr)
    return;
  s.queuePacked(std::move(packed), expand, false);
}

bool StreamDeflater::finish(const char* data, size_t size, const Sink& sink)
{
  State& s = *state;
  if (s.finished || s.packing || s.level < 0 || s.level > 9)
    return false;
  add(data, size);
  s.finished = true;
  s.queueFilling(true);
  return s.drain(sink);
}

bool StreamDeflater::finishPacked(std::string&& packed, Expand expand, const Sink& sink)
{
  State& s = *state;
  if (s.finished || expand == nullptr || s.level < 0 || s.level > 9)
    return false;
  s.finished = true;
  s.queuePacked(std::move(packed), expand, true);
  return s.drain(sink);
}
} // namespace pdfdeflate
