// The attachment's accessors by name: the flags of its two flag words, the
// fields of its fixed part that have no operation of their own, its view
// flags, the effective scale, the release of its file, and its copies.
#include "references/DgReferenceAttachment.h"

#include <cmath>

#include "OdError.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgOwnedChild.h"
#include "elements/DgPendingMembers.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelUsage.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "storage/DgElementIterator.h"

namespace
{
OdUInt32 fieldMask(int width) { return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u); }
} // namespace

OdUInt32 OdDgReferenceAttachmentHeader::getFlagField(int word, int bit, int width) const
{
  const OdDgReferenceFields f = fields();
  return ((word == 1 ? f.flags1 : f.flags2) >> bit) & fieldMask(width);
}

void OdDgReferenceAttachmentHeader::setFlagField(int word, int bit, int width, OdUInt32 value)
{
  assertWriteEnabled();
  OdDgReferenceFields f = fields();
  OdUInt32& w = word == 1 ? f.flags1 : f.flags2;
  const OdUInt32 mask = fieldMask(width) << bit;
  w = (w & ~mask) | ((value << bit) & mask);
  storeFields(f);
}

double OdDgReferenceAttachmentHeader::getEffectiveScale() const { return odDgReferenceGetEffectiveScale(*this); }

void OdDgReferenceAttachmentHeader::releaseReferencedFile() const { odDgReferenceReleaseReferencedDatabase(*this); }

void OdDgReferenceAttachmentHeader::resetReferencedFile() const { odDgReferenceReleaseReferencedDatabase(*this); }

OdSmartPtr<OdDgElementIterator> OdDgReferenceAttachmentHeader::createIterator(bool atBeginning, bool skipErased) const
{
  adoptPendingComponents();
  return odDgCreateElementIterator(&getChildIdArray(), atBeginning, skipErased);
}

OdDgReferenceViewFlags OdDgReferenceAttachmentHeader::getViewFlags(OdUInt32 index) const
{
  const OdDgReferenceFields f = fields();
  if (index >= f.views.size())
    return OdDgReferenceViewFlags();
  return OdDgReferenceViewFlags(f.views[index].flags1, f.views[index].flags2);
}

void OdDgReferenceAttachmentHeader::setViewFlags(OdUInt32 index, const OdDgReferenceViewFlags& flags)
{
  assertWriteEnabled();
  OdDgReferenceFields f = fields();
  if (index >= f.views.size())
    return;
  f.views[index].flags1 = flags.getWord1();
  f.views[index].flags2 = flags.getWord2();
  storeFields(f);
}

// The fields that are read and set as they are.
#define DG_REF_PLAIN_FIELD(Type, Get, Set, member)                                                   \
  Type OdDgReferenceAttachmentHeader::Get() const { return fields().member; }                        \
  void OdDgReferenceAttachmentHeader::Set(Type value)                                                \
  {                                                                                                  \
    OdDgReferenceFields f = fields();                                                                \
    f.member = value;                                                                                \
    storeFields(f);                                                                                  \
  }
DG_REF_PLAIN_FIELD(OdInt32, getAttachmentNumber, setAttachmentNumber, attachmentNumber)
DG_REF_PLAIN_FIELD(OdInt32, getDisplayPriority, setDisplayPriority, displayPriority)
DG_REF_PLAIN_FIELD(OdUInt16, getNestLevel, setNestLevel, nestLevel)
DG_REF_PLAIN_FIELD(OdUInt16, getNestDepth, setNestDepth, nestDepth)
DG_REF_PLAIN_FIELD(double, getFrontClipDepth, setFrontClipDepth, frontClipDepth)
DG_REF_PLAIN_FIELD(double, getBackClipDepth, setBackClipDepth, backClipDepth)
DG_REF_PLAIN_FIELD(double, getAuxValue, setAuxValue, auxValue)
#undef DG_REF_PLAIN_FIELD

OdGePoint3d OdDgReferenceAttachmentHeader::getAuxPoint() const { return fields().auxPoint; }

void OdDgReferenceAttachmentHeader::setAuxPoint(const OdGePoint3d& point)
{
  OdDgReferenceFields f = fields();
  f.auxPoint = point;
  storeFields(f);
}

