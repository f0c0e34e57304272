// The lists of view groups and named views a model keeps of what shows
// it: collected when the model takes its place in the database, kept in
// step by the view tables and by views that change their model.
#include "models/DgModelViewLists.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "models/DgModelOperations.h"
#include "models/DgViewClasses.h"
#include "tables/DgTables.h"
#include "OdError.h"

namespace
{
bool listed(const std::vector<OdDgElementId>& list, const OdDgElementId& id)
{
  return std::find(list.begin(), list.end(), id) != list.end();
}

// An id is added to a list only when it is not there yet, so taking out the first match is enough.
// An id that is not listed changes nothing.
void removeFirst(std::vector<OdDgElementId>& list, const OdDgElementId& id)
{
  const auto it = std::find(list.begin(), list.end(), id);
  if (it != list.end())
    list.erase(it);
}

// A stub the loader still has to fill is not opened for a look at it.
bool waitsForItsRecord(const OdDgElementId& id)
{
  const OdDgElementStub* stub = id.stub();
  return stub && stub->hasFlag(OdDgStubFlags::kRestorePending);
}

// Opens an element without forcing work on one that is gone or still to be loaded. The result is
// null for a null or erased id, for a stub waiting for its record and for an object of another
// class, so callers have just one test to make.
template <class T> OdSmartPtr<T> openLive(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased() || waitsForItsRecord(id))
    return OdSmartPtr<T>();
  return OdSmartPtr<T>(T::cast(id.openObject().get()));
}

// The loaded model of that entry id in the database, if any.
OdDgModelPtr modelOfIndex(OdDgDatabase* db, OdInt32 entryId)
{
  // A negative entry id, such as the -1 of a view that shows no model, must be stopped here: the
  // cast below would turn it into a large valid-looking number.
  if (!db || entryId < 0)
    return OdDgModelPtr();
  return openLive<OdDgModel>(odDgModelTableGetAtEntryId(db, static_cast<OdUInt32>(entryId)));
}

bool isMember(const OdDgNonDBROCollection* table, const OdDgElementId& id)
{
  if (!table || id.isNull())
    return false;
  const std::vector<OdDgElementId> members = table->members();
  return listed(members, id);
}

bool isNamedViewMember(const OdDgView& view)
{
  OdDgDatabase* db = view.database();
  return db && isMember(db->getNamedViewTable().get(), view.elementId());
}

bool isViewGroupMember(const OdDgViewGroup& group)
{
  OdDgDatabase* db = group.database();
  return db && isMember(db->getViewGroupTable().get(), group.elementId());
}
} // namespace

// With `check` the group must open and show this model, or eInvalidInput is thrown and the list
// stays as it was. The callers in this file pass false because they have already matched the
// group's model index to the model. A null id is then ignored, and a listed one is not added
// twice.
void OdDgModel::addViewGroupId(const OdDgElementId& id, bool check)
{
  if (check)
  {
    OdDgViewGroupPtr group = openLive<OdDgViewGroup>(id);
    if (group.isNull() || group->getModelIndex() != static_cast<OdInt32>(getEntryId()))
      throw OdError(eInvalidInput);
  }
  if (!id.isNull() && !listed(m_viewGroupIds, id))
    m_viewGroupIds.push_back(id);
}

// Unlike the view group version this one has no way round the check: the view must open by its id
// and show this model. A null id fails in openLive and so throws as well.
void OdDgModel::addNamedViewId(const OdDgElementId& id)
{
  OdDgViewPtr view = openLive<OdDgView>(id);
  if (view.isNull() || view->getModelIndex() != static_cast<OdInt32>(getEntryId()))
    throw OdError(eInvalidInput);
  if (!listed(m_namedViewIds, id))
    m_namedViewIds.push_back(id);
}

void OdDgModel::removeViewGroupId(const OdDgElementId& id)
{
  removeFirst(m_viewGroupIds, id);
}

void OdDgModel::removeNamedViewId(const OdDgElementId& id)
{
  removeFirst(m_namedViewIds, id);
}

void OdDgModel::applyFirstViewGroupSetting()
{
  // Only the model's first group is fitted; when that one is erased the
  // later groups keep the volumes they were given.
  if (m_viewGroupIds.empty())
    return;
  if (OdDgViewGroupPtr group = openLive<OdDgViewGroup>(m_viewGroupIds.front()))
    group->fitAllViews();
}

int OdDgModel::setLevelFromModel(bool withElements)
{
  const OdDgElementId self = elementId();
  // The loop runs over a copy of each id list, so a change to the model's own lists during an
  // element's call cannot invalidate the iteration.
  if (withElements && !self.isNull())
    for (const std::vector<OdDgElementId>* list : {&m_graphic, &m_control})
      for (const OdDgElementId& id : std::vector<OdDgElementId>(*list))
        if (OdDgElementPtr e = openLive<OdDgElement>(id))
          e->setLevelFromModel(true, true, &self);
  OdDgDatabase* db = database();
  if (!db)
    return 0;
  const OdInt32 own = static_cast<OdInt32>(getEntryId());
  // Both tables are searched for what shows this model. Ids already listed are skipped by the add
  // methods, so running this again makes no duplicates.
  if (OdDgViewGroupTablePtr groups = db->getViewGroupTable())
    for (const OdDgElementId& id : groups->members())
    {
      OdDgViewGroupPtr group = openLive<OdDgViewGroup>(id);
      if (!group.isNull() && group->getModelIndex() == own)
        addViewGroupId(id, false);
    }
  if (OdDgNamedViewTablePtr named = db->getNamedViewTable())
    for (const OdDgElementId& id : named->members())
    {
      OdDgViewPtr view = openLive<OdDgView>(id);
      if (!view.isNull() && view->getModelIndex() == own)
        addNamedViewId(id);
    }
  return 0;
}

void odDgModelListViewGroup(OdDgViewGroup& group)
{
  if (OdDgModelPtr model = modelOfIndex(group.database(), group.getModelIndex()))
    model->addViewGroupId(group.elementId(), false);
}

void odDgModelListNamedView(OdDgView& view)
{
  if (OdDgModelPtr model = modelOfIndex(view.database(), view.getModelIndex()))
    model->addNamedViewId(view.elementId());
}

void odDgModelRefileViewGroup(OdDgViewGroup& group, OdInt32 before)
{
  const OdInt32 after = group.getModelIndex();
  // A group outside the view group table is left alone here; it is listed through
  // odDgModelListViewGroup. The group already carries its new index at this point, which is why
  // the old one has to be passed in.
  if (after == before || !isViewGroupMember(group))
    return;
  if (OdDgModelPtr old = modelOfIndex(group.database(), before))
    old->removeViewGroupId(group.elementId());
  odDgModelListViewGroup(group);
}

void odDgModelRefileView(OdDgView& view, OdInt32 before)
{
  if (view.getModelIndex() == before || !isNamedViewMember(view))
    return;
  // The old model may be missing or not loaded; the view then simply joins the new list. With
  // `before` 2 and a present index of 5, the id leaves model 2 and enters model 5.
  if (OdDgModelPtr old = modelOfIndex(view.database(), before))
    old->removeNamedViewId(view.elementId());
  odDgModelListNamedView(view);
}
