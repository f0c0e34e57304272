/*
 * Keeps a dimension record in memory and converts it to and from stored bytes: a fixed part, the
 * points, the option blocks, then a text area that points refer to by offset. readFields and
 * writeFields move this through a filer and have to mirror each other step by step; readFromBytes
 * and toBytes wrap them for byte arrays. Options with a slot are held as objects, other blocks as
 * raw bytes. Edits such as setOption and appendPoint clear m_proxyCellValid, which is stored only
 * for undo filers. The free functions at the end map type codes to record classes and back.
 */
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionPoint.h"

#include <cmath>
#include <new>

#include "dimensions/DgDimensionTemplate.h"
#include "record/DgRecordBytes.h"
#include "OdByteReader.h"

EDimension::EDimension()
{
  setScaleFactor(1.0);
  m_fixed.version = kCurrentVersion;
  m_proxyCellValid = false;
}

// On refusal the old scale and m_proxyCellValid stay as they were. The test is written as a
// negated comparison so that NaN, for which every comparison is false, is refused too.
OdResult EDimension::setScaleFactor(double scale)
{
  // A zero, negative or non-finite scale would collapse or poison every
  // measured value drawn from it.
  if (!(scale > 0.0) || !std::isfinite(scale))
    return eInvalidInput;
  m_fixed.scaleFactor = scale;
  m_proxyCellValid = false;
  return eOk;
}

OdResult EDimension::setDimensionType(OdUInt32 code)
{
  // Accepts 0 to 19 and 50 to 53, so 20 and 49 are refused. The check comes before the narrowing
  // to one byte; without it 256 would be stored as 0.
  if (code > 19 && (code < 50 || code > 53))
    return eInvalidInput;
  m_fixed.dimensionType = static_cast<OdUInt8>(code);
  m_proxyCellValid = false;
  return eOk;
}

void EDimension::setDefaultTemplate()
{
  // A code without a kind record of its own gets the common defaults only.
  setDefaultTemplateOfKind(0);
}

// The code picks the defaults, while the ordinate step below looks at the type already stored in
// the record. The type therefore has to be set first, and setDefaultTemplate, which passes 0,
// still gives a record of type 16 its linkage.
void EDimension::setDefaultTemplateOfKind(OdUInt32 code)
{
  // The kinds' defaults are the template's own: one table for the record
  // and for the tools that edit it.
  OdDgDimTemplate t;
  // The template starts from the record's present flag word, not from an empty one, and the whole
  // word is taken back afterwards.
  t.setWord(m_fixed.templateFlags);
  t.setDimensionType(code);
  t.setDefaultTemplate();
  m_fixed.templateFlags = t.word();
  if (m_fixed.dimensionType == 16)
  {
    // The ordinate's start value lives in the info linkage: the record
    // starts with one holding 0 (marked absent), both switches off.
    OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = getInfoLinkage(true);
    info->setValue4(0.0);
    // The old linkage is detached before the changed one is put in its place. The local smart
    // pointer keeps the object alive between the two calls.
    setInfoLinkage(nullptr);
    setInfoLinkage(info.get());
    setInfoFlagB18(false);
    setInfoFlagA1(false);
  }
  m_proxyCellValid = false;
}

// Replaces one bit field of the flag word and leaves its neighbours alone. A value above top is
// ignored without notice. The width must be below 32 for the shift to be defined, and top must fit
// in the width, or the value spills into the next field.
void EDimension::setTemplateField(int bit, int width, OdUInt32 top, OdUInt32 value)
{
  if (value > top)
    return;
  // With bit 4 and width 3 the mask is 7 shifted by 4, or 0x70; value 5 then sets 0x50 after the
  // old three bits are cleared.
  const OdUInt32 mask = ((1u << width) - 1u) << bit;
  m_fixed.templateFlags = (m_fixed.templateFlags & ~mask) | (value << bit);
  m_proxyCellValid = false;
}

// Counts filled slots, including options that isWritten would leave out, so the result can exceed
// the number of known options written.
std::size_t EDimension::knownOptionsHeld() const
{
  std::size_t n = 0;
  for (const OdSmartPtr<OdDgDimOption>& o : m_options)
    n += o.isNull() ? 0 : 1;
  return n;
}

