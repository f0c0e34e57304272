#pragma once
// The one writer of the text devices: text and numbers are appended to a
// buffer of the device's own and handed to the device's output stream in large
// pieces, instead of one formatted stream insertion per number and attribute.
//
// Writers open a WriterScope for what they write; when the outermost scope
// closes, the buffer goes out to the stream the device writes to at that
// moment, so a caller that swaps the stream between two writers (a comment
// body, a test) gets every byte in its place. Code that changes the stream
// while a scope is open calls Flush first.
//
// Numbers go through the formatter of OutputText.h, never through the
// stream's own formatting: nothing here reads or sets stream flags. A plain
// double is written in the document's number style (numbersFixed: "%.6f", else
// "%.6g"), which the document writer sets where its format says; other digits
// are asked for explicitly with FixedNumber.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "OutputText.h"

// A number in fixed notation with the given decimals.
struct FixedNumber
{
  double value;
  int decimals;
};

// A number in "%g" notation with the given significant digits.
struct GeneralNumber
{
  double value;
  int precision;
};

// A coordinate as p2x/p2y write it: fixed notation, trailing zeros dropped.
struct TrimmedNumber
{
  double value;
  int decimals;
};

class OutputWriter
{
public:
  // target: the device's stream pointer; it is read at every flush.
  explicit OutputWriter(std::ostream*& target)
    : target(target), storage(new char[kBufferSize]), pos(storage.get()), limit(storage.get() + kBufferSize)
  {
  }
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  void Write(std::string_view text)
  {
    if (text.size() > static_cast<std::size_t>(limit - pos))
    {
      Flush();
      // A text larger than the buffer (an embedded picture) goes out as it is.
      if (text.size() > kBufferSize / 2)
      {
        if (target != nullptr)
          target->write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
      }
    }
    std::memcpy(pos, text.data(), text.size());
    pos += text.size();
  }
  void Write(char c)
  {
    if (pos == limit)
      Flush();
    *pos++ = c;
  }
  void Write(double value)
  {
    Reserve(kNumberTextCapacity);
    pos = numbersFixed ? WriteFixedNumber(pos, value, 6) : WriteGeneralNumber(pos, value, 6);
  }
  void Write(FixedNumber n)
  {
    Reserve(kNumberTextCapacity);
    pos = WriteFixedNumber(pos, n.value, n.decimals);
  }
  void Write(GeneralNumber n)
  {
    Reserve(kNumberTextCapacity);
    pos = WriteGeneralNumber(pos, n.value, n.precision);
  }
  void Write(TrimmedNumber n)
  {
    Reserve(kNumberTextCapacity);
    pos = WriteTrimmedNumber(pos, n.value, n.decimals);
  }
  template <typename Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
  void Write(Integer value)
  {
    if constexpr (std::is_same_v<Integer, bool>)
      Write(value ? '1' : '0');
    else
    {
      Reserve(24);
      pos = std::to_chars(pos, limit, value).ptr;
    }
  }

  // A double as Write(double) would write it now.
  std::string NumberText(double value) const;

  // Everything written so far to the device's stream (dropped without one).
  void Flush()
  {
    if (pos == storage.get())
      return;
    if (target != nullptr)
      target->write(storage.get(), static_cast<std::streamsize>(pos - storage.get()));
    pos = storage.get();
  }
  bool Empty() const { return pos == storage.get(); }

  // Room for size bytes (at most kLargestClaim) at the end of the buffer,
  // which the caller fills directly and hands back with Commit(end): a whole
  // element made with one look at the room left instead of one per piece.
  char* Claim(std::size_t size)
  {
    Reserve(size);
    return pos;
  }
  void Commit(char* end) { pos = end; }
  static constexpr std::size_t kLargestClaim = (1 << 16) / 2;

  // The document's number style for plain doubles (see above).
  bool numbersFixed = false;

private:
  friend class WriterScope;
  void Reserve(std::size_t size)
  {
    if (static_cast<std::size_t>(limit - pos) < size)
      Flush();
  }

  // Large enough that the stream sees few calls, small enough to stay in cache.
  static constexpr std::size_t kBufferSize = 2 * kLargestClaim;
  std::ostream*& target;
  std::unique_ptr<char[]> storage;
  char* pos;
  char* limit;
  int depth = 0;
};

// What a writer writes through; see OutputWriter.
class WriterScope
{
public:
  explicit WriterScope(OutputWriter& writer) : writer(writer) { ++writer.depth; }
  ~WriterScope()
  {
    if (--writer.depth == 0)
      writer.Flush();
  }
  WriterScope(const WriterScope&) = delete;
  WriterScope& operator=(const WriterScope&) = delete;

  // Text (string, literal, view), a character, a number (integer, double in
  // the document's style, FixedNumber, GeneralNumber, TrimmedNumber).
  template <typename Value>
  WriterScope& operator<<(const Value& value)
  {
    writer.Write(value);
    return *this;
  }

  OutputWriter& Writer() { return writer; }

private:
  OutputWriter& writer;
};

// An element whose start tag was just written: its end tag follows when the
// scope closes, on every way out of the code that fills the element.
class ElementScope
{
public:
  ElementScope(OutputWriter& writer, const char* endTag) : writer(writer), endTag(endTag) {}
  ~ElementScope() { WriterScope(writer) << endTag; }
  ElementScope(const ElementScope&) = delete;
  ElementScope& operator=(const ElementScope&) = delete;

private:
  OutputWriter& writer;
  const char* endTag;
};
