// Reading SHX files: the header text that tells the kind, the index of each
// kind, the information record and the prepared form of built-in fonts.
// Every count, length and offset is checked against the bytes that are there
// before it is used; a file that fails a check is refused as a whole.
#include <cmath>
#include <cstring>
#include <string>

#include "OdByteReader.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdShxFont.h"
#include "OdShxShapeReader.h"
#include "ResourceStreams.h"

RX_CONS_DEFINE_MEMBERS(OdShxFont, OdFont, OdShxFont)
RX_CONS_DEFINE_MEMBERS(OdShxBigFont, OdShxFont, OdShxBigFont)

namespace
{
// Larger files are no fonts this program can use; refusing them keeps a bad
// path from pulling gigabytes into memory.
const OdUInt64 kMaxFontFileSize = 256u * 1024u * 1024u;

// Reads the header text and answers the kind flags; indexStart receives the
// offset right after the header. Throws OdError when the bytes end first.
OdUInt32 detectKind(OdByteReader& in, std::size_t& indexStart)
{
  in.seek(0);
  std::string text(23, '\0');
  in.readBytes(&text[0], 23);
  if (OdUInt8(text[22]) == 0x1A)
    indexStart = 23;
  else
  {
    bool closed = false;
    while (text.size() < 41)
    {
      const OdUInt8 b = in.readU8();
      text.push_back(char(b));
      if (b == 0x1A)
      {
        closed = true;
        break;
      }
    }
    if (closed)
      indexStart = text.size();
    else
    {
      // No end byte: the kind comes from the first 40 bytes and the index
      // follows the 41st.
      text.resize(40);
      indexStart = 41;
    }
  }
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos)
    text.resize(zero);
  static const struct
  {
    const char* word;
    OdUInt32 kind;
  } kinds[] = {{"bigfont", kShxBigFont},
               {"unifont 1.0", kShxUnifont},
               {"shapes 1.1", kShxShapes11 | kShxShapesWord},
               {"1.0", kShxShapes10},
               {"1.1", kShxShapes11}};
  for (const auto& k : kinds)
    if (text.find(k.word) != std::string::npos)
      return k.kind;
  return 0;
}

OdString reasonText(const char* text)
{
  return OdString(text);
}
} // namespace

OdShxFont::OdShxFont() = default;
OdShxFont::~OdShxFont() = default;

bool OdShxFont::insertEntry(OdUInt16 code, OdUInt32 offset)
{
  // The first definition of a code wins; later duplicates are ignored.
  if (m_index.count(code))
    return false;
  OdShxIndexEntry& e = m_index[code];
  e.code = code;
  e.offset = offset;
  return true;
}

const OdShxIndexEntry* OdShxFont::findEntry(OdUInt16 code) const
{
  auto it = m_index.find(code);
  return it == m_index.end() ? nullptr : &it->second;
}

int OdShxFont::load(OdStreamBuf* pStream)
{
  OdBinaryData bytes;
  if (!odResReadAll(pStream, bytes, kMaxFontFileSize))
  {
    resetContents();
    m_loadError = reasonText("the font file cannot be read or is too large");
    return kLoadFailed;
  }
  return loadBytes(std::move(bytes));
}

void OdShxFont::resetContents()
{
  m_index.clear();
  m_data = OdBinaryData();
  m_firstCode = m_lastCode = 0;
  m_above = m_below = 0.0;
  m_modes = m_heightByte = m_widthByte = 0;
  m_loadError = OdString();
  setFlags(0);
}

int OdShxFont::loadBytes(OdBinaryData&& bytes)
{
  resetContents();
  m_data = std::move(bytes);
  OdByteReader in(m_data);
  std::size_t indexStart = 0;
  OdUInt32 kind = 0;
  try
  {
    kind = detectKind(in, indexStart);
  }
  catch (const OdError&)
  {
    kind = 0;
  }
  setFlags(kind);
  if (kind == 0)
  {
    m_loadError = reasonText("not an SHX font (unknown header text)");
    return kLoadFailed;
  }
  if (kind & kShxBigFont)
  {
    m_loadError = reasonText("a big font read as a shape font");
    return kLoadFailed;
  }
  try
  {
    if (!parseIndex(indexStart))
    {
      m_index.clear();
      return kLoadFailed;
    }
  }
  catch (const OdError&)
  {
    m_index.clear();
    m_loadError = reasonText("the font file is truncated");
    return kLoadFailed;
  }
  return kOk;
}