// Needs at least kFixedPartSize bytes and passes over any beyond them. When it returns false the
// fixed part is unchanged.
bool EDimension::readFixedPart(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < kFixedPartSize)
    return false;
  OdByteReader r(bytes, size);
  m_fixed.read(r);
  return true;
}

// ---------------------------------------------------------------------------
// The whole record

#include "storage/DgFiler.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"

// The caller has already consumed the size and type bytes, so only the payload is read here. It
// goes into a local buffer first, and a read that throws leaves the former bytes in place.
void OdDgDimOptionProxyImpl::readData(OdDgFiler* filer, OdUInt8 blockSize)
{
  const std::size_t n = OdDgDimensionFields::optionPayloadSize(blockSize);
  std::vector<OdUInt8> data(n);
  if (n)
    filer->readBytes(data.data(), static_cast<OdUInt32>(n));
  m_rawData.swap(data);
}

// Writes the two header bytes that readFields consumes before calling readData, size first and
// then type, followed by the payload.
void OdDgDimOptionProxyImpl::writeData(OdDgFiler* filer) const
{
  filer->writeInt8(static_cast<OdInt8>(OdDgDimensionFields::optionSizeByte(m_rawData.size())));
  filer->writeInt8(static_cast<OdInt8>(m_typeCode));
  if (!m_rawData.empty())
    filer->writeBytes(m_rawData.data(), static_cast<OdUInt32>(m_rawData.size()));
}

// Known options are copied as smart pointers, so both records refer to the same option objects,
// unlike the points and raw options, which are cloned below.
EDimension::EDimension(const EDimension& other)
  : m_fixed(other.m_fixed), m_rotationQuaternion(other.m_rotationQuaternion),
    m_rotationMatrix(other.m_rotationMatrix), m_options(other.m_options),
    m_workingMode(other.m_workingMode),
    m_workingValue(other.m_workingValue), m_collector(other.m_collector),
    m_proxyCellValid(other.m_proxyCellValid), m_workingFlag1(other.m_workingFlag1),
    m_workingFlag2(other.m_workingFlag2), m_workingCount(other.m_workingCount)
{
  copyCachesFrom(other);
  // Points and raw options are values of the record: a copy that changes
  // one must not change the original.
  for (const auto& pt : other.m_points)
    m_points.push_back(std::make_shared<CDGDimensionPoint>(*pt));
  for (const auto& po : other.m_proxyOptions)
    m_proxyOptions.push_back(std::make_shared<OdDgDimOptionProxyImpl>(*po));
}

EDimension& EDimension::operator=(const EDimension& other)
{
  if (this != &other)
  {
    // All copying that can run out of memory for points and raw options happens here, before this
    // record is touched. The containers are then swapped, and the old contents go away with the
    // local copy.
    EDimension copy(other);
    std::swap(m_fixed, copy.m_fixed);
    m_rotationQuaternion = copy.m_rotationQuaternion;
    m_rotationMatrix = copy.m_rotationMatrix;
    m_infoLinkage = copy.m_infoLinkage;
    m_overallLinkage = copy.m_overallLinkage;
    m_infoLinkageChanged = copy.m_infoLinkageChanged;
    m_overallLinkageChanged = copy.m_overallLinkageChanged;
    m_textItemsChanged = copy.m_textItemsChanged;
    m_textItems.swap(copy.m_textItems);
    m_points.swap(copy.m_points);
    m_proxyOptions.swap(copy.m_proxyOptions);
    m_options.swap(copy.m_options);
    m_workingMode = copy.m_workingMode;
    m_workingValue = copy.m_workingValue;
    m_collector = copy.m_collector;
    m_proxyCellValid = copy.m_proxyCellValid;
    m_workingFlag1 = copy.m_workingFlag1;
    m_workingFlag2 = copy.m_workingFlag2;
    m_workingCount = copy.m_workingCount;
    m_textStyleData = copy.m_textStyleData;
    m_textStyleChanged = copy.m_textStyleChanged;
  }
  return *this;
}

