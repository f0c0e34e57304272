#pragma once
// Base64 text (RFC 4648, "=" padding) in lines of 72 characters, for data
// addresses of embedded images.

#include <cstdint>
#include <iosfwd>

bool setBase64Output(std::ostream& stream);
// The same for an output file object that hands out its stream (GetStream());
// returns 1.
template <class OutputFile>
int setBase64Target(OutputFile& file)
{
  setBase64Output(*file.GetStream());
  return 1;
}
// 0 encoded, 1 cannot be opened, 2 read error (the lines written so far stay).
int base64_encode(const char* fileName);
int base64EncodeFile(const char* fileName); // same as base64_encode
int base64_encode_buffer(const unsigned char* bytes, int64_t length);
