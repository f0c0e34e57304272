/*
 * Turns the opcodes of one W2D stream into calls on an import sink. The header is checked first,
 * then a loop hands each opcode by its first byte to the binary, ASCII, extended ASCII or extended
 * binary decoder; compressed sections are inflated and fed back into the same loop. State opcodes
 * update members such as the current point, colour, layer, font and units transform, and drawing
 * opcodes read those members when they emit, so stream order decides how a primitive looks.
 * Coordinates stay integers in logical units until an emit method maps them through the inverse
 * units transform. Damage is thrown as OdError, and whatever reached the sink before it stays
 * there.
 */
#include "OdW2dReader.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <array>
#include <cstring>

#include <zlib.h>

#include "OdError.h"

namespace
{
constexpr double kTwoPi = 6.283185307179586;
// Angles of the binary ellipse are 1/65536 of a full turn.
constexpr double kAngleUnit = kTwoPi / 65536.0;
// Compressed sections inside compressed sections are not expected; a limit
// keeps a hostile file from nesting them without end.
constexpr int kMaxNesting = 4;
// The most pixels an image unpacks to (RGBA, 4 bytes each).
constexpr std::size_t kMaxImagePixels = std::size_t(1) << 26;

// The offset reported is where the given reader stands at the call. Callers that have read past
// the faulty item seek back first, so that the message points at its start.
[[noreturn]] void fail(const OdByteReader& in, const std::string& what)
{
  throw OdError(eInvalidInput, OdString(("W2D: " + what + " at offset " + std::to_string(in.position())).c_str()));
}

bool isSpace(OdUInt8 c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Builds the table once in its constructor: ten fixed colours, 240 computed ones and six greys.
// Every entry is opaque, since set writes 255 as the fourth byte.
struct DefaultMap
{
  OdUInt8 rgba[256][4];
  DefaultMap()
  {
    static const OdUInt8 first[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                         {0, 255, 255}, {0, 0, 255},   {255, 0, 255}, {255, 255, 255},
                                         {128, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 10; ++i)
      set(i, first[i][0], first[i][1], first[i][2]);
    // The usual palette: 24 hues of 15 degrees, each in five shades, full
    // and pastel.
    static const double shade[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    for (int i = 10; i < 250; ++i)
    {
      // The tens digit picks the hue and the last digit the shade. Index 33 gives hue 30, value
      // 0.65 and saturation 0.5, which hsv turns into 166, 124, 83. Indices 10 to 249 run through
      // hues 0 to 345, so the hue stays below the 360 that hsv expects.
      const double hue = ((i / 10) - 1) * 15.0;
      const double value = shade[(i % 10) / 2];
      const double saturation = (i % 2) ? 0.5 : 1.0;
      double r, g, b;
      hsv(hue, saturation, value, r, g, b);
      set(i, static_cast<OdUInt8>(std::lround(r * 255)), static_cast<OdUInt8>(std::lround(g * 255)),
          static_cast<OdUInt8>(std::lround(b * 255)));
    }
    static const OdUInt8 grey[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i)
      set(250 + i, grey[i], grey[i], grey[i]);
  }
  void set(int i, OdUInt8 r, OdUInt8 g, OdUInt8 b)
  {
    rgba[i][0] = r;
    rgba[i][1] = g;
    rgba[i][2] = b;
    rgba[i][3] = 255;
  }
  // Hue is in degrees from 0 up to but not including 360; s, v and the results run from 0 to 1. c
  // is the spread between the strongest and weakest component, x the middle one, and m the grey
  // added to all three.
  static void hsv(double h, double s, double v, double& r, double& g, double& b)
  {
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = v - c;
    double rr = 0, gg = 0, bb = 0;
    if (h < 60) rr = c, gg = x;
    else if (h < 120) rr = x, gg = c;
    else if (h < 180) gg = c, bb = x;
    else if (h < 240) gg = x, bb = c;
    else if (h < 300) rr = x, bb = c;
    else rr = c, bb = x;
    r = rr + m;
    g = gg + m;
    b = bb + m;
  }
};

// A number of the file as a colour component or index: clamped first, since
// converting an out-of-range double to an integer is undefined.
int clampToInt(double v, int lo, int hi)
{
  // Written as a negated comparison so that NaN, which fails every comparison, also ends at the
  // lower bound instead of reaching the cast.
  if (!(v >= lo))
    return lo;
  if (v > hi)
    return hi;
  return static_cast<int>(v);
}

// Inverts an affine map stored as {a, b, c, d, e, f}, with x' = a x + c y + e and y' = b x + d y +
// f. For {100, 0, 0, 100, 500, 200} the result is {0.01, 0, 0, 0.01, -5, -2}, which takes (700,
// 400) to (2, 2). Returns false for a singular or non-finite matrix, and out may then be partly
// written, so callers pass a temporary.
bool invert(const double m[6], double out[6])
{
  const double det = m[0] * m[3] - m[1] * m[2];
  if (!std::isfinite(det) || std::fabs(det) < 1e-300)
    return false;
  out[0] = m[3] / det;
  out[1] = -m[1] / det;
  out[2] = -m[2] / det;
  out[3] = m[0] / det;
  // The translation is computed from the inverted linear part, so out[0] to out[3] must be set
  // before these two lines.
  out[4] = -(out[0] * m[4] + out[2] * m[5]);
  out[5] = -(out[1] * m[4] + out[3] * m[5]);
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(out[i]))
      return false;
  return true;
}

// Appends one code point as one to four UTF-8 bytes; the lead byte holds the top bits and the
// others six bits each. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, OdUInt32 cp)
{
  if (cp < 0x80)
    out += static_cast<char>(cp);
  else if (cp < 0x800)
  {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  else if (cp < 0x10000)
  {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
} // namespace

// The table is a function-local static, built on the first call and kept until the program ends,
// so the returned pointer can be held. Readers copy it and change their copy.
const OdUInt8 (*odW2dDefaultColorMap())[4]
{
  static const DefaultMap s_map;
  return s_map.rgba;
}

OdW2dReader::OdW2dReader(OdImportSink& sink, const OdW2dOptions& options) : m_sink(sink), m_options(options)
{
  // The map has to be filled before setColorIndex, which looks the colour up in it. The starting
  // colour is index 7, white in the default map.
  std::memcpy(m_map, odW2dDefaultColorMap(), sizeof(m_map));
  setColorIndex(7);
}

// Nothing is reset here: a second call on the same reader goes on with the point, units, colours,
// layers and counts the first one left.
void OdW2dReader::read(const OdUInt8* data, std::size_t size)
{
  OdByteReader in(data, size);
  // "(W2D V06.00)" or "(DWF V00.55)": twelve bytes, checked loosely so that
  // other versions of the same layout pass.
  if (size < 12 || data[0] != '(' || data[11] != ')' ||
      !(std::memcmp(data + 1, "W2D V", 5) == 0 || std::memcmp(data + 1, "DWF V", 5) == 0))
    fail(in, "missing stream header");
  in.skip(12);
  try
  {
    readOpcodes(in, 0);
  }
  catch (const OdError& e)
  {
    // Errors raised by fail already carry the prefix and an offset and pass through unchanged.
    // Anything else came from the byte reader and is wrapped, so that callers see one style of
    // message.
    if (e.description().toUtf8().rfind("W2D:", 0) == 0)
      throw;
    // The byte reader's own error: an opcode runs past the end of its data.
    throw OdError(eInvalidInput, OdString(("W2D: stream ends inside an opcode (" + e.description().toUtf8() + ")").c_str()));
  }
}

// Keeps the messages unique and in the order of their first appearance, so that an opcode repeated
// a thousand times is reported once.
void OdW2dReader::note(const std::string& message)
{
  for (const std::string& m : m_messages)
    if (m == message)
      return;
  m_messages.push_back(message);
}

// ---------------------------------------------------------------------------
// The opcode loop

void OdW2dReader::readOpcodes(OdByteReader& in, int depth)
{
  while (!in.atEnd())
  {
    const OdUInt8 op = in.readU8();
    // White space between opcodes is dropped here, before any dispatch, so the byte values 0x09,
    // 0x0A, 0x0D and 0x20 can't serve as opcodes.
    if (isSpace(op))
      continue;
    if (op == '(')
    {
      // The name is read ahead just to spot the end marker, then the reader goes back, because
      // readExtendedAscii reads the name itself and needs the offset of its start for error
      // messages.
      const std::size_t start = in.position();
      std::string name = readAsciiToken(in);
      if (name == "EndOfDWF")
        return;
      in.seek(start);
      readExtendedAscii(in);
      continue;
    }
    if (op == '{')
    {
      readExtendedBinary(in, depth);
      continue;
    }
    // Capital letters carry ASCII operands, except F, V and O: the first two have no operands and
    // O is followed by two binary 32-bit numbers. Those three and all remaining bytes go to the
    // binary decoder, which also rejects the unknown ones.
    if ((op >= 'A' && op <= 'Z') && op != 'F' && op != 'V' && op != 'O')
      readAsciiOpcode(in, op);
    else
      readBinaryOpcode(in, op);
  }
}

// Offsets chain: each point starts from the one before it, across opcodes too. From (100, 100) the
// offsets (5, -3) and (2, 2) give (105, 97) and then (107, 99). A point that is read but not drawn
// must therefore still come through here, or all later geometry shifts.
OdW2dReader::Point OdW2dReader::readRelative16(OdByteReader& in)
{
  // The two reads are separate statements because the order in which function arguments are
  // evaluated is not fixed, and x comes first in the stream.
  const OdInt16 dx = in.readI16();
  const OdInt16 dy = in.readI16();
  m_last.x += dx;
  m_last.y += dy;
  return m_last;
}

OdW2dReader::Point OdW2dReader::readRelative32(OdByteReader& in)
{
  const OdInt32 dx = in.readI32();
  const OdInt32 dy = in.readI32();
  m_last.x += dx;
  m_last.y += dy;
  return m_last;
}

// A count byte; zero announces a 16-bit count that adds 256.
std::size_t OdW2dReader::readCount(OdByteReader& in)
{
  const OdUInt8 n = in.readU8();
  if (n != 0)
    return n;
  // A byte of 5 means 5; a zero byte followed by the 16-bit value 10 means 266. The largest count
  // is 65791.
  return static_cast<std::size_t>(in.readU16()) + 256;
}

std::vector<OdW2dReader::Point> OdW2dReader::readPoints(OdByteReader& in, std::size_t count, bool wide)
{
  // The count is checked against the bytes left, 8 or 4 a point, before memory is reserved for it.
  in.requireCount(count, wide ? 8 : 4);
  std::vector<Point> points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    points.push_back(wide ? readRelative32(in) : readRelative16(in));
  return points;
}

// Accepts three forms: a quoted string, a brace with a byte count and UTF-16 units, or a bare
// word. Quoted bytes are copied as they are, while UTF-16 is turned into UTF-8. The result may be
// empty for the first two forms; a missing string throws.
std::string OdW2dReader::readString(OdByteReader& in)
{
  skipSpaces(in);
  if (in.atEnd())
    fail(in, "string expected");
  const OdUInt8 first = in.peekU8();
  std::string out;
  if (first == '\'' || first == '"')
  {
    in.skip(1);
    for (;;)
    {
      if (in.atEnd())
        fail(in, "unterminated string");
      OdUInt8 c = in.readU8();
      if (c == first)
        break;
      // A backslash makes the next byte literal, so an escaped quote does not end the string.
      // readExtendedAscii skips the same pairs while it looks for the closing parenthesis, and the
      // two have to agree.
      if (c == '\\' && !in.atEnd())
        c = in.readU8();
      out += static_cast<char>(c);
    }
    return out;
  }
  if (first == '{')
  {
    // Text that is not plain ASCII: a byte count and UTF-16 units.
    in.skip(1);
    const OdUInt32 bytes = in.readU32();
    if (bytes % 2 != 0)
      fail(in, "odd UTF-16 length");
    in.requireCount(bytes, 1);
    for (OdUInt32 i = 0; i < bytes / 2; ++i)
    {
      OdUInt32 unit = in.readU16();
      if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < bytes / 2)
      {
        const OdUInt32 low = in.readU16();
        ++i;
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      }
      appendUtf8(out, unit);
    }
    // The closing brace is consumed if it is there, but its absence is accepted.
    if (!in.atEnd() && in.peekU8() == '}')
      in.skip(1);
    return out;
  }
  // A bare word; something that is not one (a lone brace) is damage, and
  // must not leave a caller's loop standing still.
  out = readAsciiToken(in);
  if (out.empty())
    fail(in, "string expected");
  return out;
}

// Handles one opcode whose byte has already been read. Operands must be read in full even when
// they are not used, since nothing in the stream marks where the next opcode begins.
void OdW2dReader::readBinaryOpcode(OdByteReader& in, OdUInt8 op)
{
  // The offset of the opcode byte itself, kept for the error at the end.
  const std::size_t at = in.position() - 1;
  switch (op)
  {
  case 0x0C: // line, 16-bit offsets
  case 'l':  // line, 32-bit offsets
  {
    const bool wide = op == 'l';
    const std::vector<Point> p = readPoints(in, 2, wide);
    emitPolyline(p);
    return;
  }
  case 0x10: // polyline, 16-bit
  case 'p':  // polyline, 32-bit
  {
    const std::size_t n = readCount(in);
    emitPolyline(readPoints(in, n, op == 'p'));
    return;
  }
  case 0x14: // polytriangle, 16-bit
  case 't':  // polytriangle, 32-bit
  {
    const std::size_t n = readCount(in);
    emitPolytriangle(readPoints(in, n, op == 't'));
    return;
  }
  case 0x02: // Bezier curve, 16-bit
  case 'b':  // Bezier curve, 32-bit
  {
    const std::size_t n = readCount(in);
    emitBezier(readPoints(in, n, op == 'b'));
    return;
  }
  case 0x07: // Gouraud polyline, 16-bit: points with a colour each
  case 'g':  // Gouraud polyline, 32-bit
  case 0x11: // Gouraud polytriangle, 16-bit
  case 'q':  // Gouraud polytriangle, 32-bit
  {
    const bool wide = op == 'g' || op == 'q';
    const std::size_t n = readCount(in);
    // Twelve bytes is a 32-bit point and four colour bytes, eight a 16-bit point and the same.
    // Checking first keeps both reserves within what the stream can fill.
    in.requireCount(n, wide ? 12 : 8);
    std::vector<Point> points;
    std::vector<OdImportColor> colors;
    points.reserve(n);
    colors.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
      points.push_back(wide ? readRelative32(in) : readRelative16(in));
      const OdUInt8 r = in.readU8(), g = in.readU8(), b = in.readU8();
      // The fourth colour byte is not used but has to be passed over to reach the next point.
      in.skip(1);
      colors.push_back(OdImportColor::fromRgb(r, g, b));
    }
    emitGouraud(points, colors, op == 0x11 || op == 'q');
    return;
  }
  case 0x0B: // contour set, 16-bit: the contours' point counts, then the points
  case 'k':  // contour set, 32-bit
  {
    const bool wide = op == 'k';
    const std::size_t contours = readCount(in);
    // Each contour's count takes at least one byte, which bounds the loop. The sum of the counts
    // is checked afterwards by readPoints.
    in.requireCount(contours, 1);
    std::vector<std::size_t> counts;
    std::size_t total = 0;
    for (std::size_t i = 0; i < contours; ++i)
    {
      const std::size_t c = readCount(in);
      counts.push_back(c);
      total += c;
    }
    emitContours(counts, readPoints(in, total, wide));
    return;
  }
  case 0x8C: // polymarker, 16-bit
  case 'm':  // polymarker, 32-bit
  {
    // The points still move the current point the offsets after them
    // start from.
    const std::size_t n = readCount(in);
    // The returned points are dropped; the call is made for its effect on the current point.
    readPoints(in, n, op == 'm');
    note("W2D: polymarkers skipped");
    return;
  }
  case 0x12: // circle, 16-bit
  {
    const Point c = readRelative16(in);
    emitCircle(c, in.readU16());
    return;
  }
  case 'r': // circle, 32-bit
  {
    const Point c = readRelative32(in);
    emitCircle(c, in.readU32());
    return;
  }
  case 'e': // ellipse or arc, 32-bit
  {
    const Point c = readRelative32(in);
    const double major = in.readU32();
    const double minor = in.readU32();
    const double start = in.readU16();
    const double end = in.readU16();
    const double tilt = in.readU16();
    // Binary angles are 16-bit, so a value of 16384 is a quarter turn.
    emitEllipse(c, major, minor, start * kAngleUnit, end * kAngleUnit, tilt * kAngleUnit);
    return;
  }
  case 0x92: // circular arc, 32-bit
  {
    const Point c = readRelative32(in);
    const double radius = in.readU32();
    const double start = in.readU16();
    const double end = in.readU16();
    emitEllipse(c, radius, radius, start * kAngleUnit, end * kAngleUnit, 0.0);
    return;
  }
  case 0x06: // font: a mask, then the fields it names, in a fixed order
  {
    // Fields whose bit is clear are not in the stream and keep their earlier value. With a mask of
    // 0x0021, for example, just the name and the height follow, and bold, rotation and the rest
    // stay as they were. The skipped fields must keep their place and size here, or those after
    // them would be misread.
    const OdUInt16 fields = in.readU16();
    if (fields & 0x0001)
      m_fontName = readString(in);
    if (fields & 0x0002)
      in.skip(1); // character set
    if (fields & 0x0004)
      in.skip(1); // pitch
    if (fields & 0x0008)
      in.skip(1); // family
    if (fields & 0x0010)
    {
      const OdUInt8 styleBits = in.readU8();
      m_fontBold = (styleBits & 0x01) != 0;
      m_fontItalic = (styleBits & 0x02) != 0;
    }
    if (fields & 0x0020)
      m_fontHeight = in.readI32();
    if (fields & 0x0040)
      m_fontRotation = in.readU16() * kAngleUnit;
    if (fields & 0x0080)
      m_fontWidthScale = in.readU16() / 1024.0;
    if (fields & 0x0100)
      in.skip(2); // spacing
    if (fields & 0x0200)
      m_fontOblique = in.readU16() * kAngleUnit;
    if (fields & 0x0400)
      in.skip(4); // flags
    return;
  }
  case 'c': // colour index
    setColorIndex(in.readU8());
    return;
  case 0x03: // colour, RGBA
  {
    const OdUInt8 r = in.readU8(), g = in.readU8(), b = in.readU8();
    in.skip(1);
    m_color = OdImportColor::fromRgb(r, g, b);
    // Marks the colour as not taken from the map, so that a later colour map does not replace it.
    m_colorIndex = -1;
    return;
  }
  case 0x17: // line weight, logical units
    m_lineWeight = in.readU32();
    return;
  case 'F':
    m_fill = true;
    return;
  case 'f':
    m_fill = false;
    return;
  case 'V':
    m_visible = true;
    return;
  case 'v':
    m_visible = false;
    return;
  case 0x18: // text with options: position, string, over- and underscore
             // positions, a bounding box of four chained points, a reserved
             // field
  {
    // The position is returned by value, so the bounding box read further down moves the current
    // point but not the text.
    const Point p = readRelative32(in);
    const std::string text = readString(in);
    for (int option = 0; option < 2; ++option)
    {
      const OdUInt8 n = in.readU8();
      // The count byte is one more than the number of 16-bit positions: 3 means four bytes to
      // skip, while 0 and 1 mean none. The reserved field below works alike, with single bytes.
      if (n > 1)
        in.skip(2u * (n - 1u));
    }
    // The box is not used, yet its four points are chained like any others, so the offsets after
    // this opcode start from its last corner.
    readPoints(in, 4, true);
    const OdUInt8 reserved = in.readU8();
    if (reserved > 1)
      in.skip(reserved - 1u);
    // Drawn after the whole opcode has been read, so a text whose trailing fields are cut short is
    // not emitted.
    emitText(p, text);
    return;
  }
  case 'O': // a new current point, absolute: the offsets after it start there
    m_last.x = in.readI32();
    m_last.y = in.readI32();
    return;
  case 0xAC: // layer by number, named before by "(Layer"
    // Without a name, setLayer falls back on the one known for this number, or on the number
    // itself.
    setLayer(static_cast<OdInt64>(readCount(in)), nullptr);
    return;
  case 'x': // text at a point
  {
    const Point p = readRelative32(in);
    emitText(p, readString(in));
    return;
  }
  default:
    break;
  }
  // Going back to the opcode byte makes the reported offset that of the opcode.
  in.seek(at);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", op);
  fail(in, std::string("unknown opcode ") + hex);
}

// ---------------------------------------------------------------------------
// ASCII forms

void OdW2dReader::skipSpaces(OdByteReader& in)
{
  while (!in.atEnd() && (isSpace(in.peekU8()) || in.peekU8() == ','))
    in.skip(1);
}

// Stops in front of a delimiter without consuming it, and returns an empty token when it stands on
// one. A loop that calls this must check for the empty token or advance in some other way.
std::string OdW2dReader::readAsciiToken(OdByteReader& in)
{
  skipSpaces(in);
  std::string token;
  while (!in.atEnd())
  {
    const OdUInt8 c = in.peekU8();
    if (isSpace(c) || c == '(' || c == ')' || c == ',' || c == '\'' || c == '"' || c == '{' || c == '}')
      break;
    token += static_cast<char>(c);
    in.skip(1);
  }
  return token;
}

// Collects the characters a number can have and requires the whole token to parse, so "1-2" is an
// error and not 1 followed by -2. No separator is needed before a parenthesis. std::from_chars is
// used because it does not depend on the locale, where a decimal comma would change the meaning.
double OdW2dReader::readAsciiDouble(OdByteReader& in)
{
  skipSpaces(in);
  const std::size_t start = in.position();
  std::string token;
  while (!in.atEnd())
  {
    const char c = static_cast<char>(in.peekU8());
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
      break;
    token += c;
    in.skip(1);
  }
  double value = 0.0;
  const char* begin = token.data();
  // std::from_chars does not accept a leading plus sign, so it is stepped over.
  if (!token.empty() && token[0] == '+')
    ++begin;
  const auto res = std::from_chars(begin, token.data() + token.size(), value);
  if (token.empty() || res.ec != std::errc() || res.ptr != token.data() + token.size() || !std::isfinite(value))
  {
    in.seek(start);
    fail(in, "number expected");
  }
  return value;
}

OdInt64 OdW2dReader::readAsciiInt(OdByteReader& in)
{
  const double v = readAsciiDouble(in);
  // The limit lies just below 2^53, up to which a double holds every integer exactly, and it keeps
  // the cast defined. Fractions are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
  if (std::fabs(v) > 9.0e15)
    fail(in, "number out of range");
  return static_cast<OdInt64>(v);
}

// ASCII points are absolute and leave the current point of the binary
// offsets alone (a view's corners must not move the drawing).
OdW2dReader::Point OdW2dReader::readAsciiPoint(OdByteReader& in)
{
  Point p;
  p.x = readAsciiInt(in);
  p.y = readAsciiInt(in);
  return p;
}

// Uppercase opcodes with decimal operands. Their points are absolute and leave m_last alone, so
// binary offsets that follow continue from the last binary point. Counts are compared with the
// bytes left before any loop, which bounds the work a short stream can ask for.
void OdW2dReader::readAsciiOpcode(OdByteReader& in, OdUInt8 op)
{
  switch (op)
  {
  case 'L':
  {
    std::vector<Point> p;
    p.push_back(readAsciiPoint(in));
    p.push_back(readAsciiPoint(in));
    emitPolyline(p);
    return;
  }
  case 'P':
  case 'T':
  {
    const OdInt64 n = readAsciiInt(in);
    // Each ASCII point takes at least four bytes ("0,0 ").
    if (n < 0 || !in.canRead(static_cast<std::size_t>(n) * 3))
      fail(in, "point count does not fit");
    std::vector<Point> p;
    for (OdInt64 i = 0; i < n; ++i)
      p.push_back(readAsciiPoint(in));
    if (op == 'P')
      emitPolyline(p);
    else
      emitPolytriangle(p);
    return;
  }
  case 'R':
  {
    const Point c = readAsciiPoint(in);
    emitCircle(c, static_cast<double>(readAsciiInt(in)));
    return;
  }
  case 'E':
  {
    const Point c = readAsciiPoint(in);
    const double major = static_cast<double>(readAsciiInt(in));
    const double minor = static_cast<double>(readAsciiInt(in));
    const double start = static_cast<double>(readAsciiInt(in));
    const double end = static_cast<double>(readAsciiInt(in));
    const double tilt = static_cast<double>(readAsciiInt(in));
    // The text form gives angles in the same 1/65536 turns as the binary one, so 65536 is a full
    // turn.
    emitEllipse(c, major, minor, start * kAngleUnit, end * kAngleUnit, tilt * kAngleUnit);
    return;
  }
  case 'C':
    setColorIndex(readAsciiInt(in));
    return;
  case 'M': // polymarker: noted and skipped
  {
    const OdInt64 n = readAsciiInt(in);
    if (n < 0 || !in.canRead(static_cast<std::size_t>(n) * 3))
      fail(in, "point count does not fit");
    for (OdInt64 i = 0; i < n; ++i)
      readAsciiPoint(in);
    note("W2D: polymarkers skipped");
    return;
  }
  case 'B':
  {
    const OdInt64 n = readAsciiInt(in);
    if (n < 0 || !in.canRead(static_cast<std::size_t>(n) * 3))
      fail(in, "point count does not fit");
    std::vector<Point> p;
    for (OdInt64 i = 0; i < n; ++i)
      p.push_back(readAsciiPoint(in));
    emitBezier(p);
    return;
  }
  case 'G': // Gouraud polyline: points, each followed by its colour "r,g,b,a"
  case 'Q': // Gouraud polytriangle
  {
    const OdInt64 n = readAsciiInt(in);
    // The shortest entry, "0,0 0,0,0,0", has six digits and five separators, which makes 11 bytes.
    if (n < 0 || !in.canRead(static_cast<std::size_t>(n) * 11))
      fail(in, "point count does not fit");
    std::vector<Point> p;
    std::vector<OdImportColor> colors;
    for (OdInt64 i = 0; i < n; ++i)
    {
      p.push_back(readAsciiPoint(in));
      int rgba[4];
      // All four components are read and clamped; the fourth is then left out of the colour.
      for (int& v : rgba)
        v = static_cast<int>(std::min<OdInt64>(255, std::max<OdInt64>(0, readAsciiInt(in))));
      colors.push_back(OdImportColor::fromRgb(static_cast<OdUInt8>(rgba[0]), static_cast<OdUInt8>(rgba[1]),
                                              static_cast<OdUInt8>(rgba[2])));
    }
    emitGouraud(p, colors, op == 'Q');
    return;
  }
  default:
    break;
  }
  in.seek(in.position() - 1);
  fail(in, std::string("unknown opcode '") + static_cast<char>(op) + "'");
}

// The body of "(Name ...)": everything up to the matching parenthesis, with
// quoted strings taken whole so that a ')' inside a name does not end it.
void OdW2dReader::readExtendedAscii(OdByteReader& in)
{
  const std::size_t start = in.position();
  const std::string name = readAsciiToken(in);
  const std::size_t bodyStart = in.position();
  int depth = 1;
  OdUInt8 quote = 0;
  while (depth > 0)
  {
    if (in.atEnd())
    {
      in.seek(start);
      fail(in, "unbalanced '(" + name + "'");
    }
    const OdUInt8 c = in.readU8();
    if (quote)
    {
      if (c == '\\' && !in.atEnd())
        in.skip(1);
      else if (c == quote)
        quote = 0;
    }
    else if (c == '\'' || c == '"')
      quote = c;
    else if (c == '(')
      ++depth;
    else if (c == ')')
      --depth;
  }
  // The body stops before the closing parenthesis, so for the handlers the end of the reader means
  // the end of the opcode. It is a reader of its own starting at the body, hence offsets in errors
  // raised on it count from there and not from the start of the stream.
  OdByteReader body(in.data() + bodyStart, in.position() - 1 - bodyStart);
  applyExtendedAscii(name, body);
}

// Applies one extended opcode by name. Handlers may leave part of the body unread.
void OdW2dReader::applyExtendedAscii(const std::string& name, OdByteReader& body)
{
  // Reads numbers while treating parentheses as separators, so a nested matrix and a flat list
  // give the same result. It stops at the limit or the end of the body, and callers check how many
  // they got; text that is not a number throws.
  auto readNumbersInParens = [&](std::vector<double>& out, std::size_t limit) {
    while (out.size() < limit)
    {
      while (!body.atEnd() && (isSpace(body.peekU8()) || body.peekU8() == '(' || body.peekU8() == ')' ||
                               body.peekU8() == ','))
        body.skip(1);
      if (body.atEnd())
        break;
      out.push_back(readAsciiDouble(body));
    }
  };

  if (name == "Units")
  {
    readString(body); // the unit's name
    std::vector<double> m;
    readNumbersInParens(m, 16);
    if (m.size() != 16)
      fail(body, "units transform needs 16 numbers");
    // The 16 numbers are a 4 x 4 matrix, row by row, with the translation in the last row. The
    // drawing is flat, so just the x and y parts of rows one, two and four are kept.
    const double units[6] = {m[0], m[1], m[4], m[5], m[12], m[13]};
    double inverse[6];
    if (!invert(units, inverse))
      fail(body, "units transform cannot be inverted");
    // Both matrices change together and after the inversion has succeeded, so a refused transform
    // leaves the earlier pair in force.
    std::memcpy(m_units, units, sizeof units);
    std::memcpy(m_inverse, inverse, sizeof inverse);
  }
  else if (name == "Layer")
  {
    const OdInt64 number = readAsciiInt(body);
    skipSpaces(body);
    if (body.atEnd())
      setLayer(number, nullptr);
    else
    {
      const std::string layerName = readString(body);
      setLayer(number, &layerName);
    }
  }
  else if (name == "Color")
  {
    std::vector<double> v;
    readNumbersInParens(v, 4);
    // One number is a map index, three or four are red, green and blue with the fourth ignored.
    // Two numbers change nothing.
    if (v.size() == 1)
      setColorIndex(clampToInt(v[0], -1, 256));
    else if (v.size() >= 3)
    {
      m_color = OdImportColor::fromRgb(static_cast<OdUInt8>(clampToInt(v[0], 0, 255)),
                                       static_cast<OdUInt8>(clampToInt(v[1], 0, 255)),
                                       static_cast<OdUInt8>(clampToInt(v[2], 0, 255)));
      m_colorIndex = -1;
    }
  }
  else if (name == "ColorMap")
  {
    const OdInt64 n = readAsciiInt(body);
    if (n < 1 || n > 256)
      fail(body, "colour map size out of range");
    // Replaces the first n entries; those after them keep their earlier colours.
    for (OdInt64 i = 0; i < n; ++i)
    {
      std::vector<double> v;
      readNumbersInParens(v, 4);
      if (v.size() != 4)
        fail(body, "colour map entry needs four numbers");
      for (int k = 0; k < 4; ++k)
        m_map[i][k] = static_cast<OdUInt8>(clampToInt(v[k], 0, 255));
    }
    // The current colour was resolved through the old map, so an indexed one is looked up again. A
    // direct colour has index -1 and is left alone.
    if (m_colorIndex >= 0)
      setColorIndex(m_colorIndex);
  }
  else if (name == "LineWeight")
  {
    m_lineWeight = static_cast<double>(readAsciiInt(body));
  }
  else if (name == "LinePattern")
  {
    const std::string pattern = readAsciiToken(body);
    // Both names stand for a continuous line and are stored as no pattern at all.
    m_linePattern = (pattern == "Solid" || pattern == "Null") ? std::string() : pattern;
  }
  else if (name == "PlotInfo")
  {
    readAsciiToken(body); // show or hide
    readAsciiInt(body);   // paper rotation
    const std::string unit = readAsciiToken(body);
    // Any unit other than "mm" is taken as inches: a width of 11 becomes 279.4 mm.
    const double toMm = unit == "mm" ? 1.0 : 25.4;
    const double width = readAsciiDouble(body);
    const double height = readAsciiDouble(body);
    std::vector<double> rest;
    readNumbersInParens(rest, 13);
    // The fifth number is the paper length of one logical unit. At 0.01 inch it gives 0.254 mm, so
    // a line weight of 2 logical units comes out as 0.508 mm in style. An incomplete list or a
    // scale that is not positive keeps the earlier value.
    if (rest.size() == 13 && rest[4] > 0)
      m_paperPerLogical = rest[4] * toMm;
    if (width > 0 && height > 0)
    {
      m_paperWidthMm = width * toMm;
      m_paperHeightMm = height * toMm;
    }
  }
  else if (name == "Font")
  {
    // "(Font (name 'Arial') (height 100) (rotation 0) ...)"
    while (true)
    {
      while (!body.atEnd() && (isSpace(body.peekU8()) || body.peekU8() == ')'))
        body.skip(1);
      if (body.atEnd())
        break;
      if (body.peekU8() != '(')
      {
        // A bare font name.
        m_fontName = readString(body);
        continue;
      }
      body.skip(1);
      const std::string option = readAsciiToken(body);
      if (option == "name")
        m_fontName = readString(body);
      else if (option == "height")
        m_fontHeight = readAsciiDouble(body);
      else if (option == "rotation")
        m_fontRotation = readAsciiDouble(body) * kAngleUnit;
      else if (option == "width_scale")
        m_fontWidthScale = readAsciiDouble(body) / 1024.0;
      else if (option == "oblique")
        m_fontOblique = readAsciiDouble(body) * kAngleUnit;
      else if (option == "style")
      {
        std::string styles;
        while (!body.atEnd() && body.peekU8() != ')')
          styles += static_cast<char>(body.readU8());
        // Both flags are set from the words found, so a style option without "bold" switches bold
        // off again.
        m_fontBold = styles.find("bold") != std::string::npos;
        m_fontItalic = styles.find("italic") != std::string::npos;
      }
      // Drops whatever the option has left up to its closing parenthesis, which the start of the
      // next round consumes.
      while (!body.atEnd() && body.peekU8() != ')')
        body.skip(1);
    }
  }
  else if (name == "DrawText" || name == "Text")
  {
    const Point p = readAsciiPoint(body);
    skipSpaces(body);
    // Options before the string (bounds, overscore, ...) are skipped whole.
    while (!body.atEnd() && body.peekU8() == '(')
    {
      int depth = 0;
      do
      {
        const OdUInt8 c = body.readU8();
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      } while (depth > 0 && !body.atEnd());
      skipSpaces(body);
    }
    emitText(p, readString(body));
  }
  else if (name == "Contour")
  {
    const OdInt64 n = readAsciiInt(body);
    // Each count needs at least one byte of the body, so a larger n can't be met. The same test on
    // each point count keeps the running total small enough for the multiplication below.
    if (n < 1 || !body.canRead(static_cast<std::size_t>(n)))
      fail(body, "contour count does not fit");
    std::vector<std::size_t> counts;
    std::size_t total = 0;
    for (OdInt64 i = 0; i < n; ++i)
    {
      const OdInt64 c = readAsciiInt(body);
      if (c < 1 || !body.canRead(static_cast<std::size_t>(c)))
        fail(body, "contour point count does not fit");
      counts.push_back(static_cast<std::size_t>(c));
      total += static_cast<std::size_t>(c);
    }
    if (!body.canRead(total * 3))
      fail(body, "contour points do not fit");
    std::vector<Point> points;
    for (std::size_t i = 0; i < total; ++i)
      points.push_back(readAsciiPoint(body));
    emitContours(counts, points);
  }
  else if (name == "NamedView")
  {
    const Point a = readAsciiPoint(body);
    const Point b = readAsciiPoint(body);
    skipSpaces(body);
    const std::string viewName = body.atEnd() ? std::string() : readString(body);
    // The corners may come in any order, and the units transform may mirror an axis, so lowest and
    // highest are sorted out after mapping.
    const OdGePoint2d p = toDrawing(a), q = toDrawing(b);
    m_sink.addView(viewName, OdGePoint2d(std::min(p.x, q.x), std::min(p.y, q.y)),
                   OdGePoint2d(std::max(p.x, q.x), std::max(p.y, q.y)));
  }
  else if (name == "Background" || name == "Viewport" || name == "View" ||
           name == "Creator" || name == "Created" || name == "Modified" || name == "SourceFilename" ||
           name == "SourceCreated" || name == "SourceModified" || name == "Title" || name == "Embed" ||
           name == "PlotOptimized" || name == "LineStyle" || name == "Author" || name == "Comments" ||
           name == "Copyright" || name == "Description" || name == "Keywords" || name == "Subject" ||
           name == "Guid" || name == "FileTime" || name == "Projection" || name == "Inked_Area" ||
           name == "Text_Halign" || name == "Text_Valign" || name == "Fill_Pattern" || name == "Merge_Control" ||
           name == "Object_Node" || name == "URL" || name == "Dash_Pattern")
  {
    // Descriptive or view state that does not change what is drawn here.
  }
  else
    note("W2D: opcode (" + name + " skipped");
}

// ---------------------------------------------------------------------------
// Extended binary opcodes: "{", a 32-bit size that counts everything after
// it up to and including the closing "}", a 16-bit code, the data.

// zlib data whose inflated bytes are more opcodes.
void OdW2dReader::readCompressed(OdByteReader& rest, int depth)
{
  if (depth >= kMaxNesting)
    fail(rest, "compressed sections nested too deep");
  // Inflate with a cap: a few bytes may expand without bound.
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    fail(rest, "cannot start inflating");
  std::vector<OdUInt8> out;
  z.next_in = const_cast<Bytef*>(rest.current());
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(rest.remaining(), 0x7FFFFFFF));
  int rc = Z_OK;
  OdUInt8 buffer[65536];
  while (rc == Z_OK)
  {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = sizeof buffer - z.avail_out;
    // Tested before the bytes are appended, so the output does not grow past the cap, not even by
    // one buffer.
    if (out.size() + got > m_options.maxInflatedBytes)
    {
      inflateEnd(&z);
      fail(rest, "compressed section inflates beyond the limit");
    }
    out.insert(out.end(), buffer, buffer + got);
    if (rc == Z_BUF_ERROR && z.avail_in == 0)
      break;
  }
  inflateEnd(&z);
  // Just a complete zlib stream with a matching checksum counts. Input that ends early leaves the
  // loop with another code and lands here, before any of its opcodes has drawn anything.
  if (rc != Z_STREAM_END)
    fail(rest, "damaged compressed section");
  OdByteReader inner(out.data(), out.size());
  readOpcodes(inner, depth + 1);
}

// Cuts the opcode's data out by its size before looking at the code, so unknown codes and unread
// data are passed over without knowing their layout. Errors about the frame are reported at the
// opening brace.
void OdW2dReader::readExtendedBinary(OdByteReader& in, int depth)
{
  const std::size_t start = in.position() - 1;
  const OdUInt32 size = in.readU32();
  if (size == 0)
  {
    // A compressed section runs to the end of the stream.
    const OdUInt16 code = in.readU16();
    if (code != 0x0011)
    {
      in.seek(start);
      fail(in, "extended opcode without size");
    }
    // The rest of the data is taken from the outer reader as well, so the loop that called this
    // finds itself at the end when the section is done.
    OdByteReader rest = in.subReader(in.remaining());
    readCompressed(rest, depth);
    return;
  }
  // Two bytes of code and the closing brace are the least a sized opcode can hold.
  if (size < 3)
  {
    in.seek(start);
    fail(in, "extended opcode too short");
  }
  if (!in.canRead(size))
  {
    in.seek(start);
    fail(in, "extended opcode runs past the end");
  }
  // The size includes the closing brace. Ten bytes of data make a size of 13: twelve bytes go to
  // the body as code and data, and the thirteenth must be the brace.
  OdByteReader body = in.subReader(size - 1);
  if (in.readU8() != '}')
  {
    in.seek(start);
    fail(in, "extended opcode not closed");
  }
  const OdUInt16 code = body.readU16();
  switch (code)
  {
  case 0x0011: // compressed opcodes of a known size
    readCompressed(body, depth);
    return;
  case 0x0008: // JPEG image
  case 0x000C: // PNG image
  {
    const OdUInt16 columns = body.readU16();
    const OdUInt16 rows = body.readU16();
    // The corners are relative points like any others: the second starts from the first, and
    // drawing continues from the second even when the image itself is left out.
    const Point lo = readRelative32(body);
    const Point hi = readRelative32(body);
    body.readI32(); // identifier
    const OdUInt32 bytes = body.readU32();
    body.requireCount(bytes, 1);
    emitImage(lo, hi, columns, rows, code == 0x0008 ? "jpeg" : "png", body.current(), bytes);
    return;
  }
  case 0x0002: // bitonal image with its two colours
  case 0x0004: // indexed image: one byte a pixel into a colour map
  case 0x0005: // mapped image, likewise
  case 0x0006: // RGB image
  case 0x0007: // RGBA image
  {
    const OdUInt16 columns = body.readU16();
    const OdUInt16 rows = body.readU16();
    const Point lo = readRelative32(body);
    const Point hi = readRelative32(body);
    body.readI32(); // identifier
    std::vector<std::array<OdUInt8, 4>> map;
    if (code == 0x0002 || code == 0x0004 || code == 0x0005)
    {
      // The colour map: a count byte (0 for 256), then RGBA entries.
      const OdUInt8 entries = body.readU8();
      const std::size_t n = entries == 0 ? 256 : entries;
      body.requireCount(n, 4);
      for (std::size_t i = 0; i < n; ++i)
      {
        std::array<OdUInt8, 4> e;
        for (OdUInt8& b : e)
          b = body.readU8();
        map.push_back(e);
      }
    }
    const OdUInt32 bytes = body.readU32();
    body.requireCount(bytes, 1);
    emitRawImage(lo, hi, columns, rows, code, map, body.current(), bytes);
    return;
  }
  default:
  {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", code);
    note(std::string("W2D: extended opcode ") + hex + " skipped");
    return;
  }
  }
}

// ---------------------------------------------------------------------------
// State

void OdW2dReader::setColorIndex(OdInt64 index)
{
  if (index < 0 || index > 255)
    index = 7;
  m_colorIndex = index;
  if (m_options.preserveColorIndices)
    m_color = OdImportColor::fromIndex(static_cast<OdUInt8>(index));
  else
    m_color = OdImportColor::fromRgb(m_map[index][0], m_map[index][1], m_map[index][2]);
}

// The first use of a number fixes its name and announces the layer to the sink; later uses find it
// in m_layers, and a name given then is ignored. After "(Layer 3 'Walls')" a bare 3 selects Walls,
// while a number first seen without a name is called by its digits.
void OdW2dReader::setLayer(OdInt64 number, const std::string* name)
{
  auto it = m_layers.find(number);
  if (it == m_layers.end())
  {
    const std::string layerName = name ? *name : std::to_string(number);
    it = m_layers.emplace(number, layerName).first;
    m_sink.addLayer(layerName, true, OdImportColor::fromIndex(7));
  }
  m_layer = it->second;
}

// ---------------------------------------------------------------------------
// Drawing

OdGePoint2d OdW2dReader::toDrawing(const Point& p) const
{
  const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
  return OdGePoint2d(m_inverse[0] * x + m_inverse[2] * y + m_inverse[4],
                     m_inverse[1] * x + m_inverse[3] * y + m_inverse[5]);
}

// Lengths have no direction, so they are scaled by the square root of the area factor, with the
// sign of a mirroring dropped. An inverse scale of 0.01 turns 250 into 2.5; with 0.01 and 0.04 on
// the two axes the factor is their geometric mean, 0.02.
double OdW2dReader::toDrawingLength(double logical) const
{
  const double scale = std::sqrt(std::fabs(m_inverse[0] * m_inverse[3] - m_inverse[1] * m_inverse[2]));
  return logical * scale;
}

// Snapshot of the current state for one primitive. Line weight needs the paper scale from the plot
// information, so until that has been read -1.0 is passed instead of a width.
OdImportStyle OdW2dReader::style() const
{
  OdImportStyle s;
  s.layer = m_layer;
  s.color = m_color;
  s.lineWeightMm = m_paperPerLogical > 0 ? m_lineWeight * m_paperPerLogical : -1.0;
  s.linePattern = m_linePattern;
  return s;
}

void OdW2dReader::emitPolyline(const std::vector<Point>& points)
{
  if (!m_visible || points.size() < 2)
    return;
  if (m_fill && points.size() >= 3)
  {
    // With fill on, three or more points become a filled area. The return comes before the counter
    // is raised, because emitContours counts the primitive itself.
    emitContours({points.size()}, points);
    return;
  }
  ++m_primitives;
  if (points.size() == 2)
  {
    m_sink.addLine(style(), toDrawing(points[0]), toDrawing(points[1]));
    return;
  }
  OdImportPolyline pl;
  for (const Point& p : points)
  {
    OdImportVertex v;
    v.point = toDrawing(p);
    pl.vertices.push_back(v);
  }
  m_sink.addPolyline(style(), pl);
}

// Draws solid triangles whatever the fill switch says. Five points make three triangles, each
// counted as a primitive; fewer than three make none.
void OdW2dReader::emitPolytriangle(const std::vector<Point>& points)
{
  if (!m_visible)
    return;
  // A strip: every point after the second closes a triangle with the two
  // before it.
  for (std::size_t i = 2; i < points.size(); ++i)
  {
    ++m_primitives;
    m_sink.addSolid(style(), {toDrawing(points[i - 2]), toDrawing(points[i - 1]), toDrawing(points[i])});
  }
}

// The points of all contours lie in one list, and counts says how many belong to each. Together
// they make a single hatch, so that inner loops can cut holes, and count as one primitive. The
// fill switch is not consulted.
void OdW2dReader::emitContours(const std::vector<std::size_t>& counts, const std::vector<Point>& points)
{
  if (!m_visible)
    return;
  std::vector<OdImportPolyline> loops;
  std::size_t at = 0;
  for (std::size_t n : counts)
  {
    OdImportPolyline loop;
    loop.closed = true;
    for (std::size_t i = 0; i < n && at < points.size(); ++i, ++at)
    {
      OdImportVertex v;
      v.point = toDrawing(points[at]);
      loop.vertices.push_back(v);
    }
    // A loop of fewer than three points is dropped, but its points have been passed over by then.
    // With counts 4, 2 and 3 the last loop rightly starts at the seventh point.
    if (loop.vertices.size() >= 3)
      loops.push_back(loop);
  }
  if (loops.empty())
    return;
  ++m_primitives;
  m_sink.addHatch(style(), loops);
}

void OdW2dReader::emitCircle(const Point& center, double radius)
{
  if (!m_visible)
    return;
  ++m_primitives;
  const OdGePoint2d c = toDrawing(center);
  const double r = toDrawingLength(radius);
  if (m_fill)
  {
    OdImportPolyline loop;
    loop.closed = true;
    OdImportVertex a, b;
    // A bulge is the tangent of a quarter of the arc's angle, so 1.0 is a half circle. Two such
    // arcs between the ends of the horizontal diameter close the circle.
    a.point = OdGePoint2d(c.x - r, c.y);
    a.bulge = 1.0;
    b.point = OdGePoint2d(c.x + r, c.y);
    b.bulge = 1.0;
    loop.vertices = {a, b};
    m_sink.addHatch(style(), {loop});
    return;
  }
  m_sink.addCircle(style(), c, r);
}

// Serves ellipses, elliptical arcs and circular arcs, with angles in radians. A major value of
// zero or less draws nothing. Equal radii go to the sink as a circle or an arc, for which the tilt
// is simply added to both angles.
void OdW2dReader::emitEllipse(const Point& center, double major, double minor, double start, double end,
                              double tilt)
{
  if (!m_visible || major <= 0)
    return;
  ++m_primitives;
  const OdGePoint2d c = toDrawing(center);
  // Equal start and end draw the whole curve.
  if (end <= start)
    end += kTwoPi;
  // One step of the file's angles is about 0.0001 radians, so this tolerance absorbs rounding
  // without taking an arc one step short of a turn for a whole one.
  const bool full = std::fabs(end - start - kTwoPi) < 1e-9;
  if (major == minor)
  {
    const double r = toDrawingLength(major);
    if (full)
      m_sink.addCircle(style(), c, r);
    else
      m_sink.addArc(style(), c, r, start + tilt, end + tilt);
    return;
  }
  double a = major, b = minor, t = tilt, s = start, e = end;
  if (b > a)
  {
    // The major axis is the longer one: turn the frame by a quarter.
    std::swap(a, b);
    t += kTwoPi / 4;
    s -= kTwoPi / 4;
    e -= kTwoPi / 4;
  }
  const double len = toDrawingLength(a);
  m_sink.addEllipse(style(), c, OdGeVector2d(len * std::cos(t), len * std::sin(t)), b / a, s, e);
}

// Uses the font state as it stands at this moment. The height is stored in logical units and
// converted here, so a units change after the font opcode still takes effect.
void OdW2dReader::emitText(const Point& position, const std::string& text)
{
  if (!m_visible || text.empty())
    return;
  ++m_primitives;
  OdImportText t;
  t.position = toDrawing(position);
  t.height = toDrawingLength(m_fontHeight);
  t.rotation = m_fontRotation;
  // Width scale 0 is the font's own width, as 1024 (1.0) is.
  t.widthFactor = m_fontWidthScale > 0.0 && std::isfinite(m_fontWidthScale) ? m_fontWidthScale : 1.0;
  t.oblique = m_fontOblique;
  t.text = text;
  t.fontName = m_fontName;
  t.bold = m_fontBold;
  t.italic = m_fontItalic;
  m_sink.addText(style(), t);
}

void OdW2dReader::emitImage(const Point& min, const Point& max, OdUInt32 columns, OdUInt32 rows,
                            const char* format, const OdUInt8* data, std::size_t size)
{
  if (!m_visible)
    return;
  ++m_primitives;
  OdImportImage image;
  const OdGePoint2d lo = toDrawing(min), hi = toDrawing(max);
  image.origin = lo;
  // The image is spanned by its two mapped corners, with one edge along x and the other along y.
  image.u = OdGeVector2d(hi.x - lo.x, 0.0);
  image.v = OdGeVector2d(0.0, hi.y - lo.y);
  image.width = columns;
  image.height = rows;
  image.format = format;
  // The bytes are copied because the data may lie in the buffer of a compressed section, which is
  // gone when that section ends.
  image.encoded.assign(data, data + size);
  m_sink.addImage(style(), image);
}

void OdW2dReader::emitBezier(const std::vector<Point>& points)
{
  // A start point, then three points (two controls and an end) a segment;
  // drawn as a polyline of flattened segments.
  if (!m_visible || points.size() < 4)
    return;
  std::vector<OdGePoint2d> p;
  p.reserve(points.size());
  // The control points are mapped first and the curve is computed in drawing units. An affine map
  // gives the same curve either way, and this avoids rounding to whole logical units.
  for (const Point& q : points)
    p.push_back(toDrawing(q));
  OdImportPolyline pl;
  OdImportVertex v;
  v.point = p[0];
  pl.vertices.push_back(v);
  constexpr int kSteps = 16;
  for (std::size_t i = 0; i + 3 < p.size(); i += 3)
    for (int k = 1; k <= kSteps; ++k)
    {
      const double t = double(k) / kSteps, u = 1.0 - t;
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      v.point = OdGePoint2d(a * p[i].x + b * p[i + 1].x + c * p[i + 2].x + d * p[i + 3].x,
                            a * p[i].y + b * p[i + 1].y + c * p[i + 2].y + d * p[i + 3].y);
      pl.vertices.push_back(v);
    }
  // Six points hold one whole segment and two points over, since (6 - 1) % 3 is 2.
  if ((p.size() - 1) % 3 != 0)
    note("W2D: Bezier curve with a partial last segment; the partial segment is left out");
  ++m_primitives;
  m_sink.addPolyline(style(), pl);
}

// Needs one colour for each point, as both callers supply. The style is taken once and its colour
// replaced for every piece, so the current colour is not used.
void OdW2dReader::emitGouraud(const std::vector<Point>& points, const std::vector<OdImportColor>& colors,
                              bool triangles)
{
  // Drawings hold no colour ramps along a line or across a face: each
  // segment takes its first vertex's colour, each triangle the colour
  // nearest to the mean of its corners'.
  if (!m_visible)
    return;
  OdImportStyle st = style();
  if (!triangles)
  {
    for (std::size_t i = 1; i < points.size(); ++i)
    {
      st.color = colors[i - 1];
      ++m_primitives;
      m_sink.addLine(st, toDrawing(points[i - 1]), toDrawing(points[i]));
    }
    return;
  }
  for (std::size_t i = 2; i < points.size(); ++i)
  {
    int sum[3] = {0, 0, 0};
    for (std::size_t k = i - 2; k <= i; ++k)
    {
      sum[0] += colors[k].red;
      sum[1] += colors[k].green;
      sum[2] += colors[k].blue;
    }
    // Adding 1 before dividing by 3 rounds to the nearest whole number: a sum of 302 gives 101 and
    // 301 gives 100. The highest sum, 765, still gives 255.
    st.color = OdImportColor::fromRgb(static_cast<OdUInt8>((sum[0] + 1) / 3), static_cast<OdUInt8>((sum[1] + 1) / 3),
                                      static_cast<OdUInt8>((sum[2] + 1) / 3));
    ++m_primitives;
    m_sink.addSolid(st, {toDrawing(points[i - 2]), toDrawing(points[i - 1]), toDrawing(points[i])});
  }
}

void OdW2dReader::emitRawImage(const Point& min, const Point& max, OdUInt32 columns, OdUInt32 rows, OdUInt16 code,
                               const std::vector<std::array<OdUInt8, 4>>& map, const OdUInt8* data,
                               std::size_t size)
{
  if (!m_visible)
    return;
  const std::size_t pixels = static_cast<std::size_t>(columns) * rows;
  // The bytes a row takes: bitonal rows are padded to whole bytes.
  const std::size_t rowBytes = code == 0x0002 ? (columns + 7u) / 8u
                               : code == 0x0006 ? columns * 3u
                               : code == 0x0007 ? columns * 4u
                                                : columns;
  // Guards the row pointers below: when all rows fit in the data, no pixel read passes its end.
  // Data beyond the last row is ignored.
  if (pixels == 0 || rowBytes * rows > size)
  {
    note("W2D: an image whose pixels do not fit its data is left out");
    return;
  }
  // A bitonal image spreads each byte over 32 bytes of pixels: the size is
  // capped so that a small stream cannot ask for gigabytes.
  if (pixels > kMaxImagePixels)
  {
    note("W2D: an image of " + std::to_string(columns) + " x " + std::to_string(rows) + " pixels left out");
    return;
  }
  OdImportImage image;
  const OdGePoint2d lo = toDrawing(min), hi = toDrawing(max);
  image.origin = lo;
  image.u = OdGeVector2d(hi.x - lo.x, 0.0);
  image.v = OdGeVector2d(0.0, hi.y - lo.y);
  image.width = columns;
  image.height = rows;
  image.format = "rgba";
  image.rgba.resize(pixels * 4);
  for (std::size_t y = 0; y < rows; ++y)
  {
    const OdUInt8* row = data + y * rowBytes;
    for (std::size_t x = 0; x < columns; ++x)
    {
      OdUInt8* d = &image.rgba[(y * columns + x) * 4];
      if (code == 0x0006 || code == 0x0007)
      {
        const OdUInt8* s = row + x * (code == 0x0006 ? 3 : 4);
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = code == 0x0007 ? s[3] : 255;
        continue;
      }
      // In bitonal rows the leftmost pixel is the highest bit: x = 3 is bit 4 of the first byte, x
      // = 9 bit 6 of the second. The bit then picks entry 0 or 1 of the map.
      const std::size_t index = code == 0x0002 ? (row[x / 8] >> (7 - x % 8)) & 1u : row[x];
      if (index < map.size())
        std::copy(map[index].begin(), map[index].end(), d);
      else
        d[0] = d[1] = d[2] = d[3] = 0;
    }
  }
  ++m_primitives;
  m_sink.addImage(style(), image);
}
