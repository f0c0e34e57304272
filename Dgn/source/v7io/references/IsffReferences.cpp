// Reference attachment and reference order records of V7 design files.
#include "v7io/references/IsffReferences.h"

#include <memory>

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/IsffRecordsList.h"

namespace
{
OdUInt16 lengthOf(const OdString& text)
{
  return static_cast<OdUInt16>(text.getLength() & 0xFFFF);
}

// Touches only the bit of value 2 and keeps the rest of the word: 0x0076 switched off becomes
// 0x0074, and switched on again 0x0076.
void setBit1(OdUInt16& word, bool on)
{
  word = static_cast<OdUInt16>(on ? (word | 2) : (word & ~2));
}
} // namespace

CIsffReference::CIsffReference(OdUInt16 headerWord, bool forWriting)
  : CDispHeader(headerWord)
{
  // A record for reading keeps the member initialisers, and readReference then fills it from the
  // stream.
  if (!forWriting)
    return;
  // Both starting words have the bit of value 2 set, so a new attachment reports both option flags
  // as on.
  m_optionA = 0x0076;
  m_optionB = 0x0002;
  m_masks.fill(~OdUInt64(0));
  m_scale = 1.0;
  m_attachmentValue = 0x7FFFFFFF;
}

void CIsffReference::setOptionAFlag(bool on)
{
  setBit1(m_optionA, on);
}

void CIsffReference::setOptionBFlag(bool on)
{
  setBit1(m_optionB, on);
}

void CIsffReference::setDescription(const OdString& text)
{
  m_description = text;
  // The length is held apart from the text and writeReference stores it as its own word, so each
  // text setter must update the two together.
  m_descriptionLength = lengthOf(text);
}

void CIsffReference::setFileName(const OdString& name)
{
  m_fileName = name;
  m_fileNameLength = lengthOf(name);
}

void CIsffReference::setLogicalName(const OdString& name)
{
  m_logicalName = name;
  m_logicalNameLength = lengthOf(name);
}

void CIsffReference::setTransformation(const double* values)
{
  // The caller must pass nine readable values; neither the pointer nor the count is checked.
  for (int i = 0; i < 9; ++i)
    m_transformation[i] = values[i];
}

OdUInt64 CIsffReference::getViewLevelMask(OdUInt32 view) const
{
  if (view >= m_masks.size())
    throw OdError_InvalidIndex();
  return m_masks[view];
}

void CIsffReference::setViewLevelMask(OdUInt32 view, OdUInt64 mask)
{
  if (view >= m_masks.size())
    throw OdError_InvalidIndex();
  m_masks[view] = mask;
}

void CIsffReference::getLevelSymbologyFlags(bool& color, bool& weight, bool& style) const
{
  // The enable word has the layout of a symbology word: a field of it set
  // switches that part of the level symbology on.
  color = m_enable > 0x00FF;
  // With 0xFF07, color and style come out on and weight off, since 0xFF07 & 0x00F8 is 0.
  weight = (m_enable & 0x00F8) != 0;
  style = (m_enable & 0x0007) != 0;
}

void CIsffReference::setLevelSymbologyFlags(bool color, bool weight, bool style)
{
  // Replaces the whole word with full fields, so a partly set field does not survive a get and
  // set: 0x0100 reads as color on and is stored back as 0xFF00.
  m_enable = static_cast<OdUInt16>((color ? 0xFF00 : 0) | (weight ? 0x00F8 : 0) | (style ? 0x0007 : 0));
}

OdUInt16 CIsffReference::getLevelSymbology(OdUInt32 index) const
{
  if (index >= m_symbology.size())
    throw OdError_InvalidIndex();
  return m_symbology[index];
}

void CIsffReference::setLevelSymbology(OdUInt32 index, OdUInt16 word)
{
  if (index >= m_symbology.size())
    throw OdError_InvalidIndex();
  m_symbology[index] = word;
}

