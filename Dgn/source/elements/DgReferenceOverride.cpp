/*
 * Reads and patches the fixed fields of an override in place in its record, and forwards the
 * drawing and erasing of a layout to the element it refers to. Field positions of the override are
 * byte offsets counted from fieldsAt(), which depends on whether the element is complex. A read
 * that does not fit the record gives false or an empty path, while a word write that does not fit
 * throws. The layout holds just an id and opens the element anew for each draw or erase, so it has
 * to cope with an element that is absent or erased.
 */
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgOwnedChild.h"

#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgRecordFields.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "storage/DgElementIterator.h"
#include "storage/DgIdMapping.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

namespace
{
// Byte offsets of the fields from where they start.
constexpr std::size_t kPathAt = 4;
// 4 + 8 * 20 = 164. The display value follows at 168, the second mask at 172 and the second value
// at 176; with the forty kept words the fields take 164 + 16 + 160 = 340 bytes.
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
  // The complex bit goes with the 4 extra bytes in the total below, since fieldsAt() skips a
  // component count for complex elements.
  m_disp.flags = static_cast<OdUInt16>((m_disp.flags | kComplexBit) & ~kBit10);
  // The head, the component count, then the fields.
  const std::size_t total = CDGDispHeader::kHeaderSize + 4 + kFieldsSize;
  // Both values count 16-bit words and leave out the first 4 bytes. They are equal, so the
  // attribute area is empty and the fields run to the end of the record.
  m_disp.wordsToFollow = m_disp.attributeOffset = static_cast<OdUInt32>((total - 4) / 2);
  m_header.flags = m_disp.flags;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_header.attributeOffset = m_disp.attributeOffset;
  // The bytes must have their full size and the header be written into them before the patch
  // below, which refuses a value that does not lie before the attribute area.
  m_record.assign(total, 0);
  syncHeaderBytes();
  // A new override's first word is 1.
  OdDgRecordFields::patchU32(*this, fieldsAt(), 1);
}

std::size_t OdDgReferenceOverride::fieldsAt() const
{
  return CDGDispHeader::kHeaderSize + (isComplex() ? 4 : 0);
}

// The offset counts bytes from the start of the fields, not words. On failure the value keeps what
// the caller put there.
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
  // The path is read as a whole or not at all. The second test keeps the reader, which gets a raw
  // pointer, within the bytes the record really has.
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
  // The last check before the first patch: once all twenty slots are known to fit, no refusal can
  // leave a path half written.
  if (OdDgRecordFields::fieldsEnd(*this) < at + 8 * kPathSlots)
    return eInvalidInput;
  for (std::size_t i = 0; i < kPathSlots; ++i)
  {
    // Slots past the new path are cleared, so a shorter path leaves no handles of the old one
    // behind. Each handle goes in as two words, low half first: 0x0000000100000002 is written as
    // 2, then 1.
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
  // The old word is read first so that its other 31 bits survive. If the read fails, the write to
  // the same offset throws, so the 0 in w never reaches the record.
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
  // The raw pointer is just a typed view of the copy; the smart pointer keeps the object alive
  // until it is returned.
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

namespace
{
// The second pair of words after the display words: a mask, then values.
constexpr std::size_t kSecondMaskAt = kDisplayAt + 4;
constexpr std::size_t kSecondValueAt = kDisplayAt + 8;

OdUInt32 secondBit(int bit)
{
  // Checked before the record is touched, so a bad bit number changes nothing. Bit 0 gives the
  // mask 1, bit 1 the mask 2.
  if (bit != 0 && bit != 1)
    throw OdError(eInvalidIndex);
  return 1u << bit;
}
} // namespace

bool OdDgReferenceOverride::getSecondValueBit(int bit) const
{
  const OdUInt32 b = secondBit(bit);
  OdUInt32 w = 0;
  return readWord(kSecondValueAt, w) && (w & b) != 0;
}

void OdDgReferenceOverride::setSecondValueBit(int bit, bool value, bool markOverridden)
{
  const OdUInt32 b = secondBit(bit);
  OdUInt32 w = 0;
  readWord(kSecondValueAt, w);
  writeWord(kSecondValueAt, value ? (w | b) : (w & ~b));
  if (markOverridden)
    setSecondBitOverridden(bit, true);
}

bool OdDgReferenceOverride::isSecondBitOverridden(int bit) const
{
  const OdUInt32 b = secondBit(bit);
  OdUInt32 w = 0;
  return readWord(kSecondMaskAt, w) && (w & b) != 0;
}

void OdDgReferenceOverride::setSecondBitOverridden(int bit, bool value)
{
  const OdUInt32 b = secondBit(bit);
  OdUInt32 w = 0;
  readWord(kSecondMaskAt, w);
  writeWord(kSecondMaskAt, value ? (w | b) : (w & ~b));
}

OdDgElementPtr OdDgReferenceOverride::getLevelTable() const
{
  // An override that is in no database has no level table to ask for and gets null.
  OdDgDatabase* db = elementId().database();
  return db ? db->getReferenceLevelTable(elementId()) : OdDgElementPtr();
}

void OdDgReferenceOverride::translateReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  std::vector<OdUInt64> path;
  getPath(path);
  if (!origin || path.empty())
    return;
  const OdUInt64 mapped = origin->remapElementHandle(path.front(), &mapping, false);
  // A result of 0 is dropped because setPath refuses a 0 in the path. Leaving here also means that
  // an unchanged path needs no write access.
  if (mapped == path.front() || mapped == 0)
    return;
  path.front() = mapped;
  setPath(path);
}

// ---------------------------------------------------------------------------

OdDgElementPtr OdDgReferenceLayout::referenced() const
{
  if (m_referencedId.isNull())
    return OdDgElementPtr();
  // Erased elements are opened as well, so a caller that must not use them has to test the id
  // itself.
  return m_referencedId.openObject(true);
}

bool OdDgReferenceLayout::isErased() const { return !m_referencedId.isNull() && m_referencedId.isErased(); }

OdResult OdDgReferenceLayout::eraseReferenced(bool erasing)
{
  if (m_referencedId.isNull())
    return eOk;
  // Erased elements open too: restoring one is what an un-erase is for.
  if (OdDgDatabase* db = m_referencedId.database())
    db->recordChange(m_referencedId);
  // An element that cannot be opened counts as nothing to erase, and the call still succeeds.
  OdDgElementPtr e = referenced();
  if (e.isNull())
    return eOk;
  e->erase(erasing);
  return eOk;
}

OdUInt32 OdDgReferenceLayout::subSetAttributes(OdGiSubEntityTraits*) const { return 3; }

bool OdDgReferenceLayout::subWorldDraw(OdGiWorldDraw* wd) const
{
  OdDgElementPtr e = referenced();
  // referenced() also returns erased elements, hence the separate test here; the viewport drawing
  // below goes without it.
  if (wd && !e.isNull() && !m_referencedId.isErased())
    wd->geometry().draw(e.get());
  return true;
}

void OdDgReferenceLayout::subViewportDraw(OdGiViewportDraw* vd) const
{
  OdDgElementPtr e = referenced();
  if (vd && !e.isNull())
    vd->geometry().draw(e.get());
}

// Erasing and restoring both pass through here, and a layout without a referenced element reports
// success.
OdResult OdDgReferenceLayout::subErase(bool erasing) { return eraseReferenced(erasing); }
