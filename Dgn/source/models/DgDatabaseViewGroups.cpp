// The view groups the database shows its models in: the one that shows a
// model best, the active model's group a save makes sure of, and a
// model's group in the table.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "models/DgViewClasses.h"
#include "models/DgViewGroupRecord.h"
#include "models/DgViewRecord.h"
#include "models/DgViewTables.h"
#include "record/DgRecordView.h"
#include "storage/Dgn8FileController.h"
#include "tables/DgTables.h"
#include "OdError.h"

namespace
{
// A member of the view group table or of a group's views opened as the
// class it must be: an element of another class there is refused, not
// passed over. Null for an id that opens to nothing.
template <class T>
OdSmartPtr<T> openAs(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return OdSmartPtr<T>();
  OdSmartPtr<T> t = T::cast(e.get());
  if (t.isNull())
    throw OdError_NotThatKindOfClass(e->isA(), T::desc());
  return t;
}

OdDgElementId selectViewGroupForModel(const OdDgDatabase& db, const OdDgElementId& modelId)
{
  // The active group is kept while it shows the model, even when an earlier
  // one does too.
  if (const OdUInt64 handle = db.getActiveViewGroupHandle())
  {
    const OdDgElementId active = db.getElementId(handle);
    if (!active.isNull() && !active.isErased())
      if (OdDgViewGroupPtr group = openAs<OdDgViewGroup>(active))
        if (group->getModelId() == modelId)
          return active;
  }
  OdSmartPtr<OdDgViewGroupTable> table = const_cast<OdDgDatabase&>(db).getViewGroupTable();
  if (table.isNull())
    return OdDgElementId();
  // A group of one model's views shows it as a whole; one mixing models
  // only through an open view of it, and only when no plain group does.
  std::vector<OdDgViewGroupPtr> mixed;
  for (const OdDgElementId& id : table->members())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgViewGroupPtr group = openAs<OdDgViewGroup>(id);
    if (group.isNull())
      continue;
    if (group->hasViewsOfSeveralModels())
      mixed.push_back(group);
    else if (group->getModelId() == modelId)
      return id;
  }
  for (const OdDgViewGroupPtr& group : mixed)
    for (const OdDgElementId& viewId : group->getViewIds())
    {
      if (viewId.isNull() || viewId.isErased())
        continue;
      OdDgViewPtr view = openAs<OdDgView>(viewId);
      if (!view.isNull() && view->getModelId() == modelId && view->getViewFlag7())
        return group->elementId();
    }
  return OdDgElementId();
}

void ensureActiveViewGroup(OdDgDatabase& db)
{
  if (db.getDesignFileHeaderId().isNull())
    return;
  const OdDgElementId model = db.getActiveModelId();
  if (model.isNull())
    return;
  const OdDgElementId active = db.getActiveViewGroupId();
  if (!active.isNull() && db.getViewGroupModelId(active) == model)
    return;
  // Another model's group stays active while the active model has a group
  // of its own somewhere.
  if (!db.findActiveModelViewGroupId().isNull())
    return;
  OdDgModelPtr opened = OdDgModel::cast(model.openObject().get());
  OdDgViewGroupTablePtr groups = db.getViewGroupTable(kDgOpenForWrite);
  if (opened.isNull() || groups.isNull())
    return;
  const OdDgElementId created = groups->createModelViewGroup(opened.get());
  if (OdDgViewGroupPtr group = OdDgViewGroup::cast(created.openObject().get()))
  {
    group->fitAllViews();
    // Filed with the non-model elements, so that the file holds it.
    db.addNonModelElement(created);
  }
  const OdDgElementId found = db.findActiveModelViewGroupId();
  if (!found.isNull())
    db.setActiveViewGroupId(found);
}
} // namespace