namespace
{
// Slot of a known option code in the record's option array: codes 1 to 4
// and 7 to 18; -1 for the others.
int optionSlot(int type)
{
  if (type >= 1 && type <= 4)
    return type - 1;
  if (type >= 7 && type <= 18)
    return type - 3;
  return -1;
}

// The flag word's working bit, held in memory only.
constexpr OdUInt32 kDimWorkingBit = 0x80000000u;

// The order the known options are written in.
constexpr int kWriteOrder[] = {1, 12, 13, 15, 8, 18, 14, 3, 4, 7, 16, 17, 2, 11, 9, 10};

// The tolerance is absolute, and NaN counts as not near zero.
bool nearZero(double v) { return std::fabs(v) <= 1e-10; }

// Whether an option has something to say in the file.
bool isWritten(const OdDgDimOption* option)
{
  if (!option)
    return false;
  switch (option->getType())
  {
  case OdDgDimOption::kProxyCell:
  {
    const OdDgDimOptionProxyCell* cell = static_cast<const OdDgDimOptionProxyCell*>(option);
    const OdGePoint3d o = cell->getOrigin();
    const OdGeMatrix3d m = cell->getTransformation();
    bool identity = true;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        identity = identity && nearZero(m[r][c] - (r == c ? 1.0 : 0.0));
    // A proxy cell is left out only if its extra word is 0, its origin is at zero and its matrix
    // is the identity, all within the tolerance of nearZero for the real numbers.
    return !(cell->getExtraWord() == 0 && nearZero(o.x) && nearZero(o.y) && nearZero(o.z) && identity);
  }
  case OdDgDimOption::kPrefixSymbol:
  case OdDgDimOption::kSuffixSymbol:
    return static_cast<const OdDgDimOptionPrefixSuffixSymbol*>(option)->getSymbolKind() == 1;
  case OdDgDimOption::kTerminators:
  {
    const OdDgDimOptionTerminators* t = static_cast<const OdDgDimOptionTerminators*>(option);
    bool empty = true;
    // The flags hold four 3-bit type fields. Flags 0x08 give field 1 the value 1, so the option is
    // written; flags 0x20 give it 4, which counts as empty. A nonzero cell handle is enough by
    // itself to have the option written.
    for (int i = 0; i < 4; ++i)
    {
      // A type field with its top bit set (4 to 7) reads as no terminator.
      const unsigned kind = (t->getFlags() >> (3 * i)) & 7u;
      empty = empty && (kind == 0 || kind >= 4) && t->getCellHandle(i) == 0;
    }
    return !empty;
  }
  default:
    return true;
  }
}

// The texts of a point from the filer's position, in the order of its
// flags: decoded from the bytes that remain, the filer then standing behind
// the last one. A text cut short leaves the filer at its end, as a read
// past the end does.
void readPointTexts(OdDgFiler* filer, OdUInt16 flags, std::array<OdString, CDGDimensionPoint::kTextCount>& texts)
{
  // The length of the texts is known only after decoding, so everything up to the end is loaded. A
  // position beyond the end yields an empty buffer instead of a wrapped, enormous size.
  const OdUInt64 at = filer->tell(), end = filer->length();
  std::vector<OdUInt8> rest(static_cast<std::size_t>(end > at ? end - at : 0));
  filer->readBytes(rest.data(), static_cast<OdUInt32>(rest.size()));
  OdByteReader r(rest.data(), rest.size());
  try
  {
    // Text t is present when bit 8 + t is set: flags 0x500 mean texts 0 and 2, stored one after
    // the other.
    for (int t = 0; t < CDGDimensionPoint::kTextCount; ++t)
      if (flags & (0x100u << t))
        texts[static_cast<std::size_t>(t)] = OdDgDimensionFields::readText(r);
  }
  catch (const OdError&)
  {
    filer->seek(static_cast<OdInt64>(end), 0);
    throw;
  }
  // The filer went to the end with the bulk read; it is put back behind the last decoded text,
  // since readFields takes the end of the text area from this position.
  filer->seek(static_cast<OdInt64>(at + r.position()), 0);
}
} // namespace

