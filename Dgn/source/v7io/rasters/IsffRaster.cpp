/*
 * Reads the three kinds of raster element into their records and defines how a raster reference is
 * built and finds the component it acts on. The readers take the display header first and then the
 * fields in file order. Where components follow, the length read at the front becomes a byte limit
 * up to which readRecords fills the component list. A raster reference has to be constructed from
 * its real header word, because bit 7 decides both what the constructor adds and which layout is
 * read.
 */
#include "v7io/rasters/IsffRaster.h"

#include <cstring>
#include <memory>

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordKinds.h"

namespace
{
// Bits 3-7 of a raster flags word.
OdUInt16 formatCode(OdUInt16 flags)
{
  // Flags 0x0010 give code 2 and 0x0048 give code 9, the two codes for which readRasterData takes
  // data.
  return static_cast<OdUInt16>((flags >> 3) & 0x1F);
}

// A raster reference text: its bytes up to and including the zero that
// ends it, then filler to a field of limit + 2 bytes; a text longer than
// the limit takes no filler.
OdString readReferenceText(CIsffInStream& in, OdUInt32 limit)
{
  OdString text;
  OdUInt32 count = 0;
  for (OdUInt8 c = in.readByte(); c != 0; c = in.readByte())
  {
    text += static_cast<OdChar>(c);
    ++count;
  }
  // One zero byte is already consumed: with a limit of 22, a text of 10 characters has read 11
  // bytes and skips 13, 24 in all. The test also keeps the unsigned subtraction from wrapping on a
  // long text.
  if (count <= limit)
    in.skip(limit + 1 - count);
  return text;
}

// An IEEE double stored little-endian; zero, subnormal, infinite and
// not-a-number patterns (exponent field 0 or 2047) are taken as 0.
double readStoredDouble(CIsffInStream& in)
{
  OdBinaryData bytes = in.readBytes(8);
  OdUInt64 bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | bytes[i];
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
} // namespace

void CIsffRasterData::setData(const OdUInt8* bytes, OdUInt32 size)
{
  // Five bytes take a buffer of six, the last one cleared below. The data count is not touched, so
  // a caller that changes the data sets it separately.
  m_data.resize(size + (size & 1));
  if (size)
    std::memcpy(m_data.asArrayPtr(), bytes, size);
  if (size & 1)
    m_data[size] = 0;
}

CIsffRasterReference::CIsffRasterReference(OdUInt16 headerWord)
  : CDispHeader(headerWord)
{
  if (!isComplexFlag())
  {
    // The component keeps the low six bits of the header word and gets type 90 with bit 7 set:
    // 0x5A01 becomes 0x5A81. That bit makes the nested constructor skip this branch, so the
    // recursion ends after one level.
    std::unique_ptr<CIsffRasterReference> component(
      new CIsffRasterReference(static_cast<OdUInt16>((headerWord & 0x003F) | 0x5A80)));
    m_components.appendRecord(component.release());
    setProperties(static_cast<OdUInt16>(getProperties() | 0x0800));
    m_attributeBytes.resize(144, 0);
  }
}

CIsffRasterReference& CIsffRasterReference::last()
{
  if (m_components.isEmpty())
    return *this;
  CIsffRasterReference* component = dynamic_cast<CIsffRasterReference*>(m_components.last());
  return component ? *component : *this;
}

const CIsffRasterReference& CIsffRasterReference::last() const
{
  return const_cast<CIsffRasterReference*>(this)->last();
}

void CIsffRasterReference::setComponentKind(OdUInt8 kind)
{
  // Without this test last() would return the record itself and its own kind would be overwritten;
  // setOwnKind is the call for that.
  if (m_components.isEmpty())
    return;
  last().m_kind = kind;
}

void CIsffRasterReference::setColorIndex(OdUInt8 index)
{
  m_colorIndex = index;
  last().m_colorA = 0x80000000u | index;
}

CIsffInStream& readRasterHeader(CIsffInStream& in, CIsffRasterHeader* record)
{
  in.readDisplayHeader(record);
  OdInt32 componentLength = 0;
  in.readInt32(componentLength);
  const OdUInt64 componentsStart = in.position();
  OdUInt16 flags = 0, wordA = 0, wordB = 0;
  in.readWord(flags);
  const OdUInt8 byteA = in.readByte();
  const OdUInt8 byteB = in.readByte();
  in.readWord(wordA).readWord(wordB);
  OdInt32 offsetValue = 0;
  in.readOffsetInt32(offsetValue);
  double firstValue = 0.0, length = 0.0;
  in.readDFloat(firstValue).readDFloat(length);
  record->setRasterFlags(flags);
  record->setByteA(byteA);
  record->setByteB(byteB);
  record->setWordA(wordA);
  record->setWordB(wordB);
  record->setOffsetValue(offsetValue);
  record->setFirstValue(firstValue);
  record->setLength(length / in.divisor());
  // The origin has three values in files of either dimension.
  record->setOrigin(in.readPoint3d());
  const OdUInt16 count = in.readWord();
  // The count comes from the file, so it is checked, at 12 bytes a point in 3D and 8 in 2D, before
  // memory is reserved for it.
  in.requireCount(count, in.is3d() ? 12 : 8);
  OdArray<OdGePoint3d>& vertices = record->vertices();
  vertices.clear();
  vertices.reserve(count);
  for (OdUInt16 i = 0; i < count; ++i)
    vertices.push_back(in.readPoint());
  // The component length counts words from the flags word on; it is the
  // file's word only, so a length that runs past the input ends with it.
  const OdInt64 end = static_cast<OdInt64>(componentsStart) + 2 * static_cast<OdInt64>(OdUInt32(componentLength));
  // The length was taken as unsigned and widened to 64 bits, so a value with its top bit set gives
  // a far limit, not one before the start.
  I_dgLibraryImpl::readRecords(in, end, record, -1, nullptr, false);
  return in;
}

CIsffInStream& readRasterData(CIsffInStream& in, CIsffRasterData* record)
{
  in.readDisplayHeader(record);
  OdUInt16 flags = 0, wordA = 0, wordB = 0, dataCount = 0;
  in.readWord(flags);
  const OdUInt8 byteA = in.readByte();
  const OdUInt8 byteB = in.readByte();
  in.readWord(wordA).readWord(wordB).readWord(dataCount);
  record->setRasterFlags(flags);
  record->setByteA(byteA);
  record->setByteB(byteB);
  record->setWordA(wordA);
  record->setWordB(wordB);
  record->setDataCount(dataCount);
  OdUInt64 n = 0;
  // Code 2 takes as many bytes as the count says, code 9 what the element has left, so the fixed
  // fields must be read before this point. With another code the record ends up without data.
  switch (formatCode(flags))
  {
  case 2:
    n = dataCount;
    break;
  case 9:
    n = in.remainingInElement();
    break;
  default:
    break;
  }
  n &= 0xFFFF;
  const OdBinaryData data = in.readBytes(n);
  record->setData(data.isEmpty() ? nullptr : data.getPtr(), static_cast<OdUInt32>(data.size()));
  return in;
}

CIsffInStream& readRasterReference(CIsffInStream& in, CIsffRasterReference* record)
{
  in.readDisplayHeader(record);
  if (record->isComponent())
  {
    // The own setters are needed here: on a record without components setComponentKind does
    // nothing. The kind fixes what follows; other than 1, 2 or 3, only these two bytes are read.
    const OdUInt8 kind = in.readByte();
    record->setOwnKind(kind);
    record->setSecondByte(in.readByte());
    OdInt32 value = 0;
    if (kind == 1)
    {
      in.readOffsetInt32(value);
      record->setOwnColorA(static_cast<OdUInt32>(value));
      in.readOffsetInt32(value);
      record->setOwnColorB(static_cast<OdUInt32>(value));
      record->setOwnFlagA(in.readByte());
    }
    else if (kind == 2 || kind == 3)
    {
      in.readOffsetInt32(value);
      record->setOwnValueC(static_cast<OdUInt32>(value));
      record->setOwnFlagB(in.readByte());
    }
    return in;
  }
  OdInt32 componentLength = 0;
  in.readInt32(componentLength);
  const OdUInt64 componentsStart = in.position();
  record->setComponentLength(static_cast<OdUInt32>(componentLength));
  record->setOwnKind(in.readByte());
  record->setSecondByte(in.readByte());
  record->setFileName(readReferenceText(in, 64));
  record->setByteC(in.readByte());
  // The colour index goes in as read: setColorIndex would also write the
  // colour of a component.
  const OdUInt8 colorIndex = in.readByte();
  OdInt32 value32 = 0;
  in.readInt32(value32);
  record->setValue32(value32);
  double x = 0.0, y = 0.0, z = 0.0, sizeX = 0.0, sizeY = 0.0;
  in.readDFloat(x).readDFloat(y).readDFloat(z).readDFloat(sizeX).readDFloat(sizeY);
  const double d = in.divisor();
  record->setOrigin(OdGePoint3d(x / d, y / d, z / d));
  record->setSizeX(sizeX / d);
  record->setSizeY(sizeY / d);
  record->setShortText(readReferenceText(in, 22));
  record->setLongText(readReferenceText(in, 40));
  OdUInt16 flags = 0;
  in.readWord(flags);
  record->setRasterFlags(flags);
  in.skip(8);
  // These two are IEEE doubles, while the numbers above are D-floats. A pattern that is not
  // accepted stores 0, not the member's default of 1.
  record->setValueA(readStoredDouble(in));
  record->setValueB(readStoredDouble(in));
  CIsffRecordsList& components = record->components();
  // Drops the default component added by the constructor, which would otherwise stay in front of
  // those read.
  components.clearRecords();
  const OdInt64 end =
    static_cast<OdInt64>(componentsStart) + 2 * static_cast<OdInt64>(OdUInt32(componentLength)) - 2;
  I_dgLibraryImpl::readRecords(in, end, &components, -1, nullptr, false);
  for (OdUInt32 i = 0; i < components.getCount(); ++i)
  {
    const CIsffRasterReference* component = dynamic_cast<const CIsffRasterReference*>(components.getAt(i));
    if (!component || !component->isComponent())
      throw OdError(eInvalidInput, OdString(L"a raster reference holds an element that is no raster reference component"));
  }
  record->setOwnColorIndex(colorIndex);
  return in;
}

ISFF_DEFINE_RECORD_KIND(RasterHeader, CIsffRasterHeader, readRasterHeader)
ISFF_DEFINE_RECORD_KIND(RasterData, CIsffRasterData, readRasterData)

// A raster reference is built from its header word: a header starts with a
// default component, which its reader replaces by the real ones.
CRecHeader* odIsffNewRasterReference()
{
  return new CIsffRasterReference();
}

CRecHeader* odIsffReadRasterReference(IsffReadStep& step)
{
  // The unique_ptr frees the record if the reader throws, as it does on a wrong component; release
  // passes ownership to the caller.
  std::unique_ptr<CIsffRasterReference> record(new CIsffRasterReference(step.headerWord));
  readRasterReference(step.in, record.get());
  return record.release();
}
