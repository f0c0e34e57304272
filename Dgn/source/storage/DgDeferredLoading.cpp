#include "storage/DgDeferredLoading.h"

#include "record/DgApplicationRecord.h"
#include "record/DgXAttributes.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
OdString wideText(OdByteReader& reader, std::size_t chars)
{
  std::wstring text;
  for (std::size_t i = 0; i < chars && reader.remaining() >= 2; ++i)
  {
    const OdUInt16 ch = reader.readU16();
    if (ch == 0)
      break;
    text.push_back(static_cast<wchar_t>(ch));
  }
  return OdString(text);
}

// The text of a string linkage after its string id and byte count: an
// optional FF FE 01 00 mark, then UTF-8 up to a zero byte.
OdString linkageText(OdByteReader& reader, std::size_t n)
{
  n = std::min(n, reader.remaining());
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i)
    bytes.push_back(static_cast<char>(reader.readU8()));
  if (bytes.size() >= 4 && static_cast<OdUInt8>(bytes[0]) == 0xFF && static_cast<OdUInt8>(bytes[1]) == 0xFE &&
      bytes[2] == 1 && bytes[3] == 0)
    bytes.erase(0, 4);
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos)
    bytes.resize(zero);
  return OdString(bytes, CP_UTF_8);
}
} // namespace

OdUInt32 odDgLinkageSize(OdUInt32 headerWord)
{
  const OdUInt32 mantissa = headerWord & 0xFF;
  const OdUInt32 exponent = (headerWord >> 8) & 0x0F;
  if (mantissa == 0)
    return 0;
  return 2u * ((mantissa << exponent) + 1u);
}

bool odDgMayDeferLoading(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                         const OdDgXAttributeChunk* xattr)
{
  const OdDgElementHeader& h = key.header;
  switch (h.type)
  {
  case 5:
  case 9:
  case 96:
  case 97:
    return false;
  case 66:
  {
    // The application signature decides: these applications' data is read
    // as the file loads.
    const std::size_t at = odDgApplicationSignatureAt(h);
    if (at + 2 > size)
      return true;
    const OdUInt16 signature = OdByteReader(record, size).u16At(at);
    return signature != 0x583B && signature != 0x5842 && signature != 0x56E6 && signature != 0x571A;
  }
  case 95:
    return (h.levelOrSubtype & ~8u) != 1;
  case 107:
  {
    if (!xattr)
      return true;
    const OdDgXAttributeChunk::Set* set = xattr->findSet(h.elementId);
    if (!set)
      return true;
    for (OdUInt32 handler : odDgXAttributeHandlers(set->bytes))
    {
      if (handler == 0x58750001 || handler == 0x58660000)
        return false;
      if (handler == 0x56EC0000)
      {
        OdUInt32 ext = 0;
        if (!odDgExtendedElementType(set->bytes, ext))
          return false;                               // unreadable: loading at once is safe
        if (ext == 0x58E40005 || ext == 0x58EC0015 || ext == 0x006B0002)
          return true;
        if (ext == 0xEC3A0000)
          return false;
      }
    }
    return true;
  }
  default:
    return true;
  }
}

OdUInt32 odDgRawTableEntryNumber(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size)
{
  if (h.type != 95)
    return 0;
  std::size_t at = 0;
  switch (h.levelOrSubtype)
  {
  case 1: case 3: case 4: case 5: case 6: case 19:
    at = 36;
    break;
  case 2:
    at = 44;
    break;
  case 7:
    at = 96;
    break;
  default:
    return 0;
  }
  if (at + 4 > size)
    return 0;
  return OdByteReader(record, size).u32At(at);
}

OdString odDgReadNameFromStringLinkage(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size)
{
  const OdUInt64 s = std::min<OdUInt64>(h.recordSize(), size);
  const OdUInt64 f = std::min<OdUInt64>(s, h.attributeStart());
  OdByteReader linkages(record, static_cast<std::size_t>(s));
  OdUInt64 consumed = 0;
  while (consumed + 4 <= s - f)
  {
    linkages.seek(static_cast<std::size_t>(f + consumed));
    const OdUInt32 word = linkages.readU32();
    OdUInt64 linkage = odDgLinkageSize(word);
    if (linkage == 0 || linkage > s - f - consumed)
      linkage = s - f - consumed;
    if ((word >> 16) == 0x56D2 && linkage >= 12)
    {
      OdByteReader body = linkages.subReader(static_cast<std::size_t>(linkage - 4));
      const OdUInt32 id = body.readU32();
      const OdUInt32 bytes = body.readU32();
      if (id == 1)
        return linkageText(body, bytes);
    }
    consumed += linkage;
  }
  return OdString();
}

void odDgReadUnloadedEntryName(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                               const OdDgXAttributeChunk*, OdString& name, OdUInt32& number, bool& mayDefer)
{
  const OdDgElementHeader& h = key.header;
  name = OdString();
  number = 0;
  try
  {
    switch (h.type)
    {
    case 34:
      name = odDgReadNameFromStringLinkage(h, record, size);
      break;
    case 39:
      if ((h.levelOrSubtype & ~0x40u) == 0)
      {
        // The item library name sits in an X-attribute whose class belongs
        // to the element core; the string linkage is the other place.
        name = odDgReadNameFromStringLinkage(h, record, size);
        if (name.isEmpty())
          mayDefer = false;
      }
      break;
    case 95:
    {
      number = odDgRawTableEntryNumber(h, record, size);
      OdByteReader reader(record, size);
      switch (h.levelOrSubtype)
      {
      case 3:
      {
        reader.seek(236);
        const OdUInt16 n = reader.readU16();
        name = linkageText(reader, n);
        break;
      }
      case 2:
      {
        reader.seek(48);
        name = wideText(reader, reader.readU16());
        break;
      }
      case 8:
        reader.seek(72);
        name = wideText(reader, 128);
        break;
      case 7:
        reader.seek(100);
        name = wideText(reader, 128);
        break;
      default:
        name = odDgReadNameFromStringLinkage(h, record, size);
        break;
      }
      break;
    }
    case 98:
    {
      // From where the header (and a complex record's child count) ends.
      OdByteReader reader(record, size);
      reader.seek(h.headSize() + (h.isComplex() ? 4 : 0) + 232);
      number = reader.readU32();
      name = odDgReadNameFromStringLinkage(h, record, size);
      break;
    }
    default:
      break;
    }
  }
  catch (const OdError&)
  {
    // A record too short for its name keeps what was read; it is found by
    // its handle.
  }
}