// Everything is read into a local copy that is assigned at the very end, so an exception leaves
// this record as it was. Values that are not part of the stored form carry over from the present
// record.
void EDimension::readFields(OdDgFiler* filer, bool threeD)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  OdUInt8 fixed[kFixedPartSize];
  filer->readBytes(fixed, kFixedPartSize);
  EDimension r(*this);
  r.readFixedPart(fixed, kFixedPartSize);
  // Points into the copy's fixed part, so the corrections below also change the stored rotation
  // that the members are filled from at the end.
  double* rot = r.m_fixed.storedRotation;
  if (threeD)
  {
    // A quaternion of four zeros describes no rotation; it becomes 1, 0, 0, 0, the identity.
    if (nearZero(rot[0]) && nearZero(rot[1]) && nearZero(rot[2]) && nearZero(rot[3]))
      rot[0] = 1.0;
  }
  else if (nearZero(rot[0] * rot[3] - rot[1] * rot[2]))
  {
    // In 2D the four values are a 2x2 matrix by rows. A determinant near zero cannot be a
    // rotation: 2, 4, 1, 2 gives 2 * 2 - 4 * 1 = 0 and is replaced by the identity.
    rot[0] = 1.0;
    rot[1] = rot[2] = 0.0;
    rot[3] = 1.0;
  }

  r.m_points.clear();
  for (unsigned i = 0; i < r.m_fixed.pointCount; ++i)
  {
    auto pt = std::make_shared<CDGDimensionPoint>();
    pt->readFields(filer);
    r.m_points.push_back(pt);
  }

  r.m_options.fill(OdSmartPtr<OdDgDimOption>());
  r.m_proxyOptions.clear();
  for (unsigned i = 0; i < r.m_fixed.optionCount; ++i)
  {
    // Every block opens with its size and its type. If two blocks have the same slot, the later
    // one replaces the earlier.
    const OdUInt8 size = static_cast<OdUInt8>(filer->readInt8());
    const OdUInt8 type = static_cast<OdUInt8>(filer->readInt8());
    OdSmartPtr<OdDgDimOption> option = OdDgDimOption::createObject(type);
    // A block whose size is not its kind's would be read with the wrong
    // layout and carry the error into every block after it: it stays as
    // its bytes.
    if (option.get() && option->blockLength() == size && optionSlot(type) >= 0)
    {
      option->readData(filer);
      r.m_options[static_cast<std::size_t>(optionSlot(type))] = option;
    }
    else
    {
      auto proxy = std::make_shared<OdDgDimOptionProxyImpl>(type);
      proxy->readData(filer, size);
      r.m_proxyOptions.push_back(proxy);
    }
  }

  // Text offsets count from the end of the last option block, so this position can be taken only
  // after all options are read.
  const OdUInt64 areaStart = filer->tell();
  // Points may refer to the text area in any order; the largest end reached marks where the data
  // after the texts begins.
  OdUInt64 furthest = areaStart;
  for (auto& pt : r.m_points)
  {
    if (pt->getTextAreaOffset() == CDGDimensionPoint::kNoText)
      continue;
    const OdUInt16 flags = pt->flags();
    try
    {
      filer->seek(static_cast<OdInt64>(areaStart + pt->getTextAreaOffset()), 0);
      // The texts are decoded into a local array and handed to the point only when all of them
      // succeeded. After a failure the point has no texts, but the rest of the record is still
      // read.
      std::array<OdString, CDGDimensionPoint::kTextCount> texts;
      readPointTexts(filer, flags, texts);
      for (int t = 0; t < CDGDimensionPoint::kTextCount; ++t)
        if (flags & (0x100u << t))
          pt->setText(t, texts[static_cast<std::size_t>(t)]);
    }
    catch (const OdError&)
    {
      pt->clearTexts();
    }
    furthest = std::max<OdUInt64>(furthest, filer->tell());
  }
  // An undo filer carries one more byte between the texts and the padding, written at the same
  // place by writeFields.
  if (filer->filerType() == OdDgFiler::kUndoFiler)
  {
    filer->seek(static_cast<OdInt64>(furthest), 0);
    r.m_proxyCellValid = filer->readInt8() == 1;
    furthest += 1;
  }
  filer->seek(static_cast<OdInt64>(furthest), 0);
  // Records are padded to an even position: texts ending at 301 are followed by one filler byte. A
  // stream that stops right there is accepted without it.
  if ((furthest & 1u) && filer->tell() < filer->length())
    filer->readInt8();

  // Only the rotation form that was read is replaced. The other form keeps its former value, and
  // writeFields uses it when converting between 2D and 3D.
  if (threeD)
    r.m_rotationQuaternion = {{rot[0], rot[1], rot[2], rot[3]}};
  else
  {
    r.m_rotationMatrix = OdGeMatrix3d();
    r.m_rotationMatrix[0][0] = rot[0];
    r.m_rotationMatrix[0][1] = rot[1];
    r.m_rotationMatrix[1][0] = rot[2];
    r.m_rotationMatrix[1][1] = rot[3];
  }
  *this = r;
}

