// The CTB/STB file: a 48-byte header text, the Adler-32 of the compressed
// stream, the text's length before and after compression, and the text as
// one zlib stream. The text lists the table's settings, its colour table,
// its styles and its custom lineweights, one key=value per line.
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "OdAnsiString.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdPsPlotStylesImpl.h"
#include "OdStreamBuf.h"
#include "ResourceStreams.h"

namespace
{
const char kCtbHeader[] = "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec";
const char kStbHeader[] = "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec";
const std::size_t kHeaderSize = 48;
const std::size_t kDataOffset = 60;

// Deflate never shrinks data by more than about 1032:1; a text length
// beyond that ratio (or beyond any plausible table) is a damaged or hostile
// length field, refused before anything is allocated for it.
const OdUInt64 kMaxRatio = 1100;
const OdUInt64 kMaxTextSize = 64u * 1024u * 1024u;

const unsigned int kNoPosition = ~0u;

// ---------------------------------------------------------------------------
// Numbers, in the C locale whatever the process's locale is.

std::string fixed1(double v)
{
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

// The shortest text that reads back as exactly v.
std::string shortest(double v)
{
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Reals keep the familiar form of whole values ("1.0", "2.0") and are
// otherwise written so that they read back unchanged; a fixed number of
// digits would turn a scale factor of 1.25 into 1.2.
std::string realText(double v)
{
  if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v))
    return fixed1(v);
  return shortest(v);
}

// Lineweights are positions: whole values are written without a point.
std::string lineweightText(double v)
{
  if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v))
    return std::to_string(static_cast<long long>(v));
  return shortest(v);
}

std::size_t skipBlanks(const std::string& s, std::size_t at = 0)
{
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
    ++at;
  return at;
}

// A real at the start of s (blanks and tabs skipped); 0.0 when s does not
// begin with a number.
double parseReal(const std::string& s)
{
  std::size_t at = skipBlanks(s);
  if (at < s.size() && s[at] == '+')
    ++at;
  double v = 0.0;
  auto r = std::from_chars(s.data() + at, s.data() + s.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v))
    return 0.0;
  return v;
}

// An optional sign and decimal digits at the start of s (blanks skipped);
// the value wraps to 32 bits, so "3288334335" and "-1006632961" are the same
// colour. False when there are no digits.
bool parseInt(const std::string& s, OdInt32& out)
{
  std::size_t at = skipBlanks(s);
  bool negative = false;
  if (at < s.size() && (s[at] == '+' || s[at] == '-'))
    negative = s[at++] == '-';
  OdUInt32 v = 0;
  bool any = false;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9')
  {
    v = v * 10u + OdUInt32(s[at++] - '0');
    any = true;
  }
  if (!any)
    return false;
  out = OdInt32(negative ? 0u - v : v);
  return true;
}

// A position: an integer like any other, but only a non-negative and small
// one names a place; anything else is kNoPosition.
unsigned int parsePosition(const std::string& s)
{
  std::size_t at = skipBlanks(s);
  if (at < s.size() && s[at] == '+')
    ++at;
  unsigned long v = 0;
  bool any = false;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9')
  {
    if (v > 100000000ul)
      return kNoPosition;
    v = v * 10ul + unsigned(s[at++] - '0');
    any = true;
  }
  return any ? unsigned(v) : kNoPosition;
}

// ---------------------------------------------------------------------------
// Strings: the platform's narrow text form both ways.

OdString toWide(const std::string& s)
{
  return OdString(s.c_str(), int(s.size()), CP_UNDEFINED);
}

// A line feed or any other control character inside a name or description
// would end or break its line and turn the rest into keys of its own; such
// characters are written as blanks.
std::string toNarrow(const OdString& s)
{
  std::string text = OdAnsiString(s, odDefaultCodePage()).str();
  for (char& c : text)
    if (OdUInt8(c) < 0x20 || c == 0x7F)
      c = ' ';
  return text;
}

// ---------------------------------------------------------------------------
// Writing.

void putU32(OdStreamBuf* s, OdUInt32 v)
{
  const OdUInt8 b[4] = {OdUInt8(v), OdUInt8(v >> 8), OdUInt8(v >> 16), OdUInt8(v >> 24)};
  s->putBytes(b, 4);
}

const char* boolText(bool b)
{
  return b ? "TRUE" : "FALSE";
}

