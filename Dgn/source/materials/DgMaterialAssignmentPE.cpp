// The assignment services elements reach, forwarding to the store of the
// element's database.
#include "levels/DgMaterialAssignmentPE.h"

#include "database/DgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "materials/DgMaterialTableExtData.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgMaterialAssignmentElementPE, OdRxObject)

namespace
{
typedef OdDgMaterialAssignmentElementPE PE;

// Goes through of(), where existingStoreOf below uses find(). A null element gives no store, and
// the methods built on this then answer with an empty value or do nothing.
OdDgMaterialTableExtData* storeOf(const OdDgElement* element)
{
  return element ? OdDgMaterialTableExtData::of(element->database()) : nullptr;
}

// Lookups make no store: a database without one has no assignments.
OdDgMaterialTableExtData* existingStoreOf(const OdDgElement* element)
{
  return element ? OdDgMaterialTableExtData::find(element->database()) : nullptr;
}
} // namespace

// Finds the extension through the runtime class of the element. A missing extension and an
// unregistered service class both end in the same exception, so callers never get null. The raw
// pointer outlives the smart pointer x because the instance that registerExtension adds is a
// static object.
OdDgMaterialAssignmentElementPE* PE::of(const OdDgElement& materialTable)
{
  const OdRxClass* cls = desc();
  OdRxObjectPtr x = cls ? materialTable.isA()->getX(cls) : OdRxObjectPtr();
  OdDgMaterialAssignmentElementPE* pe = dynamic_cast<OdDgMaterialAssignmentElementPE*>(x.get());
  if (!pe)
    throw OdError_NotThatKindOfClass(materialTable.isA(), cls);
  return pe;
}

// Each undo entry is pushed right after the step it reverses, so a throw midway leaves entries
// only for what was done. Run from the back, the list takes the extension off the table class
// before rxUninit drops this class; the null checks turn the removal into a no-op when either
// class is already gone.
void PE::registerExtension(std::vector<std::function<void()>>& undo)
{
  rxInit();
  undo.push_back([] { rxUninit(); });
  static OdStaticRxObject<OdDgMaterialAssignmentElementPE> s_instance;
  OdDgMaterialTable::desc()->addX(desc(), &s_instance);
  undo.push_back([] {
    if (OdDgMaterialTable::desc() && desc())
      OdDgMaterialTable::desc()->delX(desc());
  });
}

OdUInt32 PE::getMaterialAssignmentCount(const OdDgElement* e)
{
  OdDgMaterialTableExtData* s = storeOf(e);
  return s ? s->getMaterialAssignmentCount() : 0;
}

// One expansion defines the getter, setter and delete for one key type. Without a store the getter
// returns a default-constructed assignment and the other two change nothing.
#define DG_PE_GET(Arg)                                                                             \
  OdDgMaterialAssignment PE::getMaterialAssignment(const OdDgElement* e, Arg key)                  \
  {                                                                                                \
    OdDgMaterialTableExtData* s = storeOf(e);                                                      \
    return s ? s->getMaterialAssignment(key) : OdDgMaterialAssignment();                           \
  }                                                                                                \
  void PE::setMaterialAssignment(OdDgElement* e, Arg key, const OdDgMaterialAssignment& a)         \
  {                                                                                                \
    if (OdDgMaterialTableExtData* s = storeOf(e))                                                  \
      s->setMaterialAssignment(key, a);                                                            \
  }                                                                                                \
  void PE::deleteMaterialAssignment(OdDgElement* e, Arg key)                                       \
  {                                                                                                \
    if (OdDgMaterialTableExtData* s = storeOf(e))                                                  \
      s->deleteMaterialAssignment(key);                                                            \
  }
DG_PE_GET(OdUInt32)
DG_PE_GET(const OdDgElementId&)
DG_PE_GET(const OdString&)
#undef DG_PE_GET

void PE::addMaterialAssignment(OdDgElement* e, const OdDgMaterialAssignment& a)
{
  if (OdDgMaterialTableExtData* s = storeOf(e))
    s->addMaterialAssignment(a);
}

// Runs on the lookup path, so asking for a material does not create a store. A null id means that
// there is no store or that the store answered with one.
OdDgElementId PE::getMaterialByColorIndex(const OdDgElement* e, const OdDgElementId& level, OdUInt32 index)
{
  OdDgMaterialTableExtData* s = existingStoreOf(e);
  return s ? s->getMaterialByColorIndex(level, index) : OdDgElementId();
}

