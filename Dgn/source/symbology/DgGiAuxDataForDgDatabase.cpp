/*
 * Holds the display switches a DGN drawing reads and the stack of reference attachments it is
 * drawing through, and finds that data in a drawing's traits or in the master database. Switches
 * sit as bits in two flag words and an extra byte, and the accessors reach them through readBit
 * and writeBit, which also handle switches stored inverted. The data is usually filled by
 * setFromView or setFromViewFlags; the static display getters then prefer it over the view, and
 * the view over a default. Attachments are pushed from the outermost inward, since the first push
 * alone can set the top attachment.
 */
#include "symbology/DgGiAuxDataForDgDatabase.h"

#include <new>

#include "database/DgDatabase.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceRecord.h"
#include "OdError.h"

RX_CONS_DEFINE_MEMBERS(OdGiAuxDataForDgDatabase, OdGiAuxiliaryData, OdGiAuxDataForDgDatabase)

namespace
{
// The first-word and second-word bits a view's switches are mirrored by:
// first word bits 0 to 6, 9 to 14, 16 to 20, the value in 23 to 28 and 29
// to 31; second word bits 0, 1, 3 to 6, 8 to 14 and 17 to 21.
constexpr OdUInt32 kViewMask1 = 0xFF9F7E7Fu;
constexpr OdUInt32 kViewMask2 = 0x003E7F7Bu;
constexpr int kValueShift = 23;
constexpr OdUInt32 kValueMask = 0x3Fu;

OdUInt32 bitOf(int bit)
{
  return 1u << bit;
}

// A view the switches may be written into: one open for write, or one the
// caller made and no database holds.
bool isWritable(const OdDgView& view)
{
  // A null id marks a view outside a database, which has no open mode to respect.
  return view.openMode() == kDgForWrite || view.elementId().isNull();
}

// The stored bit of a view's switch.
bool viewBit(const OdDgView& view, int word, int bit)
{
  switch (word)
  {
  case 1:
    return view.getViewFlag(bit);
  case 2:
    return view.getViewFlagB(bit);
  // Word 0 stands for the view's separate switch, so the bit number is ignored here; in the
  // drawing data the same switch is bit 0 of the extra byte.
  default:
    return view.getPrimaryCellSwitch() != 0;
  }
}

void setViewBit(OdDgView& view, int word, int bit, bool stored)
{
  switch (word)
  {
  case 1:
    view.setViewFlag(bit, stored);
    break;
  case 2:
    view.setViewFlagB(bit, stored);
    break;
  default:
    view.setPrimaryCellSwitch(stored ? 1 : 0);
    break;
  }
}
} // namespace

OdGiAuxDataForDgDatabase::~OdGiAuxDataForDgDatabase()
{
  m_topAttachment = nullptr;
}

