/*
 * Finds a database's view groups and named views, and adds new ones to their two tables. The lists
 * are gathered anew on each call by walking the non-model elements, and the name searches run over
 * those lists. Both add methods pass through one helper that checks write access, class and
 * database before the element enters the table; the model lists are updated afterwards. The create
 * methods build on the group table's add, so a new group is already in the table when its views
 * are attached.
 */
#include "models/DgViewTables.h"
#include "elements/DgNewObject.h"

#include "models/DgViewRecord.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "models/DgViewClasses.h"
#include "models/DgModelViewLists.h"

namespace
{
constexpr int kViewGroupType = 97;
constexpr int kViewType = 98;
constexpr OdUInt32 kNameKey = 1;

// The element type alone does not decide: a type-98 element counts only when bit 15 of its second
// display word is set. The record is read into a temporary view, so the element itself is not
// changed.
bool isNamedView(const OdDgElement& e)
{
  if (e.getElementType() != kViewType)
    return false;
  CDGView v;
  try
  {
    v.readRecord(e.recordBytes());
  }
  catch (const OdError&)
  {
    return false;  // a record too short to be a view is none
  }
  return v.isNamedView();
}

// A null database gives an empty list, and ids that are erased or do not open are skipped. The
// order is that of the non-model elements.
std::vector<OdDgElementId> members(OdDgDatabase* db, bool groups)
{
  std::vector<OdDgElementId> out;
  if (!db)
    return out;
  for (const OdDgElementId& id : db->nonModelElementIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e)
      continue;
    if (groups ? e->getElementType() == kViewGroupType : isNamedView(*e))
      out.push_back(id);
  }
  return out;
}

// The comparison ignores case, and the first match wins when names repeat. An empty name finds
// nothing, even if some element has no name.
OdDgElementId findByName(const std::vector<OdDgElementId>& ids, const OdString& name)
{
  if (name.isEmpty())
    return OdDgElementId();
  for (const OdDgElementId& id : ids)
  {
    OdDgElementPtr e = id.openObject();
    if (e && e->getStringLinkageText(kNameKey).iCompare(name) == 0)
      return id;
  }
  return OdDgElementId();
}
} // namespace

OdString odDgModelViewGroupName(const OdString& modelName)
{
  return OdString("Default for ") + modelName;
}

std::vector<OdDgElementId> odDgViewGroupIds(OdDgDatabase* db) { return members(db, true); }
std::vector<OdDgElementId> odDgNamedViewIds(OdDgDatabase* db) { return members(db, false); }

OdDgElementId odDgFindViewGroup(OdDgDatabase* db, const OdString& name)
{
  return findByName(odDgViewGroupIds(db), name);
}

OdDgElementId odDgFindNamedView(OdDgDatabase* db, const OdString& name)
{
  return findByName(odDgNamedViewIds(db), name);
}

// ---------------------------------------------------------------------------
// The two tables' own operations

bool odDgViewGroupTableAllows(const OdRxClass* cls)
{
  return cls && OdDgViewGroup::desc() && cls->isDerivedFrom(OdDgViewGroup::desc());
}

bool odDgNamedViewTableAllows(const OdRxClass* cls)
{
  return cls && OdDgView::desc() && cls->isDerivedFrom(OdDgView::desc());
}

namespace
{
void addMember(OdDgNonDBROCollection& table, OdDgElement* element, const OdRxClass* cls)
{
  table.assertWriteEnabled();
  if (!element)
    return;
  const bool allowed = cls == OdDgViewGroup::desc() ? odDgViewGroupTableAllows(element->isA())
                                                    : odDgNamedViewTableAllows(element->isA());
  if (!cls || !allowed)
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = table.owningDatabase();
  // An element with an id must already belong to the table's database. One without an id is added
  // to that database first, because the table stores ids and needs one below.
  if (!element->elementId().isNull())
  {
    if (element->database() != db)
      throw OdError(eWrongDatabase);
  }
  else
  {
    if (!db)
      throw OdError(eNoDatabase);
    db->addElement(element, 0);
  }
  table.add(element->elementId());
}

} // namespace

// A null group still requires write access, but then passes through without effect.
void OdDgViewGroupTable::add(OdDgElement* group)
{
  addMember(*this, group, OdDgViewGroup::desc());
  // Filed with the non-model elements as a group read from a file is: the
  // database finds it among its groups and a save writes it.
  if (group && !group->elementId().isNull())
    if (OdDgDatabase* db = group->database())
      db->addNonModelElement(group->elementId());
  // The model the group shows lists it.
  if (OdDgViewGroup* g = dynamic_cast<OdDgViewGroup*>(group))
    if (!g->elementId().isNull())
      odDgModelListViewGroup(*g);
}

// Creates eight views, each with its own level mask, and switches on the first viewsOn of them: 4
// turns on indexes 0 to 3, 0 turns on none.
OdDgElementId OdDgViewGroupTable::createViewGroup(const OdString& name, int viewsOn)
{
  OdDgViewGroupPtr group = odDgNewObject<OdDgViewGroup>();
  group->setName(name);
  add(group.get());
  for (int i = 0; i < 8; ++i)
  {
    OdDgViewPtr view = odDgNewObject<OdDgView>();
    group->add(view.get());
    if (i < viewsOn)
      view->setViewOn(true);
    OdSmartPtr<OdDgLevelMask> mask = odDgNewObject<OdDgLevelMask>();
    view->add(mask.get());
  }
  return group->elementId();
}

void OdDgViewGroupTable::createDefaultViewGroup()
{
  createViewGroup(OdString("Default"), 1);
}

OdDgElementId OdDgViewGroupTable::createModelViewGroup(const OdDgModel* model)
{
  // Both checks come before anything is created, so a failure here leaves no partial group behind.
  assertWriteEnabled();
  if (!model)
    throw OdError(eNullObjectPointer);
  const OdDgElementId id = createViewGroup(odDgModelViewGroupName(model->getName()), model->getFlagBit0() ? 4 : 1);
  OdDgViewGroupPtr group = OdDgViewGroup::cast(id.openObject().get());
  if (group.isNull())
    return id;
  // The pixel windows of the upper-left and lower-right view of a
  // two-by-two screen.
  if (model->getFlagBit0())
    group->setUpStandardViews({{99, 82, 540, 342}}, {{563, 384, 1004, 643}});
  group->setModel(model->elementId());
  return id;
}

void OdDgNamedViewTable::add(OdDgElement* view)
{
  addMember(*this, view, OdDgView::desc());
  // The model the view shows lists it.
  if (OdDgView* v = dynamic_cast<OdDgView*>(view))
    if (!v->elementId().isNull())
      odDgModelListNamedView(*v);
}