// Brings the counts and the stored rotation in the fixed part into line with the members. It
// changes the record itself, which is why writing is not const.
void EDimension::prepareForWrite(bool threeD)
{
  if (m_fixed.version <= 5)
    m_fixed.version = kCurrentVersion;
  m_fixed.pointCount = static_cast<OdUInt8>(m_points.size());
  std::size_t options = m_proxyOptions.size();
  for (int code : kWriteOrder)
    options += isWritten(m_options[static_cast<std::size_t>(optionSlot(code))].get()) ? 1 : 0;
  // The total is cut to one byte here; writeFields detects a total that did not fit.
  m_fixed.optionCount = static_cast<OdUInt8>(options);
  if (threeD)
    for (int i = 0; i < 4; ++i)
      m_fixed.storedRotation[i] = m_rotationQuaternion[static_cast<std::size_t>(i)];
  else
  {
    m_fixed.storedRotation[0] = m_rotationMatrix[0][0];
    m_fixed.storedRotation[1] = m_rotationMatrix[0][1];
    m_fixed.storedRotation[2] = m_rotationMatrix[1][0];
    m_fixed.storedRotation[3] = m_rotationMatrix[1][1];
  }
}

// The refusals made here come before the first byte goes to the filer. The blocks then follow in
// the order readFields expects: fixed part, points, known options, raw options, texts.
void EDimension::writeFields(OdDgFiler* filer, bool threeD)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  if (m_points.size() > 255 || m_proxyOptions.size() > 255)
    throw OdError(eInvalidInput);
  // Lay out the text area first: a record whose texts do not fit the
  // 16-bit offsets is refused before anything is written.
  std::vector<std::vector<OdUInt8>> texts;
  std::vector<OdUInt16> offsets;
  std::size_t running = 0;
  for (const auto& pt : m_points)
  {
    bool any = false;
    // A point's offset is where its first text starts, and its other texts follow directly. If the
    // first point has 10 bytes of text and the second none, the third gets offset 10 and the
    // second gets kNoText.
    const std::size_t at = running;
    for (int t = 0; t < CDGDimensionPoint::kTextCount; ++t)
      if (pt->hasText(t))
      {
        texts.emplace_back();
        OdDgDimensionFields::putText(texts.back(), pt->text(t));
        running += texts.back().size();
        any = true;
      }
    // The limit concerns where a point's texts start, not where they end, so the last texts may
    // run beyond 0xFFFE.
    if (any && at > 0xFFFEu)
      throw OdError(eInvalidInput);
    offsets.push_back(any ? static_cast<OdUInt16>(at) : CDGDimensionPoint::kNoText);
  }
  prepareForWrite(threeD);
  std::size_t written = 0;
  for (int code : kWriteOrder)
    written += isWritten(m_options[static_cast<std::size_t>(optionSlot(code))].get()) ? 1 : 0;
  // Catches a count that wrapped at 256: 255 raw options and 1 known one make 256, stored as 0,
  // which is less than the 1 to be written. With at most 255 raw options, a wrapped count is
  // always below the known ones.
  if (m_fixed.optionCount < written || m_fixed.optionCount - written > m_proxyOptions.size())
    throw OdError(eInvalidIndex);

  // Bit 31 of the flag word is a working bit and never travels. A file
  // save leaves it to the save's own pass, which clears it for the records
  // changed since they were read, so that a record saved unedited keeps
  // its bytes; every other filer (undo, copy, 2D/3D) writes it clear.
  if (filer->filerType() != OdDgFiler::kFileFiler)
    m_fixed.dimFlags &= ~kDimWorkingBit;
  // The conversion filers need the rotation in the target's form, a matrix for 2D and a quaternion
  // for 3D. The exchange is made in a copy so that the record keeps its own form.
  EDimensionFixedPart f = m_fixed;
  if (threeD && filer->filerType() == OdDgFiler::k3dTo2dFiler)
  {
    f.storedRotation[0] = m_rotationMatrix[0][0];
    f.storedRotation[1] = m_rotationMatrix[0][1];
    f.storedRotation[2] = m_rotationMatrix[1][0];
    f.storedRotation[3] = m_rotationMatrix[1][1];
  }
  else if (!threeD && filer->filerType() == OdDgFiler::k2dTo3dFiler)
    for (int i = 0; i < 4; ++i)
      f.storedRotation[i] = m_rotationQuaternion[static_cast<std::size_t>(i)];
  std::vector<OdUInt8> fixed;
  fixed.reserve(kFixedPartSize);
  f.write(fixed);
  filer->writeBytes(fixed.data(), static_cast<OdUInt32>(fixed.size()));

  for (std::size_t i = 0; i < m_points.size(); ++i)
  {
    // The offset is part of the point's stored fields, so it has to be set before the point is
    // written.
    m_points[i]->setTextAreaOffset(offsets[i]);
    m_points[i]->writeFields(filer);
  }
  for (int code : kWriteOrder)
  {
    const OdDgDimOption* option = m_options[static_cast<std::size_t>(optionSlot(code))].get();
    if (isWritten(option))
      option->writeData(filer);
  }
  // Raw options follow all known ones, whatever their order was when read. The difference cannot
  // be negative after the check above.
  for (std::size_t i = 0; i < static_cast<std::size_t>(m_fixed.optionCount - written); ++i)
    m_proxyOptions[i]->writeData(filer);
  for (const auto& t : texts)
    filer->writeBytes(t.data(), static_cast<OdUInt32>(t.size()));
  if (filer->filerType() == OdDgFiler::kUndoFiler)
    filer->writeInt8(m_proxyCellValid ? 1 : 0);
  if (filer->tell() & 1u)
    filer->writeInt8(0);
}

