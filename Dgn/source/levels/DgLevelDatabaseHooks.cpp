// The level side of the database: its level, level mask, level filter,
// element template and link set tables, and what a new drawing and a read
// ask of levels.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgMaterialAssignments.h"
#include "database/DgTableCast.h"
#include "levels/DgColorBookElement.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgElementTemplateTable.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "levels/DgLinkSetElement.h"
#include "levels/DgMaterialAssignmentPE.h"
#include "extensions/DgNamedControls.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "record/DgXAttributes.h"
#include "OdError.h"

OdSmartPtr<OdDgLevelTable> OdDgDatabase::getLevelTable(int mode)
{
  return odDgCastTable<OdDgLevelTable>(getBuiltinTable(kDgLevelTable, mode));
}
OdSmartPtr<OdDgLevelMaskIndexTable> OdDgDatabase::getLevelMaskIndexTable(int mode)
{
  return odDgCastTable<OdDgLevelMaskIndexTable>(getBuiltinTable(kDgLevelMaskIndexTable, mode));
}
OdSmartPtr<OdDgLevelFilterTable> OdDgDatabase::getLevelFilterTable(int mode)
{
  return odDgCastTable<OdDgLevelFilterTable>(getBuiltinTable(kDgLevelFilterTable, mode));
}
OdDgElementTemplateTablePtr OdDgDatabase::getElementTemplateTable(int)
{
  return odDgCastTable<OdDgElementTemplateTable>(
    collectionObject(kDgElementTemplates, OdDgElementTemplateTable::desc()));
}
OdDgColorBookTablePtr OdDgDatabase::getColorBookTable(int)
{
  return odDgCastTable<OdDgColorBookTable>(collectionObject(kDgColorBooks, OdDgColorBookTable::desc()));
}
OdDgLinkSetTablePtr OdDgDatabase::getLinkSetTable(int)
{
  return odDgCastTable<OdDgLinkSetTable>(collectionObject(kDgLinkSets, OdDgLinkSetTable::desc()));
}

namespace
{
// The database's own level filters can test the standard level
// properties.
void setUpLevelFilterTable(OdDgElement& table)
{
  if (OdDgLevelFilterTable* filters = OdDgLevelFilterTable::cast(&table).get())
    filters->initDefaultMembers();
}

void finishLoadedLevels(OdDgDatabase& db, bool partial)
{
  OdSmartPtr<OdDgLevelTable> levels = db.getLevelTable();
  // The stored material assignments reach the levels now that all are
  // there.
  OdDgMaterialAssignmentElementPE::applyStoredAssignments(db);
  // The level the header makes active counts as used.
  if (!partial && levels.get())
    if (OdDgLevelTableRecordPtr active =
            OdDgLevelTableRecord::cast(levels->getAt(db.getActiveLevelEntryId()).openObject().get()))
      active->setIsUsed(true);
}

bool addLevelMaterialAssignment(OdDgElement& level, OdInt32 color, const OdString& material)
{
  OdDgLevelTableRecord* record = OdDgLevelTableRecord::cast(&level).get();
  if (!record)
    return false;
  record->addMaterialAssignment(std::make_pair(color, material));
  return true;
}

bool setLevelActiveMark(OdDgElement& level, bool active)
{
  OdDgLevelTableRecord* record = OdDgLevelTableRecord::cast(&level).get();
  if (!record)
    return false;
  // The mark lives beside the record, not in it: the level's bytes and
  // modified state are untouched.
  record->setRunTimeSwitch2(active);
  return true;
}

bool levelMaterialAssignments(const OdDgElement& level, std::vector<std::pair<OdInt32, OdString>>& pairs)
{
  pairs.clear();
  const OdDgLevelTableRecord* record = OdDgLevelTableRecord::cast(&level).get();
  if (!record)
    return false;
  for (OdUInt32 i = 0; i < record->getMaterialAssignmentCount(); ++i)
    pairs.push_back(record->getMaterialAssignment(i));
  return true;
}

OdUInt64 referenceLevelTableOwner(const OdDgElement& table)
{
  if (const OdUInt64 owner = odDgReadLevelTableFields(table).getOwnerAttachmentHandle())
    return owner;
  return odDgLevelTableOwnerFromPath(table);
}

void elementTemplateChildren(const OdDgElement& group, std::vector<OdDgElementId>& children)
{
  children.clear();
  const OdDgElementTemplate* t = OdDgElementTemplate::cast(&group).get();
  if (t && t->isGroup())
    children = odDgElementTemplateChildren(group);
}

void loadMaterialTableData(OdDgDatabase& db, const OdDgElement& header)
{
  // The assignments of a file read before are not this file's.
  db.materialAssignments().store = nullptr;
  const std::vector<OdDgXAttributePtr> stored = header.getXAttributeObjects(OdDgMaterialTableExtXAttribute::kHandlerId);
  if (stored.empty())
    return;
  const OdDgXAttribute* first = stored.front().get();
  if (!first)
    throw OdError(eNotThatKindOfClass);
  OdDgMaterialTableExtXAttributePtr data = OdDgMaterialTableExtXAttribute::createObject();
  data->setXAttributeId(first->getXAttributeId());
  data->setData(first->getData());
  db.setMaterialTableData(data);
  OdDgMaterialAssignmentElementPE::loadStoredAssignments(db, data);
}

void storeMaterialTableData(OdDgDatabase& db, OdDgElement& header)
{
  OdDgRawXAttributeSet set;
  const OdDgByteArray& bytes = header.xAttributeSet();
  if (!bytes.empty() && !set.parse(bytes.data(), bytes.size()))
  {
    db.warning(OdString("The design file header's X-attributes do not read: the material table data is not saved"));
    return;
  }
  if (bytes.empty())
    set.setOwnerHandle(header.elementId().getHandle());
  const OdRxObjectPtr form = OdDgMaterialAssignmentElementPE::storedFormForSave(db);
  const OdDgMaterialTableExtXAttribute* data = OdDgMaterialTableExtXAttribute::cast(form.get()).get();
  const bool written = data && !data->isEmpty();
  // The data takes the place of the first list of its handler (the one a
  // read takes), so that the other X-attributes keep their order; a further
  // list a file holds is no list of the database's and stays as it was.
  bool changed = false, placed = false;
  for (std::size_t i = 0; i < set.entries().size() && !placed; ++i)
  {
    if (set.entries()[i].handlerId != OdDgMaterialTableExtXAttribute::kHandlerId)
      continue;
    placed = true;
    if (written)
    {
      const OdDgByteArray bytes(data->getData().begin(), data->getData().end());
      changed = set.entries()[i].data != bytes;
      set.setDataAt(i, bytes);
    }
    else
    {
      set.removeAt(i);
      changed = true;
    }
  }
  if (written && !placed)
  {
    OdDgXAttributeEntry entry;
    entry.handlerId = OdDgMaterialTableExtXAttribute::kHandlerId;
    entry.xAttributeId = data->getXAttributeId();
    entry.data.assign(data->getData().begin(), data->getData().end());
    set.append(entry);
    changed = true;
  }
  // A header whose list is the data already keeps its bytes as read.
  if (changed)
    header.setXAttributeSet(set.toBytes());
}
} // namespace