OdDgElementId OdDgDatabase::viewGroupOfModelInTable(const OdDgElementId& modelId) const
{
  OdDgViewGroupTablePtr groups = const_cast<OdDgDatabase*>(this)->getViewGroupTable();
  if (groups.isNull() || modelId.isNull())
    return OdDgElementId();
  const OdDgElementId active = getActiveViewGroupId();
  if (!active.isNull() && !active.isErased())
    if (OdDgViewGroupPtr group = OdDgViewGroup::cast(active.openObject().get()))
      if (group->getModelId() == modelId)
        return active;
  for (const OdDgElementId& id : groups->members())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgViewGroupPtr group = OdDgViewGroup::cast(id.openObject().get());
    if (group.get() && group->getModelId() == modelId)
      return id;
  }
  return OdDgElementId();
}

namespace
{
constexpr OdUInt8 kViewType = 98;
} // namespace

OdDgElementId OdDgDatabase::getViewGroupModelId(const OdDgElementId& viewGroupId) const
{
  OdDgElementPtr group = viewGroupId.isNull() ? OdDgElementPtr() : viewGroupId.openObject();
  if (group.isNull() || !group->isKindOf(OdDgViewGroup::desc()))
    return OdDgElementId();
  std::vector<std::pair<OdUInt16, OdInt32>> views;
  for (const OdDgElementId& id : group->childIds())
  {
    if (id.isErased())
      continue;
    // A view a partial read left unloaded is read from its stored record:
    // asking for the group's model (a save does) loads nothing.
    OdDgByteArray stored;
    if (const OdDgElementMTResolverPtr r = odDgWaitingResolver(id.stub()))
      if (const OdDgElementChunk* chunk = odDgResolverChunk(*r, id.stub()->database))
      {
        const OdUInt32 size = chunk->recordSizeAt(r->recordOffset());
        const OdUInt8* record = chunk->data() + r->recordOffset();
        if (size >= OdDgRecord::kHeaderSize && OdDgRecordView(record, size).type() == kViewType)
          stored.assign(record, record + size);
      }
    OdDgElementPtr view;
    if (stored.empty())
    {
      view = id.openObject();
      if (view.isNull() || !view->isKindOf(OdDgView::desc()))
        continue;
    }
    CDGView fields;
    try
    {
      fields.readRecord(stored.empty() ? view->recordBytes() : stored);
    }
    catch (const OdError&)
    {
      continue;                                    // a cut-short view shows nothing
    }
    views.emplace_back(fields.getIndex(), fields.getModelIndex());
  }
  const OdInt32 number = CDGViewGroup::modelIndexOf(views);
  if (number < 0)
    return OdDgElementId();
  OdDgModel* model = findByEntryId(static_cast<OdUInt32>(number));
  return model ? model->elementId() : OdDgElementId();
}

OdDgElementId OdDgDatabase::findViewGroupOfActiveModel() const
{
  const OdDgElementId active = getActiveModelId();
  if (active.isNull())
    return OdDgElementId();
  for (const OdDgElementId& group : odDgViewGroupIds(const_cast<OdDgDatabase*>(this)))
    if (getViewGroupModelId(group) == active)
      return group;
  return OdDgElementId();
}

namespace
{
OdDgElementId openViewOfActiveGroup(const OdDgDatabase& db)
{
  const OdDgElementId groupId = db.getActiveViewGroupId();
  OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.isNull() ? nullptr : groupId.openObject().get());
  if (group.isNull())
    return OdDgElementId();
  for (const OdDgElementId& id : group->getViewIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    if (!view.isNull() && view->getViewFlag7())
      return id;
  }
  return OdDgElementId();
}
} // namespace

void odDgRegisterViewDatabaseHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgViewGroupClass] = &OdDgViewGroup::desc;
  hooks.kindClass[kDgViewClass] = &OdDgView::desc;
  hooks.selectViewGroupForModel = &selectViewGroupForModel;
  hooks.findActiveModelViewGroup = [](const OdDgDatabase& db) { return db.findViewGroupOfActiveModel(); };
  hooks.ensureActiveViewGroup = &ensureActiveViewGroup;
  hooks.openViewOfActiveGroup = &openViewOfActiveGroup;
}