// Turns an OdError into its result code; other exceptions pass through to the caller. The record
// changes only if the whole read succeeds.
OdResult EDimension::readFromBytes(const OdUInt8* bytes, std::size_t size, bool threeD)
{
  if (!bytes)
    return eInvalidInput;
  try
  {
    OdStreamBufPtr in = OdFlatMemStream::create(static_cast<const void*>(bytes), size);
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(in.get(), nullptr);
    EDimension r(*this);
    r.readFields(filer.get(), threeD);
    *this = r;
    return eOk;
  }
  catch (const OdError& e)
  {
    return e.code();
  }
}

// Not const, because writeFields updates counts, offsets and flags in the record. Its exceptions
// reach the caller.
std::vector<OdUInt8> EDimension::toBytes(bool threeD)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
  writeFields(filer.get(), threeD);
  // After writing, the stream position equals the number of bytes produced. It must be taken
  // before the rewind, which is needed to read from the start.
  std::vector<OdUInt8> out(static_cast<std::size_t>(stream->tell()));
  stream->rewind();
  if (!out.empty())
    stream->getBytes(out.data(), out.size());
  return out;
}

// Null for a code without a slot as well as for an empty slot. Otherwise the caller gets the
// record's own object, not a copy.
OdSmartPtr<OdDgDimOption> EDimension::getOption(int type) const
{
  const int slot = optionSlot(type);
  return slot < 0 ? OdSmartPtr<OdDgDimOption>() : m_options[static_cast<std::size_t>(slot)];
}

OdResult EDimension::setOption(OdDgDimOption* option)
{
  // Null is accepted and changes nothing; use removeOption to empty a slot.
  if (!option)
    return eOk;
  const int slot = optionSlot(option->getType());
  if (slot < 0)
    return eInvalidInput;
  // The record holds the object passed in, not a clone, so later changes to it by the caller show
  // in the record.
  m_options[static_cast<std::size_t>(slot)] = OdSmartPtr<OdDgDimOption>(option);
  m_proxyCellValid = false;
  return eOk;
}

bool EDimension::removeOption(int type)
{
  const int slot = optionSlot(type);
  if (slot < 0 || m_options[static_cast<std::size_t>(slot)].isNull())
    return false;
  m_options[static_cast<std::size_t>(slot)] = OdSmartPtr<OdDgDimOption>();
  m_proxyCellValid = false;
  return true;
}

