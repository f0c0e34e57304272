#pragma once
// The stream buffer the devices' output files are written through. The
// system's copy of a written piece into its page cache cost as much as making
// the text of a large drawing did: here two buffers take turns, and while the
// device fills one, a thread of the file's own hands the other to the system.
// A file that never fills a buffer is written at its close without a thread.
//
// Writing is in order and complete: a piece the system takes only in part is
// written on until it is whole. A failed write is remembered: every write
// after it fails, the stream sees the failure at the next flush (or the next
// buffer that fills), and Close reports it. A flush (sync) returns when every
// byte so far is with the system, so the file can be read at that moment.
// Seeking flushes first; telling the position does not.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <streambuf>
#include <thread>

class FileWriteBuffer : public std::streambuf
{
public:
  static constexpr std::size_t kBufferBytes = std::size_t(1) << 20;

  FileWriteBuffer();
  ~FileWriteBuffer() override;
  FileWriteBuffer(const FileWriteBuffer&) = delete;
  FileWriteBuffer& operator=(const FileWriteBuffer&) = delete;

  // Creates or truncates name for writing; false when it cannot be opened.
  // An open file is closed first.
  bool Open(const char* name);
  // Writes the rest and closes; false when any write since Open failed or the
  // file could not be closed. Nothing to do (true) when not open.
  bool Close();
  bool IsOpen() const { return fd >= 0; }

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
  // The filled part of the current buffer to the file, by the thread when
  // byWriter (started at the first such call), else here once the thread is
  // idle; false once a write failed.
  bool HandOver(bool byWriter);
  // Returns when every byte handed over is written; false once a write failed.
  bool Drain();
  void WaitIdle(std::unique_lock<std::mutex>& lock);
  void Run();
  static bool WriteAll(int fd, const char* data, std::size_t size);

  int fd = -1;
  std::unique_ptr<char[]> buffers[2];
  int filling = 0;
  // The file position after every byte handed over (or sought to).
  std::int64_t handed = 0;

  std::thread writer;
  std::mutex mutex;
  std::condition_variable changed;
  const char* pending = nullptr; // what the writer is to write, when busy
  std::size_t pendingSize = 0;
  bool busy = false;
  bool stopping = false;
  bool failed = false;
};
