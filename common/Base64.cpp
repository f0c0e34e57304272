/*
 * Encodes a file or a buffer as Base64, three bytes to four characters, gathering them in a
 * pending line that goes to the chosen stream when full. Stream and line are shared by all calls,
 * so encodings must not overlap. The stream is kept by address: it has to be set first and outlive
 * the encoding.
 */
#include "Base64.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const size_t kLineLength = 72;

std::ostream* output = nullptr;
std::string pendingLine;

void flushLine()
{
  // Without a stream the line is dropped, and the encoders still return 0.
  if (output)
    *output << pendingLine << std::endl;
  pendingLine.clear();
}

void putChar(char c)
{
  // Flushing waits for the 73rd character, so a text of exactly 72 leaves its line to finish() and
  // no empty line follows.
  if (pendingLine.size() >= kLineLength)
    flushLine();
  pendingLine += c;
}

void encodeGroup(const unsigned char* b, size_t count)
{
  // Missing bytes count as 0. The single byte 77 gives indexes 19 and 16, then padding: "TQ==".
  const unsigned b0 = b[0], b1 = count > 1 ? b[1] : 0, b2 = count > 2 ? b[2] : 0;
  putChar(kAlphabet[b0 >> 2]);
  putChar(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
  putChar(count > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=');
  putChar(count > 2 ? kAlphabet[b2 & 63] : '=');
}

void finish()
{
  if (!pendingLine.empty())
    flushLine();
}

} // namespace

bool setBase64Output(std::ostream& stream)
{
  output = &stream;
  pendingLine.clear();
  return true;
}

int base64_encode(const char* fileName)
{
  FILE* in = fileName ? std::fopen(fileName, "rb") : nullptr;
  if (!in)
    return 1;
  pendingLine.clear();
  // Room for a full read plus the two bytes at most that a group can leave over.
  unsigned char block[256 + 2];
  size_t carry = 0; // bytes of an unfinished group kept for the next block
  bool readError = false;
  for (;;) {
    const size_t got = std::fread(block + carry, 1, 256, in);
    if (got == 0) {
      readError = std::ferror(in) != 0;
      break;
    }
    // A first read of 256 encodes 255 and carries 1; the next makes 257 and carries 2; the third
    // makes 258 and carries none.
    const size_t total = carry + got;
    const size_t whole = total - total % 3;
    for (size_t i = 0; i < whole; i += 3)
      encodeGroup(block + i, 3);
    carry = total - whole;
    for (size_t i = 0; i < carry; ++i)
      block[i] = block[whole + i];
  }
  std::fclose(in);
  // A failed read is the caller's to report; the process goes on.
  if (readError) {
    finish();
    return 2;
  }
  if (carry > 0)
    encodeGroup(block, carry);
  finish();
  return 0;
}

int base64EncodeFile(const char* fileName) { return base64_encode(fileName); }

int base64_encode_buffer(const unsigned char* bytes, int64_t length)
{
  pendingLine.clear();
  if (!bytes || length <= 0)
    return 0;
  int64_t i = 0;
  for (; i + 3 <= length; i += 3)
    encodeGroup(bytes + i, 3);
  if (i < length)
    encodeGroup(bytes + i, size_t(length - i));
  finish();
  return 0;
}