OdGePoint3d CIsffReference::getClipPoint(OdUInt32 index) const
{
  if (index >= m_clip.size())
    throw OdError_InvalidIndex();
  return OdGePoint3d(m_clip[index].x, m_clip[index].y, 0.0);
}

void CIsffReference::setClipPointCount(OdUInt32 count)
{
  // Must come before setClipPoint, which never grows the list. New points start at (0, 0) and a
  // smaller count drops points from the end. A count of 0 makes writeReference store the square
  // over the whole design plane, and above 32767 it throws.
  m_clip.resize(count, OdGePoint2d(0.0, 0.0));
}

void CIsffReference::setClipPoint(OdUInt32 index, const OdGePoint2d& point)
{
  if (index >= m_clip.size())
    throw OdError_InvalidIndex();
  m_clip[index] = point;
}

// The fields have no tags, so the order and size of the reads are the format; a change here needs
// the same change in writeReference.
CIsffInStream& readReference(CIsffInStream& in, CIsffReference* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(record);
  in.readWord(record->m_fileNameLength);
  in.readCharField(record->m_fileName, CIsffReference::kFileNameBytes);
  record->m_fileNumber = in.readByte();
  in.readWord(record->m_optionA);
  in.readWord(record->m_optionB);
  // These 16 bytes are not kept: writeReference puts its own constant bytes in their place.
  in.skip(16);
  for (OdUInt64& mask : record->m_masks)
  {
    OdUInt64 v = 0;
    // The lowest byte comes first: 01 02 and six zeros give 0x0201, levels 1 and 10. Each byte is
    // widened before the shift, as shifts reach 56 bits.
    for (int i = 0; i < 8; ++i)
      v |= OdUInt64(in.readByte()) << (8 * i);
    mask = v;
  }
  // Origins take three values also in 2D files.
  const auto readOrigin = [&in] {
    // Separate statements fix the order x, y, z; as constructor arguments the reads could run in
    // any order.
    const double x = in.readCoordinate();
    const double y = in.readCoordinate();
    const double z = in.readCoordinate();
    return OdGePoint3d(x, y, z);
  };
  record->m_referenceOrigin = readOrigin();
  std::array<double, 9>& m = record->m_transformation;
  if (in.is3d())
  {
    for (double& v : m)
      in.readDFloat(v);
  }
  else
  {
    // A 2D file stores only the upper left 2 by 2 part, so the other five places keep the identity
    // from the constructor. The 40 bytes skipped are those five values of eight bytes, which
    // brings the scale to the same offset as in 3D.
    in.readDFloat(m[0]);
    in.readDFloat(m[1]);
    in.readDFloat(m[3]);
    in.readDFloat(m[4]);
    in.skip(40);
  }
  in.readDFloat(record->m_scale);
  record->m_masterOrigin = readOrigin();
  in.readWord(record->m_logicalNameLength);
  in.readCharField(record->m_logicalName, CIsffReference::kLogicalNameBytes);
  in.readWord(record->m_descriptionLength);
  in.readCharField(record->m_description, CIsffReference::kDescriptionBytes);
  in.readWord(record->m_enable);
  for (OdUInt16& w : record->m_symbology)
    in.readWord(w);
  in.readInt32(record->m_attachmentValue);
  // A count with its sign bit set is no boundary at all.
  const OdInt16 count = in.readInt16();
  const OdUInt32 n = count > 0 ? OdUInt32(count) : 0u;
  // Checked before the resize, so a damaged count is tested before memory is taken for it. One
  // point is two coordinates of four bytes.
  in.requireCount(n, 8);
  record->m_clip.resize(n, OdGePoint2d(0.0, 0.0));
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const double x = in.readCoordinate();
    const double y = in.readCoordinate();
    record->m_clip[i] = OdGePoint2d(x, y);
  }
  return in;
}

// ---------------------------------------------------------------------------