void styleBlock(std::string& out, unsigned int i, const OdPsPlotStyle* pStyle)
{
  OdPsPlotStyleSettings s;
  OdString name, localized, description;
  if (pStyle)
  {
    pStyle->settings(s);
    name = pStyle->name();
    localized = pStyle->localizedName();
    description = pStyle->description();
  }
  const OdInt32 color = colorToFileValue(s.color);
  out += " " + std::to_string(i) + "{\n";
  out += "  name=\"" + toNarrow(name) + "\n";
  out += "  localized_name=\"" + toNarrow(localized) + "\n";
  out += "  description=\"" + toNarrow(description) + "\n";
  out += "  color=" + std::to_string(color) + "\n";
  out += "  mode_color=" + std::to_string(OdUInt32(color)) + "\n";
  out += "  color_policy=" + std::to_string(s.colorPolicy) + "\n";
  out += "  physical_pen_number=" + std::to_string(s.physicalPenNumber) + "\n";
  out += "  virtual_pen_number=" + std::to_string(s.virtualPenNumber) + "\n";
  out += "  screen=" + std::to_string(s.screen) + "\n";
  out += "  linepattern_size=" + realText(s.linePatternSize) + "\n";
  out += "  linetype=" + std::to_string(s.linetype) + "\n";
  out += std::string("  adaptive_linetype=") + boolText(s.adaptiveLinetype) + "\n";
  out += "  lineweight=" + lineweightText(s.lineweight) + "\n";
  out += "  fill_style=" + std::to_string(s.fillStyle) + "\n";
  out += "  end_style=" + std::to_string(s.endStyle) + "\n";
  out += "  join_style=" + std::to_string(s.joinStyle) + "\n";
  out += " }\n";
}

std::string tableText(const OdPsPlotStyleTable& table)
{
  const bool aci = table.aciTableAvailable();
  std::string main, styles;
  main += "description=\"" + toNarrow(table.description()) + "\n";
  main += std::string("aci_table_available=") + boolText(aci) + "\n";
  main += "scale_factor=" + realText(table.scaleFactor()) + "\n";
  main += std::string("apply_factor=") + boolText(table.applyFactor()) + "\n";
  main += std::string("custom_lineweight_display_units=") + (table.customLineweightDisplayUnits() ? "1" : "0") + "\n";
  if (aci)
    main += "aci_table{\n";
  styles += "plot_style{\n";
  for (unsigned int i = 0; i < table.plotStyleCount(); ++i)
  {
    OdPsPlotStylePtr style = table.plotStyle(i);
    if (aci)
      main += " " + std::to_string(i) + "=\"" + toNarrow(style.isNull() ? OdString() : style->name()) + "\n";
    styleBlock(styles, i, style.get());
  }
  styles += "}\n";
  if (aci)
    main += "}\n";
  main += styles;
  main += "custom_lineweight_table{\n";
  for (unsigned int i = 0; i < table.customLineweightCount(); ++i)
    main += "  " + std::to_string(i) + "=" + realText(table.customLineweight(i)) + "\n";
  main += "}\n";
  return main;
}

std::vector<OdUInt8> compressText(const std::string& text)
{
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
    throw OdError(eOutOfMemory);
  std::vector<OdUInt8> out(deflateBound(&z, uLong(text.size())) + 12);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = uInt(text.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  int rc = deflate(&z, Z_FINISH);
  while (rc == Z_OK)
  {
    const std::size_t done = z.total_out;
    out.resize(out.size() + 12);
    z.next_out = out.data() + done;
    z.avail_out = uInt(out.size() - done);
    rc = deflate(&z, Z_FINISH);
  }
  const std::size_t size = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END)
    throw OdError(eOutOfMemory);
  out.resize(size);
  return out;
}

// ---------------------------------------------------------------------------
// Reading.

// Inflates exactly as far as the file's own lengths allow: never more than
// textSize bytes out, never more than the compressed bytes in. False for a
// damaged stream.
bool inflateText(const OdBinaryData& compressed, std::size_t textSize, std::string& text)
{
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK)
    return false;
  text.assign(textSize, '\0');
  z.next_in = const_cast<Bytef*>(compressed.getPtr());
  z.avail_in = uInt(compressed.size());
  z.next_out = reinterpret_cast<Bytef*>(&text[0]);
  z.avail_out = uInt(textSize);
  int rc = Z_OK;
  bool ok = true;
  while (z.total_out < textSize && z.total_in < compressed.size() && rc == Z_OK)
  {
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END)
      ok = false;
  }
  // The text ends at its stated length: what follows it in the stream (the
  // zlib trailer with its checksum among it) is not read, so damage there
  // does not count, as the header checksum does not.
  if (z.total_out >= textSize)
    ok = true;
  text.resize(z.total_out);
  if (inflateEnd(&z) != Z_OK)
    ok = false;
  return ok;
}

struct Line
{
  std::string key;
  std::string value;
  bool hasEquals = false;
};

Line splitLine(const std::string& line)
{
  Line l;
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos)
    return l;
  l.hasEquals = true;
  l.key = line.substr(0, eq);
  l.value = line.substr(eq + 1);
  if (!l.value.empty() && l.value[0] == '"')
    l.value.erase(0, 1);
  return l;
}

