/*
 * Gives an output stream a file descriptor to write to through two alternating buffers. The stream
 * fills the current one as its put area; once it is full, HandOver passes it to the thread in Run
 * and switches to the other. HandOver first waits until the thread is idle, so at most one piece
 * is outstanding and pieces stay in order. The mutex guards the pending piece and the busy,
 * stopping and failed flags, while the put area, filling and handed belong to the calling thread.
 */
#include "FileWriteBuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

FileWriteBuffer::FileWriteBuffer() = default;

// The result of Close is dropped here, so a caller that must know whether the file is complete has
// to call Close itself.
FileWriteBuffer::~FileWriteBuffer()
{
  Close();
}

bool FileWriteBuffer::Open(const char* name)
{
  Close();
  if (name == nullptr || *name == '\0')
    return false;
  // The permissions a stream's open gives a new file (0666 less the umask).
  fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  // The buffers outlive Close, so a second Open reuses them.
  for (auto& buffer : buffers)
    if (!buffer)
      buffer.reset(new char[kBufferBytes]);
  filling = 0;
  handed = 0;
  failed = false;
  setp(buffers[0].get(), buffers[0].get() + kBufferBytes);
  return true;
}

bool FileWriteBuffer::Close()
{
  if (fd < 0)
    return true;
  // The order matters: the rest is written, then the thread is joined, and only then is the
  // descriptor closed, so no write can meet a closed one.
  bool written = Drain();
  if (writer.joinable())
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    writer.join();
    // Reset so that a thread started after a later Open does not end at once.
    stopping = false;
  }
  // close stands first in the expression so that it runs even when an earlier write failed.
  written = (::close(fd) == 0) && written;
  fd = -1;
  failed = false;
  setp(nullptr, nullptr);
  return written;
}

bool FileWriteBuffer::WriteAll(int fd, const char* data, std::size_t size)
{
  while (size > 0)
  {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (n == 0)
      return false; // no progress: the device takes nothing more
    // If 600 of 1000 bytes were taken, the next round offers the remaining 400.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void FileWriteBuffer::WaitIdle(std::unique_lock<std::mutex>& lock)
{
  changed.wait(lock, [this] { return !busy; });
}

bool FileWriteBuffer::HandOver(bool byWriter)
{
  if (fd < 0)
    return false;
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  std::unique_lock<std::mutex> lock(mutex);
  // Once idle, the other buffer is free for refilling and failed covers the pieces handed over
  // before.
  WaitIdle(lock);
  if (failed)
    return false;
  if (size == 0)
    return true;
  char* const data = buffers[filling].get();
  // The new thread blocks on the mutex held here, so it first looks at the flags after the piece
  // has been set up.
  if (byWriter && !writer.joinable())
  {
    try
    {
      writer = std::thread([this] { Run(); });
    }
    catch (const std::system_error&)
    {
      // No thread to be had: the piece is written here and now.
    }
  }
  if (byWriter && writer.joinable())
  {
    pending = data;
    pendingSize = size;
    busy = true;
    lock.unlock();
    changed.notify_all();
  }
  else if (!WriteAll(fd, data, size))
  {
    failed = true;
    return false;
  }
  // Counted at hand-over, possibly before the bytes are written; seekoff relies on this to tell
  // the position without waiting.
  handed += static_cast<std::int64_t>(size);
  filling ^= 1;
  setp(buffers[filling].get(), buffers[filling].get() + kBufferBytes);
  return true;
}

void FileWriteBuffer::Run()
{
  std::unique_lock<std::mutex> lock(mutex);
  for (;;)
  {
    changed.wait(lock, [this] { return busy || stopping; });
    // busy is tested before stopping is obeyed, so a piece already handed over is still written.
    if (!busy)
      return; // stopping, nothing left
    const char* const data = pending;
    const std::size_t size = pendingSize;
    const bool earlierFailure = failed;
    lock.unlock();
    // After a failure later pieces are skipped, so no bytes land behind a gap.
    const bool ok = earlierFailure || WriteAll(fd, data, size);
    lock.lock();
    if (!ok)
      failed = true;
    busy = false;
    pending = nullptr;
    changed.notify_all();
  }
}

bool FileWriteBuffer::Drain()
{
  // Whoever waits for the last piece may as well write it.
  if (!HandOver(false))
    return false;
  std::unique_lock<std::mutex> lock(mutex);
  WaitIdle(lock);
  return !failed;
}

FileWriteBuffer::int_type FileWriteBuffer::overflow(int_type c)
{
  if (fd < 0)
    return traits_type::eof();
  if (pptr() == epptr() && !HandOver(true))
    return traits_type::eof();
  // With eof as argument only room was asked for; not_eof reports success without storing a
  // character.
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FileWriteBuffer::xsputn(const char* text, std::streamsize size)
{
  if (fd < 0 || size <= 0)
    return 0;
  std::streamsize done = 0;
  // A text of three buffer lengths put into an empty buffer is copied in three pieces with two
  // hand-overs; the last piece stays until the next write or flush.
  while (done < size)
  {
    if (pptr() == epptr() && !HandOver(true))
      break;
    const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
    const std::size_t piece = std::min(room, static_cast<std::size_t>(size - done));
    std::memcpy(pptr(), text + done, piece);
    // pbump takes an int: a piece is at most one buffer.
    pbump(static_cast<int>(piece));
    done += static_cast<std::streamsize>(piece);
  }
  return done;
}

int FileWriteBuffer::sync()
{
  if (fd < 0)
    return -1;
  return Drain() ? 0 : -1;
}

FileWriteBuffer::pos_type FileWriteBuffer::seekoff(off_type offset, std::ios_base::seekdir from,
                                                   std::ios_base::openmode which)
{
  if (fd < 0 || !(which & std::ios_base::out))
    return pos_type(off_type(-1));
  // With 1048576 bytes handed over and 10 in the buffer, the position told is 1048586.
  if (offset == 0 && from == std::ios_base::cur)
    return pos_type(off_type(handed + (pptr() - pbase())));
  // The buffered bytes belong at the old position, so they must be written before lseek moves the
  // descriptor's offset.
  if (!Drain())
    return pos_type(off_type(-1));
  const int whence = from == std::ios_base::beg ? SEEK_SET : from == std::ios_base::cur ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (at < 0)
    return pos_type(off_type(-1));
  handed = static_cast<std::int64_t>(at);
  return pos_type(off_type(at));
}

FileWriteBuffer::pos_type FileWriteBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
  return seekoff(off_type(position), std::ios_base::beg, which);
}
