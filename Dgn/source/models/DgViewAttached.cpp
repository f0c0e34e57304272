// What a view names beside its record: its camera through the two
// interfaces, its auxiliary coordinate system and display style (both in
// X-attributes), its level mask, its dependent clip elements, the model it
// shows, and how these follow a copy into another database.
#include "elements/DgElement.h"
#include "elements/DgNewObject.h"

#include <cmath>

#include "remapping/DgCloneRemap.h"
#include "database/DgDatabase.h"
#include "storage/DgDeferredLoading.h"
#include "linkages/DgDependencyKinds.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgExtensionClasses.h"
#include "storage/DgIdMapping.h"
#include "elements/DgModelMove.h"
#include "levels/DgLevelClasses.h"
#include "linkages/DgLinkageKinds.h"
#include "models/DgViewRecord.h"
#include "OdError.h"
#include "OdGsLayoutHelper.h"
#include "lights/DgLightElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "models/DgViewClasses.h"
#include "storage/DgElementIterator.h"
#include "displaystyles/DgDisplayStyleTable.h"

namespace
{
constexpr OdUInt32 kAcsHandler = 0x57170001;
constexpr OdUInt32 kDisplayStyleHandler = 0x586A0000;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kDependentAppId = 10000;
// Application values of the view's clip boundary and clip mask linkages.
constexpr OdUInt16 kDependentValue[2] = {2, 11};

// The model that shows a view: the live model of its entry id.
OdDgModelPtr modelOfIndex(OdDgDatabase* db, OdInt32 index)
{
  // An index of -1 stands for no model; callers that could not read the view's record pass it on
  // purpose. Each call walks the model table and opens the models up to the first match.
  if (!db || index == -1)
    return OdDgModelPtr();
  OdDgModelTablePtr models = db->getModelTable();
  if (models.isNull())
    return OdDgModelPtr();
  for (const OdDgElementId& id : models->members())
  {
    OdDgModelPtr m = OdDgModel::cast(id.isNull() || id.isErased() ? nullptr : id.openObject().get());
    if (!m.isNull() && static_cast<OdInt32>(m->getEntryId()) == index)
      return m;
  }
  return OdDgModelPtr();
}

// The style a view names by its index: the table's first live record of
// that index (0 included); null without a database, a table or the index.
OdDgElementId styleOfEntry(OdDgDatabase* db, OdInt32 index)
{
  if (!db || index < 0)
    return OdDgElementId();
  OdDgDisplayStyleTablePtr table = db->getDisplayStyleTable();
  return table.isNull() ? OdDgElementId() : table->getAtIndex(index);
}

} // namespace

// The ACS of a view as its X-attribute holds it.
struct OdDgViewAcs
{
  // Handle of the ACS element the values were taken from; 0 when they stand on their own, as after
  // the origin, matrix or type was set directly.
  OdUInt64 handle = 0;
  OdGePoint3d origin;
  OdGeMatrix3d matrix;
  OdInt32 type = 1;
  OdUInt8 flag = 0;
  // Extra bytes of the attribute, empty when it has none. They are carried from read to write so
  // that a change of another value does not lose them.
  std::vector<OdUInt8> data;

  // The view's own ACS, else its model's, else the defaults.
  static OdDgViewAcs of(const OdDgView& view)
  {
    // The first attribute that casts to the ACS class decides, and its values are taken as a
    // whole: nothing is mixed in from the model once the view has its own.
    OdDgViewAcs acs;
    for (const OdDgXAttributePtr& x : view.getXAttributeObjects(kAcsHandler))
    {
      OdSmartPtr<OdDgAcsXAttribute> a = OdDgAcsXAttribute::cast(x.get());
      if (a.isNull())
        continue;
      acs.handle = a->getAcsElementId();
      acs.origin = a->getAcsOrigin();
      acs.matrix = a->getAcsRotation();
      acs.type = a->getAcsType();
      acs.flag = a->getAcsFlag() ? 1 : 0;
      if (a->getHasAcsExtra())
        acs.data = a->getAcsExtra();
      return acs;
    }
    return fromModel(view);
  }