bool OdShxFont::parseIndex(std::size_t indexStart)
{
  OdByteReader in(m_data);
  in.seek(indexStart);
  const bool unifont = (getFlags() & kShxUnifont) != 0;
  if (!unifont)
  {
    m_firstCode = in.readU16();
    m_lastCode = in.readU16();
  }
  const OdUInt16 count = in.readU16();
  bool haveInfo = false;
  std::size_t infoOffset = 0;

  if (unifont)
  {
    for (OdUInt32 i = 0; i < count; ++i)
    {
      const OdUInt16 code = in.readU16();
      const OdInt16 length = in.readI16();
      if (length < 0 || !in.canRead(std::size_t(length)))
      {
        m_loadError = reasonText("a definition runs past the end of the font file");
        return false;
      }
      const std::size_t offset = in.position();
      if (i == 0 && code == 0)
      {
        haveInfo = true;
        infoOffset = offset;
      }
      insertEntry(code, OdUInt32(offset));
      in.skip(std::size_t(length));
    }
  }
  else
  {
    in.requireCount(count, 4);
    std::size_t sum = 0;
    int symbolCodes = 0;
    for (OdUInt32 i = 0; i < count; ++i)
    {
      const OdUInt16 code = in.readU16();
      const OdInt16 length = in.readI16();
      if (length < 0)
      {
        m_loadError = reasonText("a definition has a negative length");
        return false;
      }
      insertEntry(code, OdUInt32(sum));
      if (code == 0)
      {
        haveInfo = true;
        infoOffset = sum;
      }
      if (code == 127 || code == 248)
        ++symbolCodes;
      sum += std::size_t(length);
    }
    // The definitions follow the index: together they must fit in what is
    // left of the file.
    const std::size_t dataStart = in.position();
    if (sum > in.remaining())
    {
      m_loadError = reasonText("the definitions run past the end of the font file");
      return false;
    }
    if (symbolCodes == 2 && !(getFlags() & kShxShapesWord))
      setFlags(getFlags() | kShxSymbolPair);
    for (auto& item : m_index)
      item.second.offset += OdUInt32(dataStart);
    infoOffset += dataStart;
  }

  if (haveInfo)
  {
    in.seek(infoOffset);
    in.readCString();
    m_above = in.readU8();
    m_below = in.readU8();
    m_modes = in.readU8();
  }
  if (std::fabs(m_above) <= 1e-10)
  {
    m_above = 1.0;
    m_below = 0.0;
    // Without a height the top of "A" gives the capital height.
    if (haveInfo && findEntry(65))
    {
      OdShxShapeReader reader(m_data.getPtr(), m_data.size(), false);
      reader.collect = false;
      reader.fontKind = getFlags();
      reader.boxMin.set(0, 0);
      reader.boxMax.set(0, 0);
      // The box counts whatever "A" drew, also when one of its subshapes
      // is missing. A capital that reaches no higher than the baseline
      // gives no height: the font keeps 1, as a height of 0 would scale
      // its text to nothing (or by a division by zero).
      OdGePoint2d end;
      reader.drawShape(*this, 65, end, false);
      const double top = std::ceil(reader.boxMax.y);
      if (top > 0.0)
        m_above = top;
    }
  }
  return true;
}

int OdShxFont::loadPrepared(OdStreamBuf* pStream, OdUInt32 count, OdUInt32 dataSize, int above, int below,
                            int modes, OdUInt32 kindFlags)
{
  resetContents();
  OdBinaryData head, data;
  const OdUInt64 headSize = OdUInt64(count) * 6u;
  if (headSize > kMaxFontFileSize || !odResReadExact(pStream, head, std::size_t(headSize))
      || !odResReadExact(pStream, data, dataSize))
  {
    m_loadError = reasonText("the prepared font data is shorter than its counts");
    return kLoadFailed;
  }
  OdByteReader in(head);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt16 code = in.readU16();
    const OdUInt32 offset = in.readU32();
    if (offset >= dataSize)
    {
      m_index.clear();
      m_loadError = reasonText("a prepared definition lies outside the font data");
      return kLoadFailed;
    }
    insertEntry(code, offset);
  }
  m_data = std::move(data);
  m_above = above;
  m_below = below;
  m_modes = OdUInt8(modes);
  setFlags(kindFlags);
  return kOk;
}

int OdShxBigFont::load(OdStreamBuf* pStream)
{
  resetContents();
  m_ranges.clear();
  OdBinaryData bytes;
  if (!odResReadAll(pStream, bytes, kMaxFontFileSize))
  {
    m_loadError = reasonText("the font file cannot be read or is too large");
    return kLoadFailed;
  }
  OdByteReader in(bytes);
  std::size_t indexStart = 0;
  OdUInt32 kind = 0;
  try
  {
    kind = detectKind(in, indexStart);
  }
  catch (const OdError&)
  {
    kind = 0;
  }
  setFlags(kind);
  if (!(kind & kShxBigFont))
  {
    m_loadError = reasonText("not an SHX big font");
    return kLoadFailed;
  }
  try
  {
    in.seek(indexStart);
    if (!readHeader(in) || !readIndex(in, bytes))
    {
      m_index.clear();
      m_ranges.clear();
      return kLoadFailed;
    }
    // The information record opens the data area: its name, then the
    // height, the depth, the modes and (in the extended layout) the width.
    in.seek(m_dataStart);
    in.readCString();
    OdUInt8 b[5];
    in.readBytes(b, 5);
    m_heightByte = b[0] ? b[0] : 8;
    m_above = m_heightByte;
    m_below = b[1];
    m_modes = b[2];
    m_widthByte = b[1] == 0 ? b[3] : m_heightByte;
    const std::size_t dataSize = bytes.size() - m_dataStart;
    m_data = OdBinaryData();
    m_data.resize(OdBinaryData::size_type(dataSize));
    if (dataSize)
      std::memcpy(m_data.asArrayPtr(), bytes.getPtr() + m_dataStart, dataSize);
  }
  catch (const OdError&)
  {
    m_index.clear();
    m_ranges.clear();
    m_loadError = reasonText("the big font file is truncated");
    return kLoadFailed;
  }
  return kOk;
}

