#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "OdByteWriter.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "record/DgRecordView.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferenceLevelTables.h"
#include "references/DgReferencedFiles.h"
#include "tables/DgTableRecord.h"

namespace
{
constexpr std::size_t kComponentCountAt = OdDgRecord::kHeaderSize;
constexpr int kFlagAWordBit = 0;
constexpr int kFlagBWordBit = 1;
constexpr OdUInt32 kMaxClipPoints = 0xFFFF;
// The owner handle of a level table known by file and model names only.
constexpr OdUInt64 kNamedTableOwner = ~0ull;

// The table opened as asked: for write, or closed down to read; any other
// mode leaves it as it is.
OdDgLevelTablePtr inMode(OdDgDatabase& db, const OdDgElementPtr& table, OdDgOpenMode mode)
{
  if (table.isNull())
    return OdDgLevelTablePtr();
  OdDgElementPtr opened = table;
  if (mode == kDgForWrite && table->openMode() != kDgForWrite && !table->elementId().isNull())
    opened = db.openForWrite(table->elementId());
  else if (mode == kDgForRead && table->openMode() == kDgForWrite)
    table->downgradeOpen();
  OdDgLevelTablePtr levels = OdDgLevelTable::cast(opened.get());
  if (levels.isNull())
    throw OdError_NotThatKindOfClass(opened.isNull() ? nullptr : opened->isA(), OdDgLevelTable::desc());
  return levels;
}

// A new level table of the host database, kept for the attachment.
OdDgElementPtr newTableFor(OdDgDatabase& db, const OdDgElement& attachment)
{
  OdDgElementPtr table;
  OdDgElementPtr kept = db.getOrCreateReferenceLevelTable(attachment.elementId(), table);
  if (kept == table && !table.isNull())
  {
    odDgWriteLevelTableOwner(*table, attachment.elementId().getHandle());
    // Among the file's non-model elements, so that it is saved with the
    // attachment.
    db.addNonModelElement(table->elementId());
  }
  return kept;
}

// A level table of the file made for this attachment earlier (its owner
// handle names it), or one the file keeps under the attachment's names.
OdDgElementPtr findStoredTable(OdDgDatabase& db, const OdDgReferenceAttachmentHeader& attachment)
{
  const OdUInt64 handle = attachment.elementId().getHandle();
  const OdString file = attachment.getFileName(), model = attachment.getModelName();
  const std::vector<OdDgElementId> ids = db.nonModelElementIds();
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull())
      continue;
    // Erased tables count in the name match too.
    OdDgElementPtr e = id.openObject(true);
    OdDgLevelTable* table = OdDgLevelTable::cast(e.get()).get();
    if (!table)
      continue;
    const OdUInt64 owner = odDgReadLevelTableFields(*table).getOwnerAttachmentHandle();
    if (owner == kNamedTableOwner && table->getReferenceFileName() == file && table->getReferenceModelName() == model)
      return e;
    // A table made for the attachment and saved with it: the database
    // forgets which attachment it was kept for once the file is read again.
    if (handle != 0 && owner == handle && !id.isErased())
    {
      OdDgElementPtr entered = e;
      return db.getOrCreateReferenceLevelTable(attachment.elementId(), entered);
    }
  }
  return OdDgElementPtr();
}

// A copy of each level of the referenced file's table, in table order,
// into `table`; the copies keep entry ids and numbers where they are free.
void copyLevels(const OdDgLevelTable& source, OdDgLevelTable& table)
{
  for (const OdDgElementId& id : std::vector<OdDgElementId>(source.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get());
    if (level.isNull())
      continue;
    OdRxClass* cls = OdDgLevelTableRecord::desc();
    OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::cast(cls ? cls->create().get() : nullptr);
    if (copy.isNull())
      throw OdError(eNotInitializedYet);
    const OdDgByteArray& bytes = level->recordBytes();
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), level->recordSubType());
    copy->rereadOwnRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    table.add(copy.get(), true);
  }
}
} // namespace

OdDgReferenceAttachmentHeader::OdDgReferenceAttachmentHeader()
{
  initNewRecord(100, 0, false);
  storeFields(OdDgReferenceFields());
}

OdDgReferenceFields OdDgReferenceAttachmentHeader::fields() const
{
  OdDgReferenceFields f;
  f.read(*this);
  return f;
}