  static OdDgViewAcs fromModel(const OdDgView& view)
  {
    // The flag and the extra bytes have no counterpart taken from the model, so they keep their
    // defaults here. A caller that wants the view's flag to survive has to save it first.
    OdDgViewAcs acs;
    CDGView v;
    try
    {
      // A record that cannot be read ends in the default ACS instead of an error, so the getters
      // still answer for such a view.
      v = view.fields();
    }
    catch (const OdError&)
    {
      return acs;
    }
    OdDgModelPtr model = modelOfIndex(view.database(), v.getModelIndex());
    if (model.isNull())
      return acs;
    const OdDgElementId element = model->getAcsElementId();
    acs.handle = element.isNull() ? 0 : element.getHandle();
    acs.origin = model->getAcsOrigin();
    acs.matrix = model->getAcsRotation();
    acs.type = model->getAcsType();
    return acs;
  }

  // Stores the whole ACS in the view. Even when it was read from the model, the view has its own
  // copy from then on and no longer follows later changes of the model's ACS.
  void write(OdDgView& view) const
  {
    OdSmartPtr<OdDgAcsXAttribute> x = odDgNewObject<OdDgAcsXAttribute>();
    x->setAcsOrigin(origin);
    x->setAcsRotation(matrix);
    x->setAcsType(type);
    x->setAcsFlag(flag != 0);
    x->setAcsElementId(handle);
    // Only a view of a three-dimensional model carries the array.
    OdInt32 index = -1;
    try
    {
      // If the record cannot be read the index stays -1, no model is found and the extra bytes are
      // left out; the rest is still written.
      index = view.fields().getModelIndex();
    }
    catch (const OdError&)
    {
    }
    OdDgModelPtr model = modelOfIndex(view.database(), index);
    if (!model.isNull() && model->getFlagBit0() && !data.empty())
    {
      x->setHasAcsExtra(true);
      x->setAcsExtra(data);
    }
    const std::vector<OdUInt8> bytes = x->getData();
    // Removing first leaves a single attribute under this handler. Since reading stops at the
    // first one, an older attribute left in place could hide the new values.
    view.removeXAttributes(kAcsHandler);
    view.addXAttribute(kAcsHandler, 0, OdDgByteArray(bytes.begin(), bytes.end()));
  }
};

// ---------------------------------------------------------------------------
// Auxiliary coordinate system

OdDgElementId OdDgView::getAcsElementId() const
{
  // The handle may also come from the model when the view has no ACS of its own. It is resolved in
  // the view's database, so a view outside a database gives a null id.
  const OdDgViewAcs acs = OdDgViewAcs::of(*this);
  OdDgDatabase* db = database();
  if (!acs.handle || !db)
    return OdDgElementId();
  return db->getElementId(acs.handle);
}

void OdDgView::setAcsElementId(const OdDgElementId& id)
{
  assertWriteEnabled();
  OdDgViewAcs acs = OdDgViewAcs::of(*this);
  const OdUInt64 handle = id.isNull() ? 0 : static_cast<OdUInt64>(id.getHandle());
  // The same handle is not enough to stop: it may have been read from the model. Without an
  // attribute of its own the view goes on and gets one, which ties it to the element itself.
  if (handle == acs.handle && hasXAttribute(kAcsHandler))
    return;
  OdDgElementPtr element = id.isNull() || id.isErased() ? OdDgElementPtr() : id.openObject();
  // An erased id, or one of an element that is not an ACS, leaves this null and is treated like a
  // null id: the view takes its model's ACS, without an error.
  const OdDgACS* system = dynamic_cast<const OdDgACS*>(element.get());
  if (system)
  {
    // The view names the element and takes over its origin, rotation and
    // type.
    acs.handle = handle;
    acs.origin = system->getOrigin();
    acs.matrix = system->getRotation();
    acs.type = static_cast<OdInt32>(system->getType());
  }
  else
  {
    // Back to the model's ACS.
    const OdUInt8 flag = acs.flag;
    // Reading from the model resets the flag and drops the extra bytes; the flag belongs to the
    // view and is put back afterwards.
    acs = OdDgViewAcs::fromModel(*this);
    acs.flag = flag;
  }
  acs.write(*this);
}