OdDgElementPtr OdDgReferenceAttachmentHeader::clone() const
{
  OdDgElementPtr copy = odDgCopyOfElement(*this);
  OdDgReferenceAttachmentHeader* made = dynamic_cast<OdDgReferenceAttachmentHeader*>(copy.get());
  if (!made)
    throw OdError(eNotThatKindOfClass);
  made->m_colorAdjustmentFlag3 = m_colorAdjustmentFlag3;
  made->m_setColorAdjustment = m_setColorAdjustment;
  made->m_writtenColorAdjustment = m_writtenColorAdjustment;
  made->m_colorAdjustmentSet = m_colorAdjustmentSet;
  made->m_cloneSourceHandle = elementId().getHandle();
  // The copy lists none of the source's children: it gets copies of them,
  // which wait beside it until it is in a database.
  while (!made->childIds().empty())
    made->removeChildId(made->childIds().front());
  made->freeOwnedStubs();
  adoptPendingComponents();
  for (const OdDgElementId& id : pendingChildren())
    if (const OdDgElement* waiting = heldPendingChild(id))
      made->holdPendingChild(odDgCopyOfElement(*waiting).get());
  odDgForEachOwnedChild(*this, [&](const OdDgElement& child) {
    made->holdPendingChild(odDgCopyOfElement(child).get());
  });
  return copy;
}

void OdDgReferenceAttachmentHeader::adoptPendingComponents() const
{
  if (!hasOwnedStubs() || !elementId().database())
    return;
  OdDgReferenceAttachmentHeader& self = const_cast<OdDgReferenceAttachmentHeader&>(*this);
  // The held components leave their stubs first; the ids of members left
  // by a hand-over stay pending for the element's own turn.
  std::vector<OdDgElementPtr> components;
  const std::vector<OdDgElementId> pending = pendingChildren();
  for (const OdDgElementId& id : pending)
    if (OdDgElement* held = heldPendingChild(id))
    {
      components.push_back(OdDgElementPtr(held));
      self.freeOwnedStub(id);
    }
  const OdDgElementId model = getRootModelId();
  odDgAdoptPendingMembers(self, components, [&](OdDgElement& component) {
    if (!model.isNull())
      component.storeModelId(model);
  });
  self.setModified(true);
}

void OdDgReferenceAttachmentHeader::writeRecord(OdDgByteArray& record) const
{
  adoptPendingComponents();
  OdDgElement::writeRecord(record);
}

void OdDgReferenceAttachmentHeader::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db || elementId().isNull())
    return;
  // The linked element goes along, so that the copy's link names its copy.
  OdDgReferenceFields f;
  if (f.read(*this) && f.linkedElementHandle != 0)
  {
    const OdDgElementId linked = db->getElementId(f.linkedElementHandle);
    if (!linked.isNull())
      report(linked);
  }
  OdDgElementPtr table = db->getReferenceLevelTable(elementId());
  if (!table.isNull() && !table->elementId().isNull())
    report(table->elementId());
}

// The level -----------------------------------------------------------------

namespace
{
// The level of the database's table with `entryId`; null outside a
// database or for an entry no level has.
OdDgElementId levelOfEntry(const OdDgElement& attachment, OdUInt32 entryId)
{
  OdDgDatabase* db = attachment.database();
  if (!db)
    return OdDgElementId();
  OdSmartPtr<OdDgLevelTable> table = OdDgLevelTable::cast(db->getLevelTableId().openObject().get());
  return table.isNull() ? OdDgElementId() : table->getAt(entryId, false);
}
} // namespace

OdDgElementId OdDgReferenceAttachmentHeader::getLevelId() const
{
  if (!m_levelId.isNull() && !m_levelId.isErased())
    return m_levelId;
  // The element base looks levels up through the display block, which
  // this record has none of: its header's level word names the entry.
  if (m_disp.levelEntryId != 0)
    m_levelId = levelOfEntry(*this, m_disp.levelEntryId);
  return m_levelId;
}

void OdDgReferenceAttachmentHeader::setLevelEntryId(OdUInt32 entryId)
{
  const OdDgElementId level = levelOfEntry(*this, entryId);
  // Entry id 0 is taken even where no level has it; outside a database
  // there is no table to ask.
  if (entryId != 0 && level.isNull() && database())
  {
    assertWriteEnabled();
    return;
  }
  storeLevel(entryId, level, true);
}

void OdDgReferenceAttachmentHeader::setLevelId(const OdDgElementId& id, bool notify)
{
  OdUInt32 entryId = 0;
  if (!id.isNull())
  {
    OdDgElementPtr e = id.openObject();
    const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(e.get());
    if (!level)
      throw OdError(eNotThatKindOfClass);
    entryId = level->getEntryId();
  }
  storeLevel(entryId, id, notify);
}

void OdDgReferenceAttachmentHeader::storeLevel(OdUInt32 entryId, const OdDgElementId& level, bool notify)
{
  if (notify)
    assertWriteEnabled();
  else
    assertWriteEnabled(false, false);
  OdDgLevelTableRecordPtr record;
  if (database())
    odDgTransferLevelUsage(getLevelId(), level, record);
  if (m_disp.levelEntryId != entryId || m_header.levelOrSubtype != entryId)
  {
    m_disp.levelEntryId = entryId;
    m_header.levelOrSubtype = entryId;
    syncHeaderBytes();
    setModified(true);
  }
  m_levelId = level;
}
