// A resource font written as an SHX unifont: pen codes 0 end, 1 down, 2 up,
// 8 a displacement of two signed bytes, 14 the next command for vertical
// text only.
#include <cmath>
#include <cstring>
#include <string>

#include "OdError.h"
#include "OdFileStream.h"
#include "rsc/RscFont.h"

namespace
{
const char kSignature[] = "AutoCAD-86 unifont 1.0\r\n\x1A";

// The low byte goes first, so 0x1234 is written as 34 12. Higher bits are dropped without notice,
// so callers keep the value within 16 bits.
void putU16(std::string& out, unsigned value)
{
  out.push_back(char(value & 0xFF));
  out.push_back(char((value >> 8) & 0xFF));
}

void putU32(std::string& out, OdUInt32 value)
{
  putU16(out, value & 0xFFFF);
  putU16(out, value >> 16);
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain floor(v +
// 0.5) would give -2.
double roundAway(double v)
{
  return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

char lowByte(double v)
{
  // Truncated towards zero; values beyond 32 bits keep only their low byte.
  const double t = std::trunc(v);
  // Converting a double outside the 64-bit range is undefined, so such values, and NaN, become 0.
  // Otherwise -3.7 ends as -3, the byte FD.
  const OdInt64 i = std::fabs(t) < 9.0e18 ? OdInt64(t) : 0;
  return char(OdUInt8(OdUInt64(i) & 0xFF));
}

// Moves the pen to a target given in font units; k brings them to SHX units.
class ShapeWriter
{
public:
  explicit ShapeWriter(double k) : m_k(k) {}
  std::string bytes;

  // Targets are absolute, and the pen is kept in rounded SHX units, so rounding does not add up
  // over a stroke. With k = 0.5, x targets 3 and 6 round to 2 and 3 and give the steps 2 and 1.
  void encodeShxMove(double tx, double ty, bool verticalOnly)
  {
    const double px = roundAway(tx * m_k), py = roundAway(ty * m_k);
    double dx = px - m_x, dy = py - m_y;
    // A signed byte ends at 127, so a step of exactly +128 is shortened to stay one command.
    if (std::fabs(dx - 128.0) <= 1e-10)
      dx = 127.0;
    if (std::fabs(dy - 128.0) <= 1e-10)
      dy = 127.0;
    if ((std::fabs(dx) >= 128 || std::fabs(dy) >= 128) && std::fabs(dx) < 10000 && std::fabs(dy) < 10000)
    {
      // The longer axis is cut into steps of 127 and the other follows in proportion, so neither
      // leaves the byte range. A move of (254, 20) puts (127, 10) in the loop and leaves (127, 10)
      // for the last put.
      if (std::fabs(dx) > std::fabs(dy))
        while (std::fabs(dx) >= 128)
        {
          const double h = dx < 0 ? -127.0 : 127.0;
          const double step = 127.0 * dy / std::fabs(dx);
          put(h, step, verticalOnly);
          dx -= h;
          dy -= step;
        }
      else
        while (std::fabs(dy) >= 128)
        {
          const double h = dy < 0 ? -127.0 : 127.0;
          const double step = 127.0 * dx / std::fabs(dy);
          put(step, h, verticalOnly);
          dy -= h;
          dx -= step;
        }
    }
    put(dx, dy, verticalOnly);
    m_x = px;
    m_y = py;
  }

  void code(OdUInt8 c) { bytes.push_back(char(c)); }

private:
  void put(double dx, double dy, bool verticalOnly)
  {
    // Code 14 covers just the one command after it, so each piece of a split vertical move needs
    // its own.
    if (verticalOnly)
      code(14);
    code(8);
    bytes.push_back(lowByte(dx));
    bytes.push_back(lowByte(dy));
  }
  double m_k;
  double m_x = 0.0, m_y = 0.0;
};

void putShape(std::string& out, unsigned number, const std::string& bytes)
{
  // The reader takes the byte count as signed 16 bits.
  if (bytes.size() > 0x7FFF)
    throw OdError(eInvalidInput);
  putU16(out, number);
  putU16(out, unsigned(bytes.size()));
  out += bytes;
}
} // namespace

// Writes the signature, shape count and font description, then one shape per character, and last a
// space and a line feed if the font has none. Throws OdError when the tables are shorter than the
// character count or a glyph's words run out.
OdBinaryData OdRscFont::composeShx() const
{
  const OdRscFontData& d = m_data;
  const std::size_t count = d.charCount();
  if (count > d.chars.size() || count > d.glyphs.size())
    throw OdError(eInvalidIndex);

  // Glyph coordinates and advances are multiplied by r before k applies. A cell height of 1000
  // over an em size of 2000 turns 400 into 200; a zero in either leaves them as they are.
  const double r = (d.cellHeight() && d.emSize()) ? double(d.cellHeight()) / double(d.emSize()) : 1.0;
  // A font without height above its baseline keeps its own units.
  const double k = m_above != 0.0 ? 127.0 / m_above : 1.0;
  const double H = d.cellHeight() ? d.cellHeight() : d.fallbackHeight();

  bool has0 = false, hasSpace = false, hasLf = false, has248 = false, has201 = false;
  for (std::size_t i = 0; i < count; ++i)
  {
    const OdUInt16 c = d.chars[i].code;
    has0 = has0 || c == 0;
    hasSpace = hasSpace || c == 32;
    hasLf = hasLf || c == 10;
    has248 = has248 || c == 248;
    has201 = has201 || c == 201;
  }
  // One character at most is taken as the diameter sign: 248 wins, and 201 then keeps its own
  // number.
  const int diameter = has248 ? 248 : (has201 ? 201 : -1);
  // The count precedes the shapes and must foresee the ones added at the end. Five characters
  // without codes 0, 32 and 10 give 8.
  const OdUInt32 shapes = OdUInt32((count + !has0 + !hasSpace + !hasLf) & 0xFFFF);

  std::string out(kSignature, sizeof kSignature - 1);
  putU32(out, shapes);
  std::string name;
  // A zero ends the name in the file, so one inside it becomes an underscore. The length limit
  // keeps the record size below, name plus 7, within 16 bits.
  for (int i = 0; i < d.name.getLength() && name.size() < 0xFFF0; ++i)
  {
    const OdChar c = d.name.getAt(i);
    name.push_back(c == 0 ? '_' : c < 256 ? char(c) : '?');
  }
  // The 7 covers the closing zero, the two heights, the byte 2 and three zeros; it must change
  // with them.
  putU16(out, unsigned(name.size() + 7));
  out += name;
  out.push_back(0);
  out.push_back(lowByte(m_above * k));
  out.push_back(lowByte(m_below * k));
  out.push_back(2);
  out.append(3, '\0');

  for (std::size_t i = 0; i < count; ++i)
  {
    const unsigned c = d.chars[i].code;
    // The first match wins, so 94 and 200 are renumbered even inside the special range. With that
    // range starting at 300, code 305 becomes 0xE005; a start of 0 switches the range off.
    unsigned number = c;
    if (c == 94)
      number = 176;
    else if (c == 200)
      number = 177;
    else if (diameter >= 0 && int(c) == diameter)
      number = 8709;
    else if (d.specialCodeFirst && d.specialCodeFirst <= c && c <= d.specialCodeLast)
      number = (0xE000u + (c - d.specialCodeFirst)) & 0xFFFF;

    ShapeWriter shape(k);
    // This zero closes an empty shape name; the pen commands start after it.
    shape.code(0);
    const OdRscGlyph& g = d.glyphs[i];
    const std::size_t stored = g.words.size();
    std::size_t pos = 0;
    // A zero word alone lifts the pen. Any other word is followed by a point count and that many
    // x, y pairs: 1, 2, 10, 0, 10, 50 is a stroke of two points and moves pos by 6.
    while (pos < g.wordCount)
    {
      if (pos >= stored)
        throw OdError(eInvalidIndex);
      if (g.words[pos] == 0)
      {
        shape.code(2);
        ++pos;
        continue;
      }
      if (pos + 1 >= stored)
        throw OdError(eInvalidIndex);
      // Read as unsigned, a count of -1 becomes 65535 and fails the length check below instead of
      // moving pos backwards.
      const std::size_t m = OdUInt16(g.words[pos + 1]);
      if (pos + 2 + 2 * m > stored)
        throw OdError(eInvalidIndex);
      if (m == 0)
        shape.code(2);
      else
      {
        const OdInt16* xy = &g.words[pos + 2];
        shape.code(1);
        shape.code(2);
        // The pen is up on the way to the first point and comes down for the remaining ones.
        shape.encodeShxMove(xy[0] * r, xy[1] * r, false);
        shape.code(1);
        for (std::size_t p = 1; p < m; ++p)
          shape.encodeShxMove(xy[2 * p] * r, xy[2 * p + 1] * r, false);
        shape.code(2);
      }
      pos += 2 + 2 * m;
    }
    // Wherever the last stroke ended, the pen goes to the advance on the baseline. The next move,
    // from there to (0, -H), counts in vertical text only, so horizontal text stays at the
    // advance.
    shape.encodeShxMove(d.chars[i].advance * r, 0.0, false);
    shape.encodeShxMove(0.0, -H, true);
    shape.code(0);
    putShape(out, number, shape.bytes);
  }
  if (!hasSpace)
  {
    const double w = d.spaceWidth() ? d.spaceWidth() : d.defaultWidth() ? d.defaultWidth() : d.emSize();
    ShapeWriter shape(k);
    shape.code(0);
    shape.code(1);
    shape.code(2);
    shape.encodeShxMove(w * r, 0.0, false);
    shape.encodeShxMove(0.0, -H, true);
    shape.code(0);
    putShape(out, 32, shape.bytes);
  }
  if (!hasLf)
  {
    ShapeWriter shape(k);
    shape.code(0);
    shape.code(1);
    shape.code(2);
    // A line feed goes down in both text directions, hence no vertical-only mark here.
    shape.encodeShxMove(0.0, -H, false);
    shape.code(0);
    putShape(out, 10, shape.bytes);
  }
  OdBinaryData bytes;
  bytes.resize(unsigned(out.size()));
  std::memcpy(bytes.asArrayPtr(), out.data(), out.size());
  return bytes;
}

bool OdRscFont::saveAsShx(const OdString& path) const
{
  // The font is composed before the file is created, so a font that throws leaves an existing file
  // untouched. Only a failure to open gives false; exceptions from composing or writing reach the
  // caller.
  const OdBinaryData bytes = composeShx();
  OdSmartPtr<OdFileStream> file;
  try
  {
    file = OdFileStream::create(path, OdFileMode::kFileWrite, OdFileMode::kShareDenyNo,
                                OdFileMode::kCreateAlways);
  }
  catch (const OdError&)
  {
    return false;
  }
  if (file.isNull())
    return false;
  file->putBytes(bytes.getPtr(), bytes.size());
  file->close();
  return true;
}