OdGePoint3d OdDgView::getAcsOrigin() const { return OdDgViewAcs::of(*this).origin; }
OdGeMatrix3d OdDgView::getAcsMatrix() const { return OdDgViewAcs::of(*this).matrix; }
OdInt32 OdDgView::getAcsType() const { return OdDgViewAcs::of(*this).type; }
OdUInt8 OdDgView::getAcsFlag() const { return OdDgViewAcs::of(*this).flag; }

void OdDgView::setAcsOrigin(const OdGePoint3d& origin)
{
  assertWriteEnabled();
  OdDgViewAcs acs = OdDgViewAcs::of(*this);
  // An origin equal within the library's default tolerance writes nothing. The link to an ACS
  // element stays, and a view without its own attribute keeps following its model.
  if (acs.origin.isEqualTo(origin))
    return;
  acs.origin = origin;
  // The values no longer match the element they came from, so the link is cut while the matrix and
  // type stay. A view naming element 500 whose origin is moved stores handle 0, and its ACS
  // element id is null from then on.
  acs.handle = 0;
  acs.write(*this);
}

void OdDgView::setAcsMatrix(const OdGeMatrix3d& matrix)
{
  assertWriteEnabled();
  OdDgViewAcs acs = OdDgViewAcs::of(*this);
  if (acs.matrix.isEqualTo(matrix))
    return;
  acs.matrix = matrix;
  acs.handle = 0;
  acs.write(*this);
}

void OdDgView::setAcsType(OdInt32 type)
{
  assertWriteEnabled();
  OdDgViewAcs acs = OdDgViewAcs::of(*this);
  if (acs.type == type)
    return;
  acs.type = type;
  // As with the origin and matrix, a type set by hand parts the view from its ACS element.
  acs.handle = 0;
  acs.write(*this);
}

void OdDgView::setAcsFlag(OdUInt8 flag)
{
  assertWriteEnabled();
  OdDgViewAcs acs = OdDgViewAcs::of(*this);
  // The stored value is a switch.
  const OdUInt8 stored = flag ? 1 : 0;
  // Values of 1 and 200 are both stored as 1. A view without its own attribute is written even for
  // flag 0, which copies the model's ACS into it. The element link stays, since the flag is not
  // taken from the element.
  if (acs.flag == stored && hasXAttribute(kAcsHandler))
    return;
  acs.flag = stored;
  acs.write(*this);
}

// ---------------------------------------------------------------------------
// Display style

OdInt32 OdDgView::getDisplayStyleIndex() const
{
  for (const OdDgXAttributePtr& x : getXAttributeObjects(kDisplayStyleHandler))
  {
    OdSmartPtr<OdDgDisplayStyleNumberXAttribute> n = OdDgDisplayStyleNumberXAttribute::cast(x.get());
    if (!n.isNull())
      return static_cast<OdInt32>(n->getDisplayStyleNumber());
  }
  // No style is -1 and not 0, because 0 is a valid style index.
  return -1;
}

void OdDgView::setDisplayStyleIndex(OdInt32 index)
{
  assertWriteEnabled();
  // The old number goes first in every case, so a negative index amounts to removing the style,
  // and a new one never stands beside an older one.
  removeXAttributes(kDisplayStyleHandler);
  if (index < 0)
    return;
  OdSmartPtr<OdDgDisplayStyleNumberXAttribute> x = odDgNewObject<OdDgDisplayStyleNumberXAttribute>();
  x->setDisplayStyleNumber(static_cast<OdUInt32>(index));
  const std::vector<OdUInt8>& bytes = x->getData();
  addXAttribute(kDisplayStyleHandler, 0, OdDgByteArray(bytes.begin(), bytes.end()));
}

