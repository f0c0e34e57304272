#include "DbLayoutSource.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include <vector>
#include "OdGsLayoutHelper.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "importer/DgnImporter.h"
#include "importer/DgnImportSteps.h"
#include "importer/DgnProperties.h"
#include "models/DgViewClasses.h"
#include "tables/DgTables.h"
#include "tables/DgnTableImport.h"
#include "storage/DgElementIterator.h"
#include "views/DgnViews.h"

namespace TD_DGN_IMPORT
{
namespace
{
// View numbers run from 0 to 7; a larger ImportViewIndex asks for the
// first view that is on.
constexpr OdUInt8 kLastViewIndex = 7;

// The members of a view group or named view table in table order, erased
// ones passed over.
template <class Table> std::vector<OdDgElementId> members(const Table* table)
{
  std::vector<OdDgElementId> out;
  for (OdDgElementIteratorPtr it = table->createIterator(true, true); !it->done(); it->step())
    out.push_back(it->item());
  return out;
}

OdDgViewGroupPtr openViewGroup(const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgViewGroupPtr();
  OdDgElementPtr element = id.openObject();
  if (element.isNull())
    return OdDgViewGroupPtr();
  OdDgViewGroupPtr group = OdDgViewGroup::cast(element.get());
  if (group.isNull())
    throw OdError(eNotThatKindOfClass);
  return group;
}

// The view group of the model: the active one when it shows the model,
// else the first of the table that does; without a table or a model, the
// active one whatever it shows.
OdDgViewGroupPtr modelViewGroup(OdDgDatabase* dgnDb, OdDgModel* model)
{
  OdDgViewGroupPtr group = openViewGroup(dgnDb->getActiveViewGroupId());
  if (!group.isNull() && model && group->getModelId() != model->elementId())
    group.release();
  if (!group.isNull())
    return group;
  OdDgViewGroupTablePtr table = dgnDb->getViewGroupTable();
  if (table.isNull() || !model)
    return openViewGroup(dgnDb->getActiveViewGroupId());
  for (const OdDgElementId& id : members(table.get()))
  {
    OdDgViewGroupPtr candidate = openViewGroup(id);
    if (!candidate.isNull() && candidate->getModelId() == model->elementId())
      return candidate;
  }
  return OdDgViewGroupPtr();
}
} // namespace

void importActiveView(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db, OdDgModel* model)
{
  if (!dgnDb || !db)
    throw OdError(eNullObjectPointer);
  // Without a model of model space there is nothing its view could show.
  if (!model)
    return;
  OdUInt8& viewIndex = importer.propertyRecord().importViewIndex;
  OdDgViewGroupPtr group = modelViewGroup(dgnDb, model);
  if (group.isNull())
    return;
  OdDgViewPtr first, chosen;
  for (OdDgElementIteratorPtr it = group->createIterator(); !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    OdDgViewPtr view = OdDgView::cast(id.isNull() ? nullptr : id.openObject().get());
    if (view.isNull())
      continue;
    if (first.isNull())
      first = view;
    if (viewIndex > kLastViewIndex ? view->getViewFlag7() : view->getIndex() == viewIndex)
    {
      chosen = view;
      break;
    }
  }
  if (first.isNull())
    return;
  if (chosen.isNull())
    chosen = first;
  else if (viewIndex > kLastViewIndex)
    viewIndex = OdUInt8(chosen->getIndex());

  odDbRegisterViewportAbstractView();
  const OdDbObjectId activeId = OdDbViewportTableRecord::findOrCreateActive(db);
  OdDbObjectPtr active = activeId.openObject(OdDb::kForWrite);
  if (active.isNull())
    return;
  OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(active.get());
  if (pe.isNull())
    throw OdError(eNotThatKindOfClass);
  setViewFromDgnView(chosen.get(), pe.get(), active.get());
}

void importNamedViews(DgnImporter&, OdDgDatabase* dgnDb, OdDbDatabase* db)
{
  if (!dgnDb || !db)
    throw OdError(eNullObjectPointer);
  OdDgNamedViewTablePtr table = dgnDb->getNamedViewTable();
  if (table.isNull())
    return;
  OdDbSymbolTablePtr views = OdDbSymbolTable::cast(db->getViewTableId().openObject(OdDb::kForWrite).get());
  if (views.isNull())
    throw OdError(eNotThatKindOfClass);
  odDbRegisterViewportAbstractView();
  for (const OdDgElementId& id : members(table.get()))
  {
    OdDgElementPtr element = id.openObject();
    if (element.isNull())
      continue;
    OdDgViewPtr view = OdDgView::cast(element.get());
    if (view.isNull())
      throw OdError(eNotThatKindOfClass);
    const OdString name = repairedSymbolName(view->getName(), db);
    if (name.isEmpty() || views->has(name))
      continue;
    if (!OdDbViewTableRecord::desc())
      throw OdError(OdString(L"OdDbOdDbViewTableRecordis not loaded"));
    OdDbViewTableRecordPtr created = OdDbViewTableRecord::createObject();
    created->setName(name);
    const OdDbObjectId recordId = addRecordKeepingHandle(db, db->getViewTableId(), created.get(), id.getHandle());
    OdDbViewTableRecordPtr record = OdDbViewTableRecord::cast(recordId.openObject(OdDb::kForWrite).get());
    if (record.isNull())
      throw OdError(eNotThatKindOfClass);

    OdDgModelPtr model = OdDgModel::cast(view->getModelId().openObject().get());
    if (!model.isNull() && model->getType() == 1)
    {
      record->setIsPaperspaceView(true);
      // Sheets become layouts later in the run: a layout of that name is
      // there only when the drawing had one before.
      record->setLayout(db->findLayoutNamed(repairedSymbolName(model->getName(), db)));
    }
    // The whole frame, as the active view gets it: a named view that kept
    // only its lens and clipping would open on nothing.
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record.get());
    if (pe.isNull())
      throw OdError(eNotThatKindOfClass);
    setViewFromDgnView(view.get(), pe.get(), record.get());
  }
}
} // namespace TD_DGN_IMPORT
