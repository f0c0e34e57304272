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

#include <cstdint>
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
  explicit OutputWriter(std::ostream*& target) : target(target) {}
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  void Write(std::string_view text)
  {
    buffer.append(text.data(), text.size());
    if (buffer.size() >= kFlushSize)
      Flush();
  }
  void Write(char c) { buffer.push_back(c); }
  void Write(double value)
  {
    char* end = numbersFixed ? WriteFixedNumber(number, value, 6) : WriteGeneralNumber(number, value, 6);
    buffer.append(number, end);
  }
  void Write(FixedNumber n) { buffer.append(number, WriteFixedNumber(number, n.value, n.decimals)); }
  void Write(GeneralNumber n) { buffer.append(number, WriteGeneralNumber(number, n.value, n.precision)); }
  void Write(TrimmedNumber n) { buffer.append(number, WriteTrimmedFixed(number, n.value, n.decimals)); }
  template <typename Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
  void Write(Integer value)
  {
    if constexpr (std::is_same_v<Integer, bool>)
      buffer.push_back(value ? '1' : '0');
    else if constexpr (std::is_signed_v<Integer>)
      WriteInteger(static_cast<long long>(value));
    else
      WriteUnsigned(static_cast<unsigned long long>(value));
  }

  // A double as Write(double) would write it now.
  std::string NumberText(double value) const;

  // Everything written so far to the device's stream (dropped without one).
  void Flush();
  bool Empty() const { return buffer.empty(); }

  // The document's number style for plain doubles (see above).
  bool numbersFixed = false;

private:
  friend class WriterScope;
  void WriteInteger(long long value);
  void WriteUnsigned(unsigned long long value);

  // Large enough that the stream sees few calls, small enough to stay in cache.
  static constexpr std::size_t kFlushSize = 1 << 16;
  std::ostream*& target;
  std::string buffer;
  int depth = 0;
  char number[kNumberTextCapacity];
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