OdDgElementId OdDgView::getDisplayStyleId() const
{
  return styleOfEntry(database(), getDisplayStyleIndex());
}

void OdDgView::setDisplayStyleId(const OdDgElementId& id)
{
  // A null id takes the style away, while an erased id or one of another class leaves the view as
  // it was, without an error.
  if (id.isNull())
  {
    setDisplayStyleIndex(-1);
    return;
  }
  OdDgElementPtr e = id.isErased() ? OdDgElementPtr() : id.openObject();
  OdDgDisplayStyleTableRecordPtr record = OdDgDisplayStyleTableRecord::cast(e.get());
  if (record.isNull())
    return;
  // The view names the style by its index and shows what the style says.
  setDisplayStyleIndex(record->getIndex());
  applyDisplayStyle(*record);
}

// ---------------------------------------------------------------------------
// Levels

namespace
{
OdSmartPtr<OdDgLevelMask> firstLevelMask(const OdDgView& view)
{
  // Looks through the children in order and passes over those of other classes, so the mask need
  // not be the first child.
  for (OdSmartPtr<OdDgElementIterator> it = view.createIterator(); !it.isNull() && !it->done(); it->step())
  {
    OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::cast(it->item().openObject().get());
    if (!mask.isNull())
      return mask;
  }
  return OdSmartPtr<OdDgLevelMask>();
}
} // namespace

OdSmartPtr<OdDgElementIterator> OdDgView::createIterator(bool atBeginning, bool skipErased) const
{
  return newChildIterator(atBeginning, skipErased);
}

bool OdDgView::isLevelVisible(OdUInt32 levelEntryId) const
{
  OdSmartPtr<OdDgLevelMask> mask = firstLevelMask(*this);
  // Without a mask the answer is false, whereas the query by level id answers true in that case.
  // The two are not interchangeable for a view that has no mask.
  return !mask.isNull() && mask->getLevelIsVisibleByEntryId(levelEntryId);
}

void OdDgView::setLevelVisible(OdUInt32 levelEntryId, bool visible)
{
  // Each call looks up the mask again, so a change of many levels is better handed over as one
  // list.
  setLevelsVisible({{levelEntryId, visible}});
}

void OdDgView::setLevelsVisible(const std::vector<std::pair<OdUInt32, bool>>& levels)
{
  OdSmartPtr<OdDgLevelMask> mask = firstLevelMask(*this);
  if (mask.isNull())
  {
    // The new mask joins the view before the levels are set, so the next lookup finds it among the
    // children instead of making a second one. This happens even for an empty list.
    mask = odDgNewObject<OdDgLevelMask>();
    add(mask.get());
  }
  mask->setLevelsVisible(levels);
}

bool OdDgView::isLevelIdVisible(const OdDgElementId& levelId) const
{
  if (levelId.isNull())
    return true;
  OdDgElementPtr maskElement;
  // The top of the id stack takes precedence over the view's own children, and a null id on top
  // means no mask at all. With an empty stack the first live child is taken; if that is not a
  // level mask, the level counts as visible.
  if (!m_idStack.empty())
    maskElement = m_idStack.back().isNull() ? OdDgElementPtr() : m_idStack.back().openObject();
  else
    for (const OdDgElementId& id : childIds())
      if (!id.isNull() && !id.isErased())
      {
        maskElement = id.openObject();
        break;
      }
  OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::cast(maskElement.get());
  if (mask.isNull())
    return true;
  OdDgLevelTableRecordPtr level =
      OdDgLevelTableRecord::cast(levelId.isErased() ? nullptr : levelId.openObject().get());
  // Reached only when there is a mask: an erased level, or an id of another class, throws here but
  // simply counts as visible in a view without one.
  if (level.isNull())
    throw OdError(eNotThatKindOfClass);
  return mask->getLevelIsVisibleByEntryId(level->getEntryId());
}

// ---------------------------------------------------------------------------
// Dependent elements

