#pragma once
// Path data as both SVG devices write it, straight into room claimed from the
// writer (OutputWriter::Claim): a move and a segment each store at most
// kSvgPieceRoom bytes and return the end of what they wrote.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "NumberText.h"

constexpr std::size_t kSvgPieceRoom = 2 * kNumberTextCapacity + 8;

// Where canvas coordinates are written from: x from the left edge, y down
// from the top edge, with precision decimals.
struct SvgPathFrame
{
  double originX;
  double originY;
  int precision;
};

inline char* PutSvgText(char* o, const char* text, std::size_t size)
{
  std::memcpy(o, text, size);
  return o + size;
}
template <std::size_t N> inline char* PutSvgText(char* o, const char (&text)[N])
{
  return PutSvgText(o, text, N - 1);
}
inline char* PutSvgText(char* o, const std::string& text)
{
  return PutSvgText(o, text.data(), text.size());
}

// The decimal text of the element numbers of a run of elements: each is
// nearly always the one after the number written before, whose text is then
// counted up by one in place instead of being made again from the number.
class SvgNumberText
{
public:
  // The digits of number at o; stores kStored bytes, returns the end of the digits.
  static constexpr std::size_t kStored = 24;
  char* Put(char* o, std::int64_t number)
  {
    // number - 1, not last + 1: the largest number is a valid last one.
    if (number <= 0 || last <= 0 || number - 1 != last)
      Make(number);
    else
      StepUp();
    last = number;
    std::memcpy(o, digits, kStored);
    return o + length;
  }

private:
  void Make(std::int64_t number)
  {
    length = static_cast<std::size_t>(std::to_chars(digits, digits + kStored, number).ptr - digits);
  }
  void StepUp()
  {
    std::size_t i = length;
    while (i > 0 && digits[i - 1] == '9')
      digits[--i] = '0';
    if (i > 0)
      ++digits[i - 1];
    else
    {
      // 99..9 becomes 100..0: one digit more.
      digits[0] = '1';
      digits[length++] = '0';
    }
  }

  char digits[kStored] = {};
  std::size_t length = 0;
  std::int64_t last = 0;
};

// The start of a solid path element ("<path id=\"lm_" prefix number head),
// after the end of the element before it when one is open: at most
// SvgPathStartRoom(prefix, head) bytes.
inline std::size_t SvgPathStartRoom(const std::string& prefix, const std::string& head)
{
  return head.size() + prefix.size() + 18 + SvgNumberText::kStored;
}
inline char* PutSvgPathStart(char* o, bool closeOpen, const std::string& prefix, SvgNumberText& numbers,
                             std::int64_t number, const std::string& head)
{
  if (closeOpen)
    o = PutSvgText(o, "\" />\n");
  o = PutSvgText(o, "<path id=\"lm_");
  if (!prefix.empty()) // ids of one file alone have none
    o = PutSvgText(o, prefix);
  o = numbers.Put(o, number);
  return PutSvgText(o, head);
}

[[gnu::always_inline]] inline char* PutSvgMove(char* o, const SvgPathFrame& frame, double x, double y)
{
  *o++ = 'M';
  o = WriteTrimmedNumber(o, x - frame.originX, frame.precision);
  *o++ = ',';
  return WriteTrimmedNumber(o, frame.originY - y, frame.precision);
}

// The segment from q to p when it is longer than tol on either axis; short
// steps relative, long ones absolute, so that rounding of relative steps
// cannot pile up. inclusive: a displacement equal to tol counts as none. The
// two devices have always turned a step up into its value differently (-dy
// and 0 - dy, which differ for a step of zero): upByNegation picks the first.
[[gnu::always_inline]] inline char* PutSvgSegment(char* o, const SvgPathFrame& frame, double tol, double qx, double qy, double px, double py,
                           bool inclusive, bool upByNegation)
{
  const double dx = px - qx;
  const double dy = py - qy;
  const double adx = std::fabs(dx);
  const double ady = std::fabs(dy);
  if (!(adx > tol || ady > tol))
    return o;
  const bool noDy = inclusive ? ady <= tol : ady < tol;
  const bool noDx = inclusive ? adx <= tol : adx < tol;
  const double up = upByNegation ? -dy : 0.0 - dy;
  if (noDy && adx < 100.0)
  {
    *o++ = 'h';
    return WriteTrimmedNumber(o, dx, frame.precision);
  }
  if (noDy)
  {
    *o++ = 'H';
    return WriteTrimmedNumber(o, px - frame.originX, frame.precision);
  }
  if (noDx && ady < 100.0)
  {
    *o++ = 'v';
    return WriteTrimmedNumber(o, up, frame.precision);
  }
  if (noDx)
  {
    *o++ = 'V';
    return WriteTrimmedNumber(o, frame.originY - py, frame.precision);
  }
  const bool relative = adx < 100.0 && ady < 100.0;
  *o++ = relative ? 'l' : 'L';
  o = WriteTrimmedNumber(o, relative ? dx : px - frame.originX, frame.precision);
  *o++ = ',';
  return WriteTrimmedNumber(o, relative ? up : frame.originY - py, frame.precision);
}