bool beginsWith(const std::string& s, const char* prefix)
{
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

void setLow16(OdInt16& field, const std::string& value)
{
  OdInt32 v;
  if (parseInt(value, v))
    field = OdInt16(OdUInt16(OdUInt32(v) & 0xFFFF));
}

// Applies one key line of a style; unknown keys are passed over.
void styleKey(const Line& l, OdPsPlotStyle& style, OdPsPlotStyleSettings& s)
{
  const std::string& k = l.key;
  OdInt32 v;
  if (k == "  name")
    style.setName(toWide(l.value));
  else if (k == "  localized_name")
    style.setLocalizedName(toWide(l.value));
  else if (k == "  description")
    style.setDescription(toWide(l.value));
  else if (k == "  color")
  {
    if (parseInt(l.value, v))
      colorFromFileValue(v, s);
  }
  else if (k == "  mode_color")
  {
    if (parseInt(l.value, v) && v != -1)
      colorFromFileValue(v, s);
  }
  else if (k == "  color_policy")
    setLow16(s.colorPolicy, l.value);
  else if (k == "  physical_pen_number")
    setLow16(s.physicalPenNumber, l.value);
  else if (k == "  virtual_pen_number")
    setLow16(s.virtualPenNumber, l.value);
  else if (k == "  screen")
    setLow16(s.screen, l.value);
  else if (k == "  linepattern_size")
    s.linePatternSize = parseReal(l.value);
  else if (k == "  linetype")
    setLow16(s.linetype, l.value);
  else if (k == "  adaptive_linetype")
    s.adaptiveLinetype = l.value == "TRUE";
  else if (k == "  lineweight")
  {
    // A position in the custom lineweights: only its whole part counts
    // ("0.25" is position 0, none), and a value that is no number leaves the
    // style's lineweight as it was.
    if (parseInt(l.value, v))
      s.lineweight = double(v);
  }
  else if (k == "  fill_style")
    setLow16(s.fillStyle, l.value);
  else if (k == "  end_style")
    setLow16(s.endStyle, l.value);
  else if (k == "  join_style")
    setLow16(s.joinStyle, l.value);
}

// White unless the policy says the colour was meant (bit 4 without bit 2);
// both bits together mean "white, policy 1".
void closeStyle(OdPsPlotStyle& style, OdPsPlotStyleSettings& s, OdPsPlotStyleTable& table)
{
  const bool has2 = (s.colorPolicy & 2) != 0, has4 = (s.colorPolicy & 4) != 0;
  if (has2 && has4)
  {
    s.color.setRGB(255, 255, 255);
    s.colorPolicy = 1;
  }
  else if (!has2 && !has4)
    s.color.setRGB(255, 255, 255);
  style.setSettings(s);
  table.addPlotStyle(&style);
}

void parseText(const std::string& text, OdPsPlotStyleTable& table)
{
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size())
  {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos)
    {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  std::size_t at = 0;
  const std::size_t n = lines.size();

  for (; at < n; ++at)
  {
    const Line l = splitLine(lines[at]);
    if (!l.hasEquals)
      break;
    if (l.key == "description")
      table.setDescription(toWide(l.value));
    else if (l.key == "aci_table_available")
      table.setAciTableAvailable(l.value == "TRUE");
    else if (l.key == "scale_factor")
      table.setScaleFactor(parseReal(l.value));
    else if (l.key == "apply_factor")
      table.setApplyFactor(l.value == "TRUE");
    else if (l.key == "custom_lineweight_display_units")
      table.setCustomLineweightDisplayUnits(l.value == "1");
  }

  OdPsNameArray names;
  if (at < n && lines[at] == "aci_table{")
  {
    names.resize(255);
    for (++at; at < n; ++at)
    {
      const Line l = splitLine(lines[at]);
      if (!l.hasEquals)
      {
        if (beginsWith(lines[at], "}"))
          ++at;
        break;
      }
      const unsigned int position = parsePosition(l.key);
      if (position < 255)
        names[position] = toWide(l.value);
    }
  }

  if (at < n && beginsWith(lines[at], "plot_style{"))
  {
    // The section's text starts 12 characters on, or 13 when the 13th is a
    // line feed: an empty line right after "plot_style{" is passed over.
    const bool bare = lines[at].size() == 11;
    ++at;
    if (bare && at < n && lines[at].empty())
      ++at;
    while (at < n)
    {
      if (beginsWith(lines[at], "}"))
      {
        ++at;
        break;
      }
      ++at;   // the line that opens a style; its number is not used
      OdPsPlotStylePtr style = OdPsPlotStyleImpl::createObject();
      OdPsPlotStyleSettings settings;
      for (; at < n; ++at)
      {
        const Line l = splitLine(lines[at]);
        if (!l.hasEquals)
          break;
        styleKey(l, *style, settings);
      }
      if (at < n)
        ++at;   // the line that closes the style
      closeStyle(*style, settings, table);
    }
  }

  if (!table.lookupPlotStyle(OdString(L"Normal")).isNull())
  {
    // A named table always has a style "Normal"; its presence decides the
    // kind whatever the text's switch says.
    names.clear();
    table.setAciTableAvailable(false);
  }
  table.orderPlotStyles(names);

  for (; at < n; ++at)
  {
    const std::string& line = lines[at];
    if (line.empty() || beginsWith(line, "}"))
      break;
    const Line l = splitLine(line);
    if (!l.hasEquals)
      continue;
    const unsigned int position = parsePosition(l.key);
    if (position < table.customLineweightCount())
      table.setCustomLineweight(position, parseReal(l.value));
  }
}
} // namespace