OdDgElementId OdDgView::dependentElement(int which) const
{
  OdDgDatabase* db = database();
  if (!db)
    return OdDgElementId();
  // `which` is 0 for the clip boundary and 1 for the clip mask. A null result is remembered too,
  // so a view without clip elements is scanned once. The database test comes first, so that a view
  // outside a database does not remember a null it would keep after joining one.
  if (m_dependentCached[which])
    return m_dependent[which];
  OdDgElementId found;
  for (const OdDgLinkageBytes* whole : linkages().linkages(kDependencyLinkage))
  {
    if (!whole || !found.isNull())
      break;
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dep =
        OdDgDepLinkageElementIdImpl::cast(odDgCreateLinkage(whole->data(), whole->size()).get());
    if (dep.isNull() || dep->getAppValue() != kDependentValue[which])
      continue;
    // Handles that resolve to nothing or to an erased element are passed over. With a dead first
    // item and a live second one the second is the answer; a linkage with no live item lets the
    // search go on to the next.
    for (OdUInt32 i = 0; i < dep->getCount() && found.isNull(); ++i)
    {
      const OdDgElementId id = db->getElementId(dep->getItemAt(i));
      if (!id.isNull() && !id.isErased())
        found = id;
    }
  }
  m_dependent[which] = found;
  m_dependentCached[which] = true;
  return found;
}

void OdDgView::setDependentElement(int which, const OdDgElementId& id)
{
  assertWriteEnabled();
  // Dependency linkages can only be removed here all together, so those of other uses are copied
  // out first and added back. Copies are needed because the pointers refer to the view's own
  // linkages, which the removal takes away.
  std::vector<OdDgLinkageBytes> kept;
  for (const OdDgLinkageBytes* whole : linkages().linkages(kDependencyLinkage))
  {
    if (!whole)
      continue;
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dep =
        OdDgDepLinkageElementIdImpl::cast(odDgCreateLinkage(whole->data(), whole->size()).get());
    if (!dep.isNull() && dep->getAppValue() == kDependentValue[which])
      continue;
    kept.push_back(*whole);
  }
  removeLinkages(kDependencyLinkage);
  // The linkage id is passed separately, so the first 4 bytes are left out: a linkage of 20 bytes
  // hands over 16. One with nothing beyond those 4 is not added back.
  for (const OdDgLinkageBytes& whole : kept)
    if (whole.size() > 4)
      addRawLinkage(kDependencyLinkage, whole.data() + 4, whole.size() - 4);
  // A null id ends with the old linkage removed and none put in its place.
  if (!id.isNull())
  {
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dep = OdDgDepLinkageElementIdImpl::createObject();
    dep->setAppId(kDependentAppId);
    dep->setAppValue(kDependentValue[which]);
    dep->setBits8To9(1);
    dep->append(static_cast<OdUInt64>(id.getHandle()));
    odDgAppendLinkage(*this, *dep);
  }
  // Keeps an already remembered answer in step with the linkage. If none was remembered, the next
  // query scans the linkages and finds the new one there.
  m_dependent[which] = id;
}

void OdDgView::collectXAttributeReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgElement::collectXAttributeReferences(report);
  // The attribute holds the style as an index and not as an id, so it is resolved here to let the
  // style be reported as a reference of the view.
  const OdDgElementId style = getDisplayStyleId();
  if (!style.isNull())
    report(style);
}

void OdDgView::clearDependentCaches()
{
  for (int i = 0; i < 2; ++i)
  {
    m_dependent[i] = OdDgElementId();
    m_dependentCached[i] = false;
  }
}

// ---------------------------------------------------------------------------
// Model and copies

void OdDgView::setModelId(const OdDgElementId& modelId)
{
  assertWriteEnabled();
  // A view in a view group may not be given another model on its own. This is tested before the
  // id, so such a view throws eNotApplicable even for a null id.
  OdDgElementPtr owner = storedOwnerId().isNull() ? OdDgElementPtr() : storedOwnerId().openObject();
  if (!owner.isNull() && owner->isKindOf(OdDgViewGroup::desc()))
    throw OdError(eNotApplicable);
  if (modelId.isNull())
    throw OdError(eNullObjectId);
  if (modelId.isErased())
    throw OdError(eWasErased);
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  if (model.isNull())
    throw OdError(eNotThatKindOfClass);
  // All tests come before this line: a call that throws leaves the model index as it was.
  setModelIndex(static_cast<OdInt32>(model->getEntryId()));
}