// Stores a copy of its own. The number is not limited here; writeFields refuses more than 255.
void EDimension::addProxyOption(const OdDgDimOptionProxyImpl& option)
{
  m_proxyOptions.push_back(std::make_shared<OdDgDimOptionProxyImpl>(option));
  m_proxyCellValid = false;
}

void EDimension::clearPoints()
{
  m_points.clear();
  m_fixed.pointCount = 0;
}

// Existing points are dropped even if the count stays the same, and new default ones take their
// place. If memory runs out the record ends with no points and a count of 0, so the vector and the
// count still agree.
OdResult EDimension::setPointCount(std::size_t count)
{
  if (count > 255)
    return eInvalidInput;
  clearPoints();
  m_proxyCellValid = false;
  try
  {
    for (std::size_t i = 0; i < count; ++i)
      m_points.push_back(std::make_shared<CDGDimensionPoint>());
  }
  catch (const std::bad_alloc&)
  {
    clearPoints();
    return eOutOfMemory;
  }
  m_fixed.pointCount = static_cast<OdUInt8>(count);
  return eOk;
}

OdResult EDimension::appendPoint(const CDGDimensionPoint& point)
{
  // The stored point count is a single byte, so 255 is the highest number it can hold.
  if (m_points.size() >= 255)
    return eInvalidInput;
  m_points.push_back(std::make_shared<CDGDimensionPoint>(point));
  m_fixed.pointCount = static_cast<OdUInt8>(m_points.size());
  m_proxyCellValid = false;
  return eOk;
}

// The reference allows changes, so each successful call clears m_proxyCellValid, even if the
// caller only reads.
CDGDimensionPoint& EDimension::point(std::size_t index)
{
  if (index >= m_points.size())
    throw OdError(eInvalidIndex);
  m_proxyCellValid = false;
  return *m_points[index];
}

// ---------------------------------------------------------------------------
// Proxy cell check sum

static_assert(CDGDimensionPoint::kStoredSize == OdDgDimensionFields::kPointSize, "points as the record stores them");
static_assert(OdDgDimOption::kProxyCell == OdDgDimensionFields::kProxyCellOption, "the proxy cell's option code");

// Codes with a class of their own are built directly. Of the codes setDimensionType accepts, only
// 0 and 10 are left for the plain record; a code such as 20 gives null, so callers must check the
// result.
std::unique_ptr<EDimension> odDgCreateDimensionRecord(OdUInt32 typeCode)
{
  switch (typeCode)
  {
  case 1: return std::unique_ptr<EDimension>(new EDimSizeArrow);
  case 2: return std::unique_ptr<EDimension>(new EDimSizeStroke);
  case 3: return std::unique_ptr<EDimension>(new EDimSingleLocation);
  case 4: return std::unique_ptr<EDimension>(new EDimStackedLocation);
  case 5: return std::unique_ptr<EDimension>(new EDimAngleSize);
  case 6: return std::unique_ptr<EDimension>(new EDimArcSize);
  case 7: return std::unique_ptr<EDimension>(new EDimAngleLocation);
  case 8: return std::unique_ptr<EDimension>(new EDimArcLocation);
  case 9: return std::unique_ptr<EDimension>(new EDimAngleLines);
  case 11: return std::unique_ptr<EDimension>(new EDimRadius);
  case 12: return std::unique_ptr<EDimension>(new EDimDiameter);
  case 13: return std::unique_ptr<EDimension>(new EDimDiameterParallel);
  case 14: return std::unique_ptr<EDimension>(new EDimDiameterPerpendicular);
  case 15: return std::unique_ptr<EDimension>(new EDimCustomLinear);
  case 16: return std::unique_ptr<EDimension>(new EDimOrdinate);
  case 17: return std::unique_ptr<EDimension>(new EDimRadiusExtended);
  case 18: return std::unique_ptr<EDimension>(new EDimDiameterExtended);
  case 19: return std::unique_ptr<EDimension>(new EDimCenter);
  case 50: return std::unique_ptr<EDimension>(new EDimAngleAxisX);
  case 51: return std::unique_ptr<EDimension>(new EDimAngleAxisY);
  case 52: return std::unique_ptr<EDimension>(new EDimLabelLine);
  case 53: return std::unique_ptr<EDimension>(new EDimNote);
  default: break;
  }
  std::unique_ptr<EDimension> r(new EDimension);
  if (r->setDimensionType(typeCode) != eOk)
    return nullptr;
  // Runs after the type is set, since the defaults look at the stored type.
  r->setDefaultTemplate();
  return r;
}

