#include "SFILE.h"

#include "OutputFiles.h"

SFILE::SFILE() = default;

SFILE::~SFILE()
{
  Close();
}

int SFILE::Open(const char* name, int write)
{
  Close();
  stream.rdbuf(nullptr);
  open = false;
  if (name == nullptr || *name == '\0')
    return 1;
  // Writes go through buffers of a megabyte (FileWriteBuffer): through a
  // stream's default buffer of a few kilobytes a drawing of many layers
  // became one system call for every few of them.
  if (write != 0)
    open = !refusesInputFile(name) && writeBuffer.Open(name);
  else
    open = readBuffer.open(name, std::ios::in) != nullptr;
  if (open)
    stream.rdbuf(write != 0 ? static_cast<std::streambuf*>(&writeBuffer) : &readBuffer);
  return open ? 0 : 1;
}

int SFILE::ReadLine(char* buffer, int max)
{
  if (buffer == nullptr)
    return 0;
  buffer[0] = '\0';
  if (!open || max <= 0 || !stream.good())
    return 0;

  // Blank lines and the line end left behind by the previous call are skipped,
  // so a CR LF pair never yields an empty line.
  int c = stream.get();
  while (c == '\r' || c == '\n')
    c = stream.get();
  if (c == std::char_traits<char>::eof())
    return 0;

  int length = 0;
  for (;;) {
    if (c == '\r' || c == '\n' || c == std::char_traits<char>::eof())
      break;
    buffer[length++] = static_cast<char>(c);
    if (length >= max)
      break; // the rest of the line comes with the next call
    c = stream.get();
  }
  buffer[length] = '\0';
  return length;
}

bool SFILE::Close()
{
  if (!open)
    return true;
  stream.flush();
  bool written = !stream.fail();
  if (stream.rdbuf() == &writeBuffer)
    written = writeBuffer.Close() && written;
  else
    readBuffer.close();
  // Until the next Open the stream has no file: what is written is dropped.
  stream.rdbuf(nullptr);
  open = false;
  return written;
}