void OdDgView::moveToModel(const OdDgElementId& modelId)
{
  // A view follows the model's units and origin through its own camera,
  // not through the element's sizes and transform.
  odDgMoveRecordToModel(*this, modelId);
  // The record has moved by now; what follows adapts the camera. A view without a database or a
  // handle stops here with its camera untouched.
  OdDgDatabase* db = database();
  if (!db || elementId().isNull() || elementId().getHandle() == 0)
    return;
  // The model the record names, which need not be the one joined.
  OdDgModelPtr model = modelOfIndex(db, getModelIndex());
  if (model.isNull())
    return;
  // The factor is the length of one UOR in the model's working units: with 1000 UORs to a unit it
  // is 0.001. A failure is thrown after the record has already joined the model.
  const OdResult scaled = applyUnitScale(model->convertUORsToWorkingUnits(1.0));
  if (scaled != eOk)
    throw OdError(scaled);
  const OdGePoint3d origin = model->getGlobalOrigin();
  if (!model->getMoveContentWithOrigin() || model->getWorkingUnitKind() != 3 || origin.isEqualTo(OdGePoint3d::kOrigin))
    return;
  OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(this);
  if (pe.isNull())
    return;
  // The model's content sits at minus its origin: the view follows it, as
  // part of the move and not as a change of its own.
  struct UndoPause
  {
    OdDgDatabase* db;
    bool was;
    // The former state is saved and restored, not just switched off again, so a caller that had
    // already suspended recording stays suspended. The destructor does this also when setting the
    // view throws.
    explicit UndoPause(OdDgDatabase* d) : db(d), was(d->isUndoRecordingSuspended()) { db->setUndoRecordingSuspended(true); }
    ~UndoPause() { db->setUndoRecordingSuspended(was); }
  } pause(db);
  // Only the target shifts: with an origin of (4, 1, 0) a target of (10, 5, 0) becomes (6, 4, 0).
  // Direction, up vector, field size and perspective are passed back as read. The unit scale has
  // to come first, as the origin is subtracted from the scaled target.
  pe->setView(this, pe->target(this) - origin.asVector(), pe->direction(this), pe->upVector(this), pe->fieldWidth(this),
              pe->fieldHeight(this), pe->isPerspective(this));
}

void OdDgView::translateReferences(OdDgIdMapping& mapping)
{
  OdDgDatabase* from = mapping.originDatabase();
  OdDgDatabase* to = database();
  OdInt32 index = getModelIndex();
  // The copy of the source model of that entry id, by its entry id.
  if (OdDgModelPtr source = modelOfIndex(from, index))
  {
    // A view of source model 3 whose copy has entry id 7 goes on with 7. If the model was not
    // copied along, the index stays 3 and is looked up as it is in the new database.
    OdDgIdPair pair(source->elementId());
    if (mapping.lookup(pair) && !pair.value.isNull() && !pair.value.isErased())
      if (OdDgModelPtr copy = OdDgModel::cast(pair.value.openObject().get()))
        index = static_cast<OdInt32>(copy->getEntryId());
  }
  if (!to)
    return;
  OdDgModelPtr model = modelOfIndex(to, index);
  if (model.isNull())
  {
    // No model of that index here: the active model takes its place, so that the view does not
    // name one that does not exist. Without an active model the bare index is stored.
    const OdDgElementId active = to->getActiveModelId();
    model = OdDgModel::cast(active.isNull() || active.isErased() ? nullptr : active.openObject().get());
  }
  if (model.isNull())
  {
    setModelIndex(index);
    return;
  }
  const bool named = isNamedView();
  const bool owned = !storedOwnerId().isNull();
  // A view that is neither named nor owned by anything gets index 0 instead of a model's entry id.
  setModelIndex(named || owned ? static_cast<OdInt32>(model->getEntryId()) : 0);
  // An index that stayed the same moved nothing between the models'
  // lists: the model the copy shows lists it (or its group) here.
  if (elementId().isErased())
    return;
  // A named view is listed by itself; a view in a group is listed through its group, and a view
  // owned by anything else is not listed here.
  if (named)
    model->addNamedViewId(elementId());
  else if (owned && !storedOwnerId().isErased())
    if (OdDgViewGroupPtr group = OdDgViewGroup::cast(storedOwnerId().openObject().get()))
      model->addViewGroupId(group->elementId(), false);
}

