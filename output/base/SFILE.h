#pragma once
// SFILE: the one file object through which the devices write their documents
// and read their plain-text side files (the unmapped-font list). A device owns
// one as the first base of TRANS_BASE2.

#include <cstddef>
#include <fstream>
#include <istream>

#include "FileWriteBuffer.h"

class SFILE
{
public:
  SFILE();
  ~SFILE();
  SFILE(const SFILE&) = delete;
  SFILE& operator=(const SFILE&) = delete;

  // 0 on success, 1 on failure (never negative). write != 0 opens for output,
  // creating or truncating, and refuses the run's input under any name (that
  // refusal alone is logged); 0 opens an existing file for input. An open
  // file is closed first.
  int Open(const char* name, int write);

  // Reads the next line into buffer (which must hold max + 1 bytes) without its
  // line end; blank lines are skipped. A line longer than max characters comes
  // in pieces. Returns the number of characters stored; 0 when no line is left.
  int ReadLine(char* buffer, int max);

  // The stream the devices write through; writes on a closed file are dropped.
  std::iostream* GetStream() { return &stream; }

  // Flushes and closes; does nothing when the file is not open. False when a
  // write since Open failed or the rest of the buffer could not go out (a full
  // disk shows only here): the file on disk is then incomplete.
  bool Close();

  bool IsOpen() const { return open; }

protected:
  // Declared before the stream, which reads or writes through one of them
  // until it is closed.
  std::filebuf readBuffer;
  FileWriteBuffer writeBuffer;
  std::iostream stream{nullptr};
  bool open = false;
};