void OdDgReferenceAttachmentHeader::storeFields(const OdDgReferenceFields& f)
{
  assertWriteEnabled();
  OdDgReferenceFields old;
  if (old.read(*this) && old.clipPoints.size() == f.clipPoints.size())
  {
    if (odDgReferenceSetFields(*this, f) != eOk)
      throw OdError(eInvalidInput);
    setModified(true);
    return;
  }
  // The component count first (kept where the record has one), then the
  // fixed part; the record becomes complex so that it takes components.
  std::vector<OdUInt8> own(4, 0);
  const std::size_t attributes = static_cast<std::size_t>(m_header.attributeStart());
  if (m_header.isComplex() && m_record.size() >= kComponentCountAt + 4 && attributes >= kComponentCountAt + 4)
    std::copy_n(m_record.begin() + kComponentCountAt, 4, own.begin());
  f.write(own);
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
  m_header.flags = m_disp.flags;
  if (rebuildOwnFields(kComponentCountAt, own) != eOk)
    throw OdError(eInvalidInput);
}

OdString OdDgReferenceAttachmentHeader::getFileName() const { return getStringLinkageText(kDgRefFileName); }

void OdDgReferenceAttachmentHeader::setFileName(const OdString& name)
{
  assertWriteEnabled();
  // The file name decides whether the attachment shows its own file: the
  // index of such attachments follows it, as it follows the model names.
  unregisterSelfReference();
  odDgReferenceSetFileName(*this, name);
  registerSelfReference();
}

OdString OdDgReferenceAttachmentHeader::getFullFileName() const { return getStringLinkageText(kDgRefFullFileName); }

void OdDgReferenceAttachmentHeader::setFullFileName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kDgRefFullFileName, name);
}

OdString OdDgReferenceAttachmentHeader::getModelName() const { return getStringLinkageText(kDgRefModelName); }

OdString OdDgReferenceAttachmentHeader::getLogicalName() const { return getStringLinkageText(kDgRefLogicalName); }

void OdDgReferenceAttachmentHeader::setLogicalName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kDgRefLogicalName, name);
}

OdString OdDgReferenceAttachmentHeader::getDescription() const { return getStringLinkageText(kDgRefDescription); }

void OdDgReferenceAttachmentHeader::setDescription(const OdString& text)
{
  assertWriteEnabled();
  setStringLinkageText(kDgRefDescription, text);
}

OdGePoint3d OdDgReferenceAttachmentHeader::getMasterOrigin() const { return fields().masterOrigin; }

void OdDgReferenceAttachmentHeader::setMasterOrigin(const OdGePoint3d& origin)
{
  OdDgReferenceFields f = fields();
  f.masterOrigin = origin;
  storeFields(f);
}

OdGePoint3d OdDgReferenceAttachmentHeader::getReferenceOrigin() const { return fields().referenceOrigin; }

void OdDgReferenceAttachmentHeader::setReferenceOrigin(const OdGePoint3d& origin)
{
  OdDgReferenceFields f = fields();
  f.referenceOrigin = origin;
  storeFields(f);
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
}

OdGeMatrix3d OdDgReferenceAttachmentHeader::getTransformation() const { return fields().transformation; }

void OdDgReferenceAttachmentHeader::setTransformation(const OdGeMatrix3d& matrix)
{
  OdDgReferenceFields f = fields();
  // Only the 3x3 block is stored: what reads back is that block in an
  // identity matrix.
  f.transformation = OdGeMatrix3d();
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      f.transformation(row, col) = matrix(row, col);
  storeFields(f);
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
}

double OdDgReferenceAttachmentHeader::getScale() const { return fields().scale; }

OdResult OdDgReferenceAttachmentHeader::setScale(double scale)
{
  assertWriteEnabled();
  // What the attachment shows is to be drawn again even when the scale is
  // refused.
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  if (!(scale > 0.0) || !std::isfinite(scale))
    return eInvalidInput;
  OdDgReferenceFields f = fields();
  f.scale = scale;
  storeFields(f);
  return eOk;
}

void OdDgReferenceAttachmentHeader::setFlagBit(bool second, int bit, bool on)
{
  OdDgReferenceFields f = fields();
  OdUInt32& word = second ? f.flags2 : f.flags1;
  word = on ? (word | (1u << bit)) : (word & ~(1u << bit));
  storeFields(f);
}

bool OdDgReferenceAttachmentHeader::getAttachmentFlagA() const
{
  return ((fields().flags1 >> kFlagAWordBit) & 1u) != 0;
}

void OdDgReferenceAttachmentHeader::setAttachmentFlagA(bool on) { setFlagBit(false, kFlagAWordBit, on); }

bool OdDgReferenceAttachmentHeader::getAttachmentFlagB() const
{
  return ((fields().flags2 >> kFlagBWordBit) & 1u) != 0;
}