// Builds the class for the code from the given values. Unlike odDgCreateDimensionRecord it never
// returns null: an unlisted code gives a plain EDimension.
std::unique_ptr<EDimension> odDgDimensionRecordOfKind(OdUInt32 typeCode, const EDimension& values)
{
  switch (typeCode)
  {
// Each use expands to one case label, so two classes with the same kTypeCode would not compile. A
// new class has to be added here, in the creating switch and in the list of
// odDgDimensionRecordClassCode.
#define VT_KIND(Name)                                                                                                  \
  case Name::kTypeCode:                                                                                                \
    return std::unique_ptr<EDimension>(new Name(values));
    VT_KIND(EDimSizeArrow) VT_KIND(EDimSizeStroke) VT_KIND(EDimSingleLocation) VT_KIND(EDimStackedLocation)
    VT_KIND(EDimAngleSize) VT_KIND(EDimArcSize) VT_KIND(EDimAngleLocation) VT_KIND(EDimArcLocation)
    VT_KIND(EDimAngleLines) VT_KIND(EDimRadius) VT_KIND(EDimDiameter) VT_KIND(EDimDiameterParallel)
    VT_KIND(EDimDiameterPerpendicular) VT_KIND(EDimCustomLinear) VT_KIND(EDimOrdinate) VT_KIND(EDimRadiusExtended)
    VT_KIND(EDimDiameterExtended) VT_KIND(EDimCenter) VT_KIND(EDimAngleAxisX) VT_KIND(EDimAngleAxisY)
    VT_KIND(EDimLabelLine) VT_KIND(EDimNote)
#undef VT_KIND
  default:
    return std::unique_ptr<EDimension>(new EDimension(values));
  }
}

// Reports the code of the C++ class, not the type stored in the fixed part. A plain EDimension
// gives 0, whatever type it holds.
OdUInt32 odDgDimensionRecordClassCode(const EDimension& record)
{
// The first match wins, and dynamic_cast also accepts derived classes. If one listed class derived
// from another, the derived one would have to come first.
#define VT_KIND(Name)                                                                                                  \
  if (dynamic_cast<const Name*>(&record))                                                                              \
    return Name::kTypeCode;
  VT_KIND(EDimSizeArrow) VT_KIND(EDimSizeStroke) VT_KIND(EDimSingleLocation) VT_KIND(EDimStackedLocation)
  VT_KIND(EDimAngleSize) VT_KIND(EDimArcSize) VT_KIND(EDimAngleLocation) VT_KIND(EDimArcLocation)
  VT_KIND(EDimAngleLines) VT_KIND(EDimRadius) VT_KIND(EDimDiameter) VT_KIND(EDimDiameterParallel)
  VT_KIND(EDimDiameterPerpendicular) VT_KIND(EDimCustomLinear) VT_KIND(EDimOrdinate) VT_KIND(EDimRadiusExtended)
  VT_KIND(EDimDiameterExtended) VT_KIND(EDimCenter) VT_KIND(EDimAngleAxisX) VT_KIND(EDimAngleAxisY)
  VT_KIND(EDimLabelLine) VT_KIND(EDimNote)
#undef VT_KIND
  return 0;
}

// Multiplies the text size, the geometry distances and both offsets of each point, and leaves the
// scale factor alone. With factor 2 a text height of 2.5 becomes 5. The factor is applied as
// given, without a range check.
void EDimension::scaleSizes(double factor)
{
  EDimensionFixedPart& f = fixedPartForChange();
  f.textWidth *= factor;
  f.textHeight *= factor;
  for (double& d : f.geometryDistances)
    d *= factor;
  for (std::size_t i = 0; i < points().size(); ++i)
  {
    CDGDimensionPoint& p = point(i);
    p.setDimLineOffset(p.getDimLineOffset() * factor);
    p.setSecondOffset(p.getSecondOffset() * factor);
  }
}