OdInt32 colorToFileValue(const OdCmEntityColor& color)
{
  OdUInt32 rgb;
  if (color.colorMethod() == OdCmEntityColor::kByACI)
    rgb = OdCmEntityColor::lookUpRGB(OdUInt8(color.color() & 0xFF));
  else
    rgb = color.color() & 0xFFFFFF;
  return OdInt32((OdUInt32(OdCmEntityColor::kByACI) << 24) | rgb);
}

void colorFromFileValue(OdInt32 value, OdPsPlotStyleSettings& s)
{
  const OdUInt32 v = OdUInt32(value);
  const OdUInt8 r = OdUInt8(v >> 16), g = OdUInt8(v >> 8), b = OdUInt8(v);
  s.color.setRGB(r, g, b);
  if (r == 255 && g == 255 && b == 255)
  {
    s.colorPolicy = OdInt16(s.colorPolicy & ~4);
    return;
  }
  s.colorPolicy = OdInt16(s.colorPolicy | 4);
  if (s.colorPolicy & 2)
    s.colorPolicy = OdInt16(s.colorPolicy & ~4);
  const OdUInt8 aci = OdCmEntityColor::lookUpACI(r, g, b);
  if (OdCmEntityColor::lookUpRGB(aci) == (v & 0xFFFFFF))
    s.color.setColorIndex(aci);
}

OdPsPlotStyleTablePtr odPsReadPlotStyleTable(OdPsPlotStyleServices& services, OdStreamBuf* pStream)
{
  if (!pStream)
    return OdPsPlotStyleTablePtr();
  OdBinaryData compressed;
  std::size_t textSize = 0;
  try
  {
    const OdUInt64 length = pStream->length();
    if (length < kDataOffset)
      return OdPsPlotStyleTablePtr();
    pStream->seek(OdInt64(kHeaderSize), OdDb::kSeekFromStart);
    OdBinaryData head;
    if (!odResReadExact(pStream, head, 12))
      return OdPsPlotStyleTablePtr();
    OdByteReader in(head);
    in.readU32();   // the checksum: not tested, the zlib stream has its own
    const OdUInt32 textLength = in.readU32();
    const OdUInt32 compressedLength = in.readU32();
    if (textLength == 0 || compressedLength == 0)
      return OdPsPlotStyleTablePtr();
    if (compressedLength > length - kDataOffset || textLength > kMaxTextSize
        || textLength > OdUInt64(compressedLength) * kMaxRatio)
      return OdPsPlotStyleTablePtr();
    if (!odResReadExact(pStream, compressed, compressedLength))
      return OdPsPlotStyleTablePtr();
    textSize = textLength;
  }
  catch (const OdError&)
  {
    return OdPsPlotStyleTablePtr();
  }
  std::string text;
  if (!inflateText(compressed, textSize, text))
    return OdPsPlotStyleTablePtr();
  OdPsPlotStyleTablePtr table = services.newPlotStyleTable();
  parseText(text, *table);
  return table;
}

void odPsWritePlotStyleTable(OdStreamBuf* pStream, const OdPsPlotStyleTable& table)
{
  const std::string text = tableText(table);
  const std::vector<OdUInt8> compressed = compressText(text);
  pStream->putBytes(table.aciTableAvailable() ? kCtbHeader : kStbHeader, kHeaderSize);
  putU32(pStream, 0);
  putU32(pStream, 0);
  putU32(pStream, 0);
  if (!compressed.empty())
    pStream->putBytes(compressed.data(), compressed.size());
  const uLong checksum = adler32(adler32(0L, Z_NULL, 0), compressed.data(), uInt(compressed.size()));
  pStream->seek(OdInt64(kHeaderSize), OdDb::kSeekFromStart);
  putU32(pStream, OdUInt32(checksum));
  putU32(pStream, OdUInt32(text.size()));
  putU32(pStream, OdUInt32(compressed.size()));
}