void OdDgReferenceAttachmentHeader::setAttachmentFlagB(bool on) { setFlagBit(true, kFlagBWordBit, on); }

OdUInt32 OdDgReferenceAttachmentHeader::getClipPointsCount() const
{
  return static_cast<OdUInt32>(fields().clipPoints.size());
}

OdResult OdDgReferenceAttachmentHeader::setClipPointsCount(OdUInt32 count)
{
  assertWriteEnabled();
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  if (count > kMaxClipPoints)
    return eInvalidInput;
  OdDgReferenceFields f = fields();
  f.clipPoints.resize(count, OdGePoint2d(0.0, 0.0));
  storeFields(f);
  return eOk;
}

OdGePoint2d OdDgReferenceAttachmentHeader::getClipPoint(OdUInt32 index) const
{
  const OdDgReferenceFields f = fields();
  if (index >= f.clipPoints.size())
    throw OdError(eInvalidIndex);
  return f.clipPoints[index];
}

void OdDgReferenceAttachmentHeader::setClipPoint(OdUInt32 index, const OdGePoint2d& point)
{
  assertWriteEnabled();
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  OdDgReferenceFields f = fields();
  if (index >= f.clipPoints.size())
    throw OdError(eInvalidIndex);
  f.clipPoints[index] = point;
  storeFields(f);
}

void OdDgReferenceAttachmentHeader::addLevelMask(OdDgLevelMask* mask)
{
  add(static_cast<OdDgElement*>(mask));
}

void OdDgReferenceAttachmentHeader::add(OdDgElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  if (!elementId().database())
    throw OdError(eNoDatabase);
  // A new attachment takes components once its record is complex.
  if (!isComplex())
    storeFields(fields());
  adoptPendingComponents();
  OdDgElement::appendChild(element);
}

OdDgLevelTablePtr OdDgReferenceAttachmentHeader::getLevelTable(OdDgOpenMode mode) const
{
  OdDgDatabase* db = elementId().database();
  if (!db)
    return OdDgLevelTablePtr();
  const OdDgElementId id = elementId();
  OdDgElementPtr kept = db->getReferenceLevelTable(id);
  if (!kept.isNull())
    return inMode(*db, kept, mode);

  OdDgElementPtr stored = findStoredTable(*db, *this);
  if (!stored.isNull())
    return inMode(*db, stored, mode);

  // A copy of the referenced file's levels, on which the host keeps its
  // overrides for this attachment. A file that is not there (or is no DGN
  // file) gives none; an attachment of the host file itself copies the
  // host's levels, so that its overrides never touch the host's own.
  OdDgDatabasePtr referenced = odDgReferenceGetReferencedDatabase(*this);
  if (!referenced.isNull() && OdDgReferenceDatabaseRegistry::isReadByDrawingModule(*referenced))
  {
    // A drawing's layers, through the module that read it, into a table
    // the host keeps under the attachment's names; only when asked for to
    // be changed, like any table of the host.
    const OdRxClass* pe = OdDgDwgReferenceAttachmentPE::desc();
    OdRxObjectPtr held = pe ? isA()->getX(pe) : OdRxObjectPtr();
    const OdDgDwgReferenceAttachmentPE* extension = dynamic_cast<const OdDgDwgReferenceAttachmentPE*>(held.get());
    if (mode == kDgForWrite && extension)
    {
      OdDgLevelTablePtr table = inMode(*db, newTableFor(*db, *this), kDgForWrite);
      extension->importLayersAsLevels(referenced.get(), table.get());
      table->setReferenceFileName(getFileName());
      if (!getModelName().isEmpty())
        table->setReferenceModelName(getModelName());
      return table;
    }
  }
  else if (!referenced.isNull())
  {
    OdDgLevelTablePtr source = referenced->getLevelTable();
    if (!source.isNull())
    {
      // Only a table asked for to be changed joins the host file; one to
      // read through stays outside it, so that looking saves nothing.
      if (mode != kDgForWrite)
        return inMode(*db, odDgReferenceReadingLevelTable(*this, *source), mode);
      OdDgLevelTablePtr table = inMode(*db, newTableFor(*db, *this), kDgForWrite);
      copyLevels(*source, *table);
      return inMode(*db, table, mode);
    }
  }

  kept = db->getReferenceLevelTable(id);
  if (!kept.isNull())
    return inMode(*db, kept, mode);
  if (mode != kDgForWrite)
    return OdDgLevelTablePtr();
  return inMode(*db, newTableFor(*db, *this), kDgForWrite);
}