void odDgRegisterLevelDatabaseHooks(std::vector<std::function<void()>>& undo)
{
  OdDgElementTemplateTable::rxInit();
  undo.push_back([] { OdDgElementTemplateTable::rxUninit(); });
  OdDgColorBookTable::rxInit();
  undo.push_back([] { OdDgColorBookTable::rxUninit(); });
  OdDgLinkSetTable::rxInit();
  undo.push_back([] { OdDgLinkSetTable::rxUninit(); });
  // Level records reach the database's material assignments through it.
  OdDgMaterialAssignmentElementPE::registerExtension(undo);
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgLevelTableClass] = &OdDgLevelTable::desc;
  hooks.kindClass[kDgLevelTableRecordClass] = &OdDgLevelTableRecord::desc;
  hooks.kindClass[kDgLevelMaskIndexTableClass] = &OdDgLevelMaskIndexTable::desc;
  hooks.kindClass[kDgLevelFilterTableClass] = &OdDgLevelFilterTable::desc;
  hooks.kindClass[kDgElementTemplateClass] = &OdDgElementTemplate::desc;
  hooks.kindClass[kDgLinkSetClass] = &OdDgLinkSet::desc;
  hooks.kindClass[kDgColorBookClass] = &OdDgColorBook::desc;
  hooks.isReferenceLevelTable = &odDgIsReferenceLevelTable;
  hooks.setUpLevelFilterTable = &setUpLevelFilterTable;
  hooks.finishLoadedLevels = &finishLoadedLevels;
  hooks.referenceLevelTableOwner = &referenceLevelTableOwner;
  hooks.elementTemplateChildren = &elementTemplateChildren;
  hooks.loadMaterialTableData = &loadMaterialTableData;
  hooks.addLevelMaterialAssignment = &addLevelMaterialAssignment;
  hooks.levelMaterialAssignments = &levelMaterialAssignments;
  hooks.setLevelActiveMark = &setLevelActiveMark;
  hooks.storeMaterialTableData = &storeMaterialTableData;
}