OdDgElementId PE::getMaterialByTrueColor(const OdDgElement* e, const OdDgElementId& level, OdUInt32 rgb)
{
  OdDgMaterialTableExtData* s = existingStoreOf(e);
  return s ? s->getMaterialByTrueColor(level, rgb) : OdDgElementId();
}

// Op names both the method defined here and the store method it calls, so the two must keep the
// same name and argument order.
#define DG_PE_CHANGE(Op, Arg)                                                                      \
  void PE::Op(OdDgElement* e, const OdDgElementId& level, OdUInt32 colour, Arg material)           \
  {                                                                                                \
    if (OdDgMaterialTableExtData* s = storeOf(e))                                                  \
      s->Op(level, colour, material);                                                              \
  }
DG_PE_CHANGE(addColorIndexMaterial, const OdString&)
DG_PE_CHANGE(addColorIndexMaterial, const OdDgElementId&)
DG_PE_CHANGE(deleteColorIndexMaterial, const OdString&)
DG_PE_CHANGE(deleteColorIndexMaterial, const OdDgElementId&)
DG_PE_CHANGE(addTrueColorMaterial, const OdString&)
DG_PE_CHANGE(addTrueColorMaterial, const OdDgElementId&)
DG_PE_CHANGE(deleteTrueColorMaterial, const OdString&)
DG_PE_CHANGE(deleteTrueColorMaterial, const OdDgElementId&)
#undef DG_PE_CHANGE

void PE::addLevelAssignment(OdDgElement* e, const OdDgElementId& levelId, OdInt32 key, const OdString& material)
{
  // The range is tested while the key is still signed: after the cast, -1 would be 4294967295.
  // Keys 0 and 255 are both accepted, and a null level is ignored without an error.
  if (key < 0 || key > 255 || levelId.isNull())
    return;
  addColorIndexMaterial(e, levelId, static_cast<OdUInt32>(key), material);
}

void PE::removeLevelAssignment(OdDgElement* e, const OdDgElementId& levelId, OdInt32 key, const OdString& material)
{
  // Takes exactly the keys and levels that addLevelAssignment takes, so whatever was added there
  // can be removed here.
  if (key < 0 || key > 255 || levelId.isNull())
    return;
  deleteColorIndexMaterial(e, levelId, static_cast<OdUInt32>(key), material);
}

void PE::loadStoredAssignments(OdDgDatabase& db, const OdRxObjectPtr& data)
{
  if (OdDgMaterialTableExtData* s = OdDgMaterialTableExtData::of(&db))
    s->readFromXAttribute(data.get());
}

// Looks at the slot directly, so a database without a store stays without one. The changed flag is
// put back after reapply(), because a flag left set by it would make storedFormForSave write a new
// form for data nobody edited.
void PE::applyStoredAssignments(OdDgDatabase& db)
{
  OdRxObjectPtr& slot = db.materialAssignments().store;
  if (slot.isNull())
    return;
  OdDgMaterialTableExtData* s = static_cast<OdDgMaterialTableExtData*>(slot.get());
  const bool changed = s->isChanged();
  s->reapply();
  s->setChanged(changed);
}

// Without a store, or with an unchanged one, the form already held by the database is returned as
// it is. Only a changed store is written out anew.
OdRxObjectPtr PE::storedFormForSave(OdDgDatabase& db)
{
  OdRxObjectPtr& slot = db.materialAssignments().store;
  if (slot.isNull())
    return db.materialTableData();
  OdDgMaterialTableExtData* s = static_cast<OdDgMaterialTableExtData*>(slot.get());
  if (!s->isChanged())
    return db.materialTableData();
  OdDgMaterialTableExtXAttributePtr x;
  s->writeToXAttribute(x);
  // The new form is the database's from now on; the store stays as it is.
  if (x.get() && !db.materialTableData().isNull())
    if (const OdDgMaterialTableExtXAttribute* old = OdDgMaterialTableExtXAttribute::cast(db.materialTableData().get()))
      x->setXAttributeId(old->getXAttributeId());
  // The flag is cleared last, so a throw while writing leaves the store marked as changed and the
  // next save writes it again. After a successful save, the next one returns this same object
  // until another change.
  db.setMaterialTableData(x);
  s->setChanged(false);
  return x;
}