bool OdShxBigFont::readHeader(OdByteReader& in)
{
  m_count = in.readU16();
  m_entryCount = in.readI16();
  const OdInt16 rangeCount = in.readI16();
  if (rangeCount < 0)
  {
    m_loadError = reasonText("the big font has a negative number of escape ranges");
    return false;
  }
  in.requireCount(OdUInt64(rangeCount), 4);
  m_ranges.resize(std::size_t(rangeCount));
  for (OdShxEscapeRange& r : m_ranges)
  {
    r.first = in.readU16();
    r.last = in.readU16();
  }
  return true;
}

bool OdShxBigFont::readIndex(OdByteReader& in, const OdBinaryData& bytes)
{
  const OdUInt32 entries = m_entryCount > 0 ? OdUInt32(m_entryCount) : 0u;
  in.requireCount(entries, 8);
  m_indexStart = OdUInt32(in.position());
  m_dataStart = m_indexStart + 8 * entries;
  const std::size_t dataSize = bytes.size() - m_dataStart;
  for (OdUInt32 i = 0; i < entries; ++i)
  {
    const OdUInt16 code = in.readU16();
    in.readU16();
    const OdUInt32 offset = in.readU32();
    // Unused slots of the index are all zero.
    if (code == 0 && offset == 0)
      continue;
    if (offset < m_dataStart || offset - m_dataStart >= dataSize)
    {
      m_loadError = reasonText("a big font definition lies outside the data area");
      return false;
    }
    insertEntry(code, offset - m_dataStart);
  }
  return true;
}

bool OdShxBigFont::isEscapeByte(OdUInt16 value) const
{
  for (const OdShxEscapeRange& r : m_ranges)
    if (r.first <= value && value <= r.last)
      return true;
  return false;
}

OdUInt32 odShxDetectKind(OdStreamBuf* pStream)
{
  OdBinaryData head;
  if (!odResReadHead(pStream, head, 41))
    return 0;
  OdByteReader in(head);
  std::size_t indexStart = 0;
  try
  {
    return detectKind(in, indexStart);
  }
  catch (const OdError&)
  {
    return 0;
  }
}

OdFontPtr odShxLoadFont(OdStreamBuf* pStream, OdString* pReason)
{
  const OdUInt32 kind = odShxDetectKind(pStream);
  if (kind == 0)
  {
    if (pReason)
      *pReason = reasonText("not an SHX font (unknown header text)");
    return OdFontPtr();
  }
  OdShxFontPtr font;
  if (kind & kShxBigFont)
    font = OdShxBigFont::createObject();
  else
    font = OdShxFont::createObject();
  int result = OdFont::kLoadFailed;
  try
  {
    result = font->load(pStream);
  }
  catch (const OdError& e)
  {
    // A stream that fails underneath the loader is a font that cannot be
    // used, not an error for whoever asked for the font.
    if (pReason)
      *pReason = e.description();
    return OdFontPtr();
  }
  if (result != OdFont::kOk)
  {
    if (pReason)
      *pReason = font->loadError();
    return OdFontPtr();
  }
  return OdFontPtr(font.get());
}

OdFontPtr odShxFontLoader(OdStreamBuf* pStream, const OdString& fileName, OdString* pReason)
{
  OdFontPtr font = odShxLoadFont(pStream, pReason);
  if (!font.isNull())
    static_cast<OdShxFont*>(font.get())->setFileName(fileName);
  return font;
}

namespace
{
int g_classUsers = 0;
std::mutex g_classMutex;
} // namespace

void odShxInitFontClasses()
{
  std::lock_guard<std::mutex> lock(g_classMutex);
  if (g_classUsers++ == 0)
  {
    OdShxFont::rxInit();
    OdShxBigFont::rxInit();
  }
}

void odShxUninitFontClasses()
{
  std::lock_guard<std::mutex> lock(g_classMutex);
  if (g_classUsers > 0 && --g_classUsers == 0)
  {
    OdShxBigFont::rxUninit();
    OdShxFont::rxUninit();
  }
}