OdUInt8 CIsffReferenceOrder::getFileNumberAt(int position) const
{
  if (position < 0)
    throw OdError_InvalidIndex();
  // File number 0 is also a valid entry, so only getFileNumberCount tells it from a position past
  // the end.
  return position < static_cast<int>(m_numbers.size()) ? m_numbers[position] : 0;
}

void CIsffReferenceOrder::setFileNumberAt(int position, OdUInt8 number)
{
  if (position < 0)
    throw OdError_InvalidIndex();
  if (position < static_cast<int>(m_numbers.size()))
    m_numbers[position] = number;
}

void CIsffReferenceOrder::removeFileNumberAt(int position)
{
  if (position < 0)
    throw OdError_InvalidIndex();
  // Later entries move down by one, so a loop that removes several should run from the last
  // position to the first.
  if (position < static_cast<int>(m_numbers.size()))
    m_numbers.removeAt(position);
}

CIsffReferenceOrder* odIsffMakeReferenceOrder(OdUInt16 headerWord, const OdUInt8* body, OdUInt32 length)
{
  // Element bytes 36-39 are body bytes 32-35; file numbers begin at body
  // byte 46.
  static const OdUInt8 kSignature[4] = {0x63, 0x54, 0x78, 0x55};
  // This also keeps the signature bytes 32 to 35 within the body.
  if (!body || length <= 46)
    return nullptr;
  for (int i = 0; i < 4; ++i)
    if (body[32 + i] != kSignature[i])
      return nullptr;
  OdArray<OdUInt8> numbers;
  // Bytes 3 0 1 0 7 give the order 3, 0, 1: the first zero is kept, the second stops the loop and
  // 7 is not read.
  bool zeroSeen = false;
  for (OdUInt32 i = 46; i < length; ++i)
  {
    if (body[i] == 0)
    {
      if (zeroSeen)
        break;
      zeroSeen = true;
    }
    numbers.push_back(body[i]);
  }
  if (numbers.size() <= 1)
    return nullptr;
  std::unique_ptr<CIsffReferenceOrder> order(new CIsffReferenceOrder(headerWord));
  for (OdUInt8 n : numbers)
    order->appendFileNumber(n);
  return order.release();
}

// ---------------------------------------------------------------------------
// The dispatcher's rows (v7io/IsffRecordKinds.def).

CRecHeader* odIsffNewReference()
{
  // 0x0509 is type 5 in the high byte and level 9 in the low one.
  return new CIsffReference(0x0509, true);
}

CRecHeader* odIsffReadReference(IsffReadStep& step)
{
  // Held by a smart pointer so that a throwing read frees the record; on success the caller takes
  // ownership.
  std::unique_ptr<CIsffReference> record(new CIsffReference(step.headerWord));
  readReference(step.in, record.get());
  return record.release();
}

CRecHeader* odIsffNewReferenceOrder()
{
  return new CIsffReferenceOrder();
}

CRecHeader* odIsffReadReferenceOrder(IsffReadStep& step)
{
  // The element is taken as raw bytes first; only bytes that hold an
  // order become one.
  std::unique_ptr<CIsffUnknown> raw(new CIsffUnknown(step.headerWord));
  readUnknown(step.in, raw.get());
  if (CIsffReferenceOrder* order =
        odIsffMakeReferenceOrder(step.headerWord, raw->bytes().data(), static_cast<OdUInt32>(raw->bytes().size())))
    return order;
  // Without an order the raw record itself is returned, so the element's bytes are kept.
  return raw.release();
}

// The same attachment stored as an application element.
CRecHeader* odIsffNewApplicationReference()
{
  // 0x4205 is type 66, level 5.
  return new CIsffReference(0x4205, true);
}

CRecHeader* odIsffReadApplicationReference(IsffReadStep& step)
{
  // The body layout is the same, and the record takes its header word from the step, so it keeps
  // its own type and level.
  return odIsffReadReference(step);
}
