#include "elements/DgRecordOnlyElements.h"
#include "elements/DgOwnedChild.h"

#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgRecordFields.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "storage/DgElementIterator.h"

namespace
{
// Byte offsets of the fields from where they start.
constexpr std::size_t kPathAt = 4;
constexpr std::size_t kDisplayMaskAt = kPathAt + 8 * OdDgReferenceOverride::kPathSlots;
constexpr std::size_t kDisplayAt = kDisplayMaskAt + 4;
// The first word, the slots, the four display words and forty kept words.
constexpr std::size_t kFieldsSize = kDisplayMaskAt + 16 + 160;
constexpr OdUInt16 kComplexBit = 0x2000;
constexpr OdUInt16 kBit10 = 0x0400;
} // namespace

OdDgReferenceOverride::OdDgReferenceOverride()
{
  initNewRecord(108, 0, false);
  m_disp.flags = static_cast<OdUInt16>((m_disp.flags | kComplexBit) & ~kBit10);
  // The head, the component count, then the fields.
  const std::size_t total = CDGDispHeader::kHeaderSize + 4 + kFieldsSize;
  m_disp.wordsToFollow = m_disp.attributeOffset = static_cast<OdUInt32>((total - 4) / 2);
  m_header.flags = m_disp.flags;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_header.attributeOffset = m_disp.attributeOffset;
  m_record.assign(total, 0);
  syncHeaderBytes();
  // A new override's first word is 1.
  OdDgRecordFields::patchU32(*this, fieldsAt(), 1);
}

std::size_t OdDgReferenceOverride::fieldsAt() const
{
  return CDGDispHeader::kHeaderSize + (isComplex() ? 4 : 0);
}

bool OdDgReferenceOverride::readWord(std::size_t offset, OdUInt32& value) const
{
  return OdDgRecordFields::readU32(*this, fieldsAt() + offset, value);
}

void OdDgReferenceOverride::writeWord(std::size_t offset, OdUInt32 value)
{
  assertWriteEnabled();
  if (!OdDgRecordFields::patchU32(*this, fieldsAt() + offset, value))
    throw OdError(eInvalidInput);
  setModified(true);
}

void OdDgReferenceOverride::getPath(std::vector<OdUInt64>& path) const
{
  path.clear();
  const std::size_t at = fieldsAt() + kPathAt;
  const std::size_t end = OdDgRecordFields::fieldsEnd(*this);
  if (end < at + 8 * kPathSlots || end > recordBytes().size())
    return;
  OdByteReader r(recordBytes().data() + at, 8 * kPathSlots);
  for (std::size_t i = 0; i < kPathSlots; ++i)
  {
    const OdUInt64 h = r.readU64();
    if (h == 0)
      break;
    path.push_back(h);
  }
}

OdResult OdDgReferenceOverride::setPath(const std::vector<OdUInt64>& path)
{
  assertWriteEnabled();
  if (path.size() > kPathSlots)
    return eInvalidInput;
  for (OdUInt64 h : path)
    if (h == 0)
      return eInvalidInput;
  const std::size_t at = fieldsAt() + kPathAt;
  if (OdDgRecordFields::fieldsEnd(*this) < at + 8 * kPathSlots)
    return eInvalidInput;
  for (std::size_t i = 0; i < kPathSlots; ++i)
  {
    const OdUInt64 h = i < path.size() ? path[i] : 0;
    OdDgRecordFields::patchU32(*this, at + 8 * i, static_cast<OdUInt32>(h));
    OdDgRecordFields::patchU32(*this, at + 8 * i + 4, static_cast<OdUInt32>(h >> 32));
  }
  setModified(true);
  return eOk;
}

bool OdDgReferenceOverride::getDisplay() const
{
  OdUInt32 w = 0;
  return readWord(kDisplayAt, w) && (w & 1) != 0;
}

void OdDgReferenceOverride::setDisplay(bool value, bool markOverridden)
{
  OdUInt32 w = 0;
  readWord(kDisplayAt, w);
  writeWord(kDisplayAt, value ? (w | 1u) : (w & ~1u));
  if (markOverridden)
    setDisplayOverridden(true);
}

bool OdDgReferenceOverride::isDisplayOverridden() const
{
  OdUInt32 w = 0;
  return readWord(kDisplayMaskAt, w) && (w & 1) != 0;
}

void OdDgReferenceOverride::setDisplayOverridden(bool value)
{
  OdUInt32 w = 0;
  readWord(kDisplayMaskAt, w);
  writeWord(kDisplayMaskAt, value ? (w | 1u) : (w & ~1u));
}

void OdDgReferenceOverride::add(OdDgElement* element)
{
  odDgAddOwnedChild(*this, element);
}

OdSmartPtr<OdDgElementIterator> OdDgReferenceOverride::createIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateElementIterator(&childIds(), atBeginning, skipErased);
}

OdDgElementPtr OdDgReferenceOverride::clone() const
{
  OdDgElementPtr copy = odDgCopyOfElement(*this);
  OdDgReferenceOverride* made = dynamic_cast<OdDgReferenceOverride*>(copy.get());
  if (!made)
    throw OdError(eNotThatKindOfClass);
  if (!odDgFileOwnerCopy(*this, *made))
    return copy;
  odDgForEachOwnedChild(*this, [&](const OdDgElement& child) {
    OdDgElementPtr childCopy = odDgCopyOfElement(child);
    made->add(childCopy.get());
  });
  return copy;
}