void OdGiAuxDataForDgDatabase::copyInto(OdGiAuxDataForDgDatabase& target) const
{
  // Copying onto itself must stop here, because the next lines clear the target's adjustment and
  // references, which would then be the source's own.
  if (&target == this)
    return;
  target.m_colorAdjustment.reset();
  target.m_references.clear();
  target.m_flags = m_flags;
  target.m_flags2 = m_flags2;
  target.m_extra = m_extra;
  target.m_alpha = m_alpha;
  target.m_referenceValue = m_referenceValue;
  target.m_database = m_database;
  target.m_topAttachment = m_topAttachment;
  target.m_scale = m_scale;
  try
  {
    // The array is owned through a unique pointer, so each instance needs its own copy. If an
    // allocation fails, the target already has the plain fields but may lack the adjustment or the
    // references.
    if (m_colorAdjustment)
      target.m_colorAdjustment.reset(new std::array<double, 3>(*m_colorAdjustment));
    target.m_references = m_references;
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

OdGiAuxDataForDgDatabasePtr OdGiAuxDataForDgDatabase::clone() const
{
  OdRxClass* cls = desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  // Creating through the class description yields whatever class is registered, hence the cast
  // check before the fields are copied.
  OdRxObjectPtr made = cls->create();
  OdGiAuxDataForDgDatabase* copy = dynamic_cast<OdGiAuxDataForDgDatabase*>(made.get());
  if (!copy)
    throw OdError(eNotThatKindOfClass);
  copyInto(*copy);
  return OdGiAuxDataForDgDatabasePtr(copy);
}

void OdGiAuxDataForDgDatabase::copyFrom(const OdRxObject* source)
{
  if (const OdGiAuxDataForDgDatabase* other = dynamic_cast<const OdGiAuxDataForDgDatabase*>(source))
    other->copyInto(*this);
}

OdGiAuxDataForDgDatabasePtr OdGiAuxDataForDgDatabase::fromSubEntityTraits(const OdGiSubEntityTraits* traits)
{
  if (!traits)
    return OdGiAuxDataForDgDatabasePtr();
  return OdGiAuxDataForDgDatabasePtr(dynamic_cast<OdGiAuxDataForDgDatabase*>(traits->auxData()));
}

OdGiAuxDataForDgDatabasePtr OdGiAuxDataForDgDatabase::fromMasterDatabase(OdDgDatabase* database)
{
  OdDgDatabase* master = odDgGetMasterDatabase(database);
  if (!master)
    return OdGiAuxDataForDgDatabasePtr();
  OdRxObjectPtr data = master->getAuxData();
  return OdGiAuxDataForDgDatabasePtr(dynamic_cast<OdGiAuxDataForDgDatabase*>(data.get()));
}

OdGiAuxDataForDgDatabasePtr OdGiAuxDataForDgDatabase::fromContextOrMasterDatabase(const OdGiCommonDraw* draw,
                                                                                  OdDgDatabase* database)
{
  // A drawing whose traits carry no data gives null here; the master database is not consulted as
  // a second choice.
  if (draw)
    return fromSubEntityTraits(&draw->subEntityTraits());
  return fromMasterDatabase(database);
}

void OdGiAuxDataForDgDatabase::setForMasterDatabase(OdDgDatabase* database, OdGiAuxDataForDgDatabase* data)
{
  if (OdDgDatabase* master = odDgGetMasterDatabase(database))
    master->setAuxData(data);
}

void OdGiAuxDataForDgDatabase::setOnSubEntityTraits(const OdGiCommonDraw* draw, OdDgDatabase* database,
                                                    OdGiAuxDataForDgDatabase* data)
{
  if (draw)
    draw->subEntityTraits().setAuxData(data);
  else
    setForMasterDatabase(database, data);
}

OdGiAuxDataForDgDatabasePtr OdGiAuxDataForDgDatabase::createForDatabase(OdDgDatabase* database)
{
  OdRxClass* cls = desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  OdGiAuxDataForDgDatabase* data = dynamic_cast<OdGiAuxDataForDgDatabase*>(made.get());
  if (!data)
    throw OdError(eNotThatKindOfClass);
  data->setDatabase(database);
  return OdGiAuxDataForDgDatabasePtr(data);
}

void OdGiAuxDataForDgDatabase::setColorAdjustment(double first, double second, double third)
{
  if (!m_colorAdjustment)
    m_colorAdjustment.reset(new std::array<double, 3>());
  *m_colorAdjustment = {first, second, third};
}

OdGiLayerOverridesPtr OdGiAuxDataForDgDatabase::getLayerOverrides() const
{
  return OdGiLayerOverridesPtr(m_overrides.get());
}

void OdGiAuxDataForDgDatabase::setLayerOverrides(OdRxObject* overrides)
{
  // The old map is released before the new one is checked, so a wrong kind of object leaves no
  // overrides at all.
  m_overrides = nullptr;
  if (!overrides)
    return;
  OdGiLayerOverridesForDgDatabase* map = dynamic_cast<OdGiLayerOverridesForDgDatabase*>(overrides);
  if (!map)
    throw OdError(eNotThatKindOfClass);
  m_overrides = map;
}

// Any word other than 1 or 2 means the extra byte. The comparison works as an exclusive or: an
// inverted switch with a clear bit gives false != true, so it reads as on.
bool OdGiAuxDataForDgDatabase::readBit(int word, int bit, bool inverted) const
{
  const OdUInt32 w = word == 1 ? m_flags : word == 2 ? m_flags2 : m_extra;
  return ((w & bitOf(bit)) != 0) != inverted;
}

void OdGiAuxDataForDgDatabase::writeBit(int word, int bit, bool inverted, bool on)
{
  // Mirror of readBit: turning an inverted switch on gives true != true, so its bit is cleared.
  const bool stored = on != inverted;
  auto apply = [&](OdUInt32 w) { return stored ? (w | bitOf(bit)) : (w & ~bitOf(bit)); };
  if (word == 1)
    m_flags = apply(m_flags);
  else if (word == 2)
    m_flags2 = apply(m_flags2);
  else
    m_extra = static_cast<OdUInt8>(apply(m_extra));
}

bool OdGiAuxDataForDgDatabase::getExtraSwitch(int bit) const
{
  // Bit 0 is refused because it holds the view's separate switch, which has its own path.
  if (bit < 1 || bit > 5)
    return false;
  return readBit(0, bit, bit == 2 || bit == 3);
}

void OdGiAuxDataForDgDatabase::setExtraSwitch(int bit, bool on)
{
  if (bit >= 1 && bit <= 5)
    writeBit(0, bit, bit == 2 || bit == 3, on);
}

void OdGiAuxDataForDgDatabase::setFromView(const OdDgView& view)
{
  // Bits 7, 8, 15, 21 and 22 of the first word lie outside the mask and survive; fresh data
  // therefore keeps the bit 15 that its default flags set.
  m_flags = (view.getFlags1() & kViewMask1) | (m_flags & ~kViewMask1);
  m_flags2 = (view.getFlags2() & kViewMask2) | (m_flags2 & ~kViewMask2);
  // Writing one bit leaves extra switches 1 to 5 as they were.
  writeBit(0, 0, false, view.getPrimaryCellSwitch() != 0);
}

// Unlike setFromView, this replaces both words whole, including the bits a view does not mirror.
void OdGiAuxDataForDgDatabase::setFromViewFlags(OdUInt32 flags, OdUInt32 flags2)
{
  m_flags = flags;
  m_flags2 = flags2;
  writeBit(0, 0, false, false);
}

bool OdGiAuxDataForDgDatabase::displaySwitch(const OdGiAuxDataForDgDatabase* auxData, const OdDgView* view, int word,
                                             int bit, bool def, bool inverted)
{
  if (auxData)
    return auxData->readBit(word, bit, inverted);
  if (view)
    return viewBit(*view, word, bit) != inverted;
  // The default is already the switch's meaning, so inversion is not applied to it.
  return def;
}

bool OdGiAuxDataForDgDatabase::setDisplaySwitch(bool on, OdGiAuxDataForDgDatabase* auxData, OdDgView* view,
                                                int word, int bit, bool def, bool inverted)
{
  // The old value is read before anything is written. A view that is not writable still yields its
  // value, so the result does not tell whether the change took effect.
  const bool old = displaySwitch(auxData, view, word, bit, def, inverted);
  if (auxData)
    auxData->writeBit(word, bit, inverted, on);
  else if (view && isWritable(*view))
    setViewBit(*view, word, bit, on != inverted);
  return old;
}

OdUInt32 OdGiAuxDataForDgDatabase::getDisplayValue(const OdGiAuxDataForDgDatabase* auxData, const OdDgView* view)
{
  // The mask drops bits 29 to 31, which sit above the value after the shift.
  if (auxData)
    return (auxData->m_flags >> kValueShift) & kValueMask;
  if (view)
    return view->getRenderMode() & kValueMask;
  return 0;
}

OdUInt32 OdGiAuxDataForDgDatabase::setDisplayValue(OdUInt32 value, OdGiAuxDataForDgDatabase* auxData, OdDgView* view)
{
  const OdUInt32 old = getDisplayValue(auxData, view);
  // Cutting to 6 bits keeps the value from spilling into those neighbouring switches: 70 becomes
  // 6, stored as 6 << 23.
  value &= kValueMask;
  if (auxData)
    auxData->m_flags = (auxData->m_flags & ~(kValueMask << kValueShift)) | (value << kValueShift);
  else if (view && isWritable(*view))
    view->setRenderMode(value);
  return old;
}

void OdGiAuxDataForDgDatabase::pushReferenceAttachment(const OdDgElement* attachment, bool flag)
{
  if (!attachment || attachment->getElementType() != 100)
    return;
  ReferenceEntry entry;
  entry.id = attachment->elementId();
  // A copy outside the database still names the attachment it was made
  // from through the handle its record keeps.
  if (entry.id.isNull() && attachment->database() && attachment->header().elementId != 0)
    entry.id = attachment->database()->getElementId(attachment->header().elementId);
  OdDgReferenceFields fields;
  // When the fields cannot be read the entry is still pushed, with number and depth 0, so the
  // stack depth stays right.
  if (fields.read(*attachment))
  {
    entry.number = static_cast<OdUInt16>(fields.attachmentNumber);
    entry.nestDepth = fields.nestDepth;
  }
  entry.flags = flag ? 1 : 0;
  m_references.push_back(entry);
  // The size is tested after the push, so 1 means this was the first entry. The pointer is kept
  // without ownership, so the attachment must outlive its use as top attachment.
  if (attachment->elementId().isNull() && m_references.size() == 1)
    m_topAttachment = attachment;
}
