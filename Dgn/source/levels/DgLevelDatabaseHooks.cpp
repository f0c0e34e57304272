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
OdDgLinkSetTablePtr OdDgDatabase::getLinkSetTable(int)
{
  return odDgCastTable<OdDgLinkSetTable>(collectionObject(kDgLinkSets, OdDgLinkSetTable::desc()));
}

namespace
{
// A new file's level filters can test the standard level properties.
void setUpNewLevels(OdDgDatabase& db)
{
  db.getLevelFilterTable(kDgOpenForWrite)->initDefaultMembers();
}

void finishLoadedLevels(OdDgDatabase& db, bool partial)
{
  OdSmartPtr<OdDgLevelTable> levels = db.getLevelTable();
  // The level the header makes active counts as used.
  if (!partial && levels.get())
    if (OdDgLevelTableRecordPtr active =
            OdDgLevelTableRecord::cast(levels->getAt(db.getActiveLevelEntryId()).openObject().get()))
      active->setIsUsed(true);
  // The material assignment file read beside the drawing gives levels
  // their materials by colour index.
  for (const auto& entry : db.materialAssignments().levels)
  {
    if (entry.first.isNull() || entry.first.isErased())
      continue;
    OdDgElementPtr e = entry.first.openObject();
    if (e.isNull())
      continue;
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(e.get());
    if (level.isNull())
      throw OdError(eNotThatKindOfClass);
    for (const OdDgLevelMaterialAssignment& a : entry.second)
    {
      if (a.color < 0 || a.color > 255)
        continue;
      bool replaced = false;
      for (OdUInt32 i = 0; i < level->getMaterialAssignmentCount() && !replaced; ++i)
        if (level->getMaterialAssignment(i).first == a.color)
        {
          level->setMaterialAssignment(i, std::make_pair(a.color, a.material));
          replaced = true;
        }
      if (!replaced)
        level->addMaterialAssignment(std::make_pair(a.color, a.material));
    }
  }
}
} // namespace

void odDgRegisterLevelDatabaseHooks(std::vector<std::function<void()>>& undo)
{
  OdDgElementTemplateTable::rxInit();
  undo.push_back([] { OdDgElementTemplateTable::rxUninit(); });
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgLevelTableClass] = &OdDgLevelTable::desc;
  hooks.kindClass[kDgLevelTableRecordClass] = &OdDgLevelTableRecord::desc;
  hooks.kindClass[kDgLevelMaskIndexTableClass] = &OdDgLevelMaskIndexTable::desc;
  hooks.kindClass[kDgLevelFilterTableClass] = &OdDgLevelFilterTable::desc;
  hooks.kindClass[kDgElementTemplateClass] = &OdDgElementTemplate::desc;
  hooks.kindClass[kDgLinkSetClass] = &OdDgLinkSet::desc;
  hooks.kindClass[kDgColorBookClass] = &OdDgColorBook::desc;
  hooks.isReferenceLevelTable = &odDgIsReferenceLevelTable;
  hooks.setUpNewLevels = &setUpNewLevels;
  hooks.finishLoadedLevels = &finishLoadedLevels;
}