void OdDgView::translateXAttributeReferences(OdDgIdMapping& mapping)
{
  // The attribute objects are fetched before the removal because the first one is reused below to
  // write the new number. Removing up front means that each early return leaves the view without a
  // style, not with a source index that could name an unrelated style in this database.
  const std::vector<OdDgXAttributePtr> numbers = getXAttributeObjects(kDisplayStyleHandler);
  removeXAttributes(kDisplayStyleHandler);
  if (numbers.empty())
    return;
  OdSmartPtr<OdDgDisplayStyleNumberXAttribute> n = OdDgDisplayStyleNumberXAttribute::cast(numbers.front().get());
  if (n.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdDgElementId source = styleOfEntry(mapping.originDatabase(), static_cast<OdInt32>(n->getDisplayStyleNumber()));
  if (source.isNull())
    return;
  OdDgIdPair pair(source);
  if (!mapping.lookup(pair) || pair.value.isNull() || pair.value.isErased())
    return;
  OdDgDisplayStyleTableRecordPtr copy = OdDgDisplayStyleTableRecord::cast(pair.value.openObject().get());
  if (copy.isNull())
    throw OdError(eNotThatKindOfClass);
  // The number is the copy's own index: a source style 4 that became style 9 is written as 9.
  n->setDisplayStyleNumber(static_cast<OdUInt32>(copy->getIndex()));
  const std::vector<OdUInt8>& bytes = n->getData();
  addXAttribute(kDisplayStyleHandler, 0, OdDgByteArray(bytes.begin(), bytes.end()));
}

// ---------------------------------------------------------------------------
// The view's distant light

OdDgView::~OdDgView()
{
  // The light may outlive the view in a caller's hands: it must not keep
  // an id whose stub goes with the view.
  if (m_distantLight.get() && m_distantLight->elementId().stub() == m_distantLightStub.get())
    m_distantLight->setElementId(OdDgElementId());
  // Clears the stub's plain pointer to the light before the members are destroyed.
  if (m_distantLightStub)
    m_distantLightStub->object = nullptr;
}

OdDgLightDistant* OdDgView::getOrCreateDistantLight(bool create)
{
  // Without `create` the result is null until a light has been made; later calls return that same
  // light.
  if (m_distantLight.get() || !create)
    return static_cast<OdDgLightDistant*>(m_distantLight.get());
  OdSmartPtr<OdDgLightDistant> light = odDgNewObject<OdDgLightDistant>();
  OdDgDatabase* db = database();
  // Handle 0: the write gate neither records nor tells the light's
  // changes, and no handle lookup or save walk meets it.
  m_distantLightStub.reset(new OdDgElementStub());
  m_distantLightStub->database = db;
  m_distantLightStub->object = light.get();
  m_distantLightStub->setFlag(OdDgStubFlags::kLoaded);
  // The stub is given its database, object and loaded flag before the light takes its id, so the
  // id already leads to the light when the defaults are set.
  light->setElementId(OdDgElementId(m_distantLightStub.get()));
  if (db)
    light->setDatabaseDefaults(db, false);
  // A light made just because someone asked for it must not light the view, so it starts switched
  // off.
  light->setOnFlag(false);
  // The view keeps the light alive from here on; the caller gets a plain pointer that holds no
  // reference of its own.
  m_distantLight = light.get();
  return light.get();
}
