#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "elements/DgBSplinePolesRecord.h"
#include "elements/DgModelMove.h"
#include "cells/DgCellRecord.h"
#include "database/DgDatabase.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgValueLinkages.h"
#include "extensions/DgExtensionClasses.h"
#include "registry/DgExtensionRegistries.h"
#include "elements/DgOwnFields.h"
#include "cells/DgSharedCellRecord.h"
#include "cells/DgSharedCellWalk.h"
#include "tables/DgTables.h"
#include "registry/DgElementTypeTable.h"
#include "models/DgViewClasses.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"

using odDgOwnFields::changeFields;
using odDgOwnFields::freshFields;
typedef OdDgSharedCellReferenceRecord Rec;

namespace
{
constexpr OdUInt32 kNameKey = 1;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kOwnLinkApp = 10006;

OdDgDatabase* databaseOf(const OdDgElement& e)
{
  return e.elementId().database();
}

// The definition a handle names, when it is one.
OdDgElementId definitionOfHandle(OdDgDatabase* db, OdUInt64 handle)
{
  if (!db || handle == 0)
    return OdDgElementId();
  const OdDgElementId id = db->getElementId(handle);
  OdDgElementPtr e = id.openObject();
  return !e.isNull() && e->getElementType() == 34 ? id : OdDgElementId();
}

OdDgElementId definitionByName(const OdDgElement& e, const OdString& name)
{
  OdDgDatabase* db = databaseOf(e);
  if (!db || name.isEmpty())
    return OdDgElementId();
  return db->getSharedCellDefinitionTable()->getAt(name);
}

// The linked definition, and whether the reference's own link forbids
// finding it by name.
OdDgElementId definitionByLink(const OdDgElement& e, bool& nameForbidden)
{
  nameForbidden = false;
  OdDgDatabase* db = databaseOf(e);
  if (!db || !e.hasLinkage(kDependencyLinkage))
    return OdDgElementId();
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : e.getLinkageObjects())
  {
    OdDgDependencyLinkage* dep = dynamic_cast<OdDgDependencyLinkage*>(l.get());
    if (!dep)
      continue;
    if (dep->getAppId() == kOwnLinkApp)
      nameForbidden = true;
    const OdUInt32 kind = dep->getDataType();
    if (dep->getItemCount() == 0 || !(kind == 0 || kind == 1 || kind == 4 || kind == 5))
      continue;
    OdUInt64 handle = 0;
    try
    {
      handle = dep->getElementHandleAt(0);
    }
    catch (const OdError&)
    {
      continue;
    }
    const OdDgElementId id = definitionOfHandle(db, handle);
    if (!id.isNull())
      return id;
  }
  return OdDgElementId();
}

OdDgSharedCellDefinitionPtr openDefinition(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return OdDgSharedCellDefinitionPtr();
  OdDgSharedCellDefinition* def = dynamic_cast<OdDgSharedCellDefinition*>(e.get());
  if (!def)
    throw OdError(eNotThatKindOfClass);
  return OdDgSharedCellDefinitionPtr(def);
}

OdGeMatrix3d linearPart(const OdGeMatrix3d& m)
{
  OdGeMatrix3d r;
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j)
      r(i, j) = m(i, j);
  return r;
}

OdGeExtents3d transformedBox(const OdGeExtents3d& box, const OdGeMatrix3d& m)
{
  OdGeExtents3d out;
  const OdGePoint3d& a = box.minPoint();
  const OdGePoint3d& b = box.maxPoint();
  for (int i = 0; i < 8; ++i)
  {
    OdGePoint3d p((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
    p.transformBy(m);
    out.addPoint(p);
  }
  return out;
}
} // namespace

OdDgSharedCellReference::OdDgSharedCellReference()
{
  initNewRecord(35, 0, true);
  syncHeaderBytes();
  odDgRebuildOwnFields(m_record, m_disp, m_header, m_linkages, m_linkagesChanged, Rec::kFieldsAt, Rec().toBytes());
  syncHeaderBytes();
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

const OdDgSharedCellReferenceRecord& OdDgSharedCellReference::referenceRecord() const
{
  return freshFields(*this, m_fields, m_fieldsRead);
}

OdResult OdDgSharedCellReference::changeReference(const std::function<OdResult(Rec&)>& change)
{
  return changeFields(*this, m_fields, m_fieldsRead, change);
}

OdString OdDgSharedCellReference::getDefinitionName() const { return getStringLinkageText(kNameKey); }

OdDgSharedCellDefinitionPtr OdDgSharedCellReference::findDefinition() const
{
  // A definition handed over for drawing while the reference was in no
  // database is another drawing's once the reference sits in a database
  // other than the definition's: it is looked up again there.
  if (!m_definitionId.isNull() && database() && m_definitionId.database() != database())
    m_definitionId = OdDgElementId();
  if (!m_definitionId.isNull())
  {
    OdDgSharedCellDefinitionPtr def = openDefinition(m_definitionId);
    if (!def.isNull())
      return def;
  }
  bool nameForbidden = false;
  const OdDgElementId linked = definitionByLink(*this, nameForbidden);
  if (!linked.isNull())
  {
    OdDgElementPtr e = linked.openObject();
    if (OdDgSharedCellDefinition* def = dynamic_cast<OdDgSharedCellDefinition*>(e.get()))
    {
      m_definitionId = linked;
      return OdDgSharedCellDefinitionPtr(def);
    }
  }
  if (nameForbidden)
    return OdDgSharedCellDefinitionPtr();
  m_definitionId = definitionByName(*this, getDefinitionName());
  return openDefinition(m_definitionId);
}

OdDgElementId OdDgSharedCellReference::resolveDefinitionId() const
{
  bool nameForbidden = false;
  OdDgElementId id = definitionByLink(*this, nameForbidden);
  if (id.isNull())
    id = definitionByName(*this, getDefinitionName());
  m_definitionId = id;
  return id;
}

void OdDgSharedCellReference::setDefinitionName(const OdString& name)
{
  assertWriteEnabled();
  if (name.isEmpty() || name == getDefinitionName())
    return;
  OdDgSharedCellDefinitionPtr old = findDefinition();
  if (!old.isNull())
    old->removeReference(elementId());
  // The reference's own link names the old definition: it goes, the other
  // dependency linkages stay in their order.
  std::vector<OdDgLinkageBytes> kept;
  bool dropped = false;
  for (const OdDgLinkageBytes* raw : linkages().linkages(kDependencyLinkage))
  {
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size());
    OdDgDependencyLinkage* dep = dynamic_cast<OdDgDependencyLinkage*>(l.get());
    if (!dropped && dep && dep->getAppId() == kOwnLinkApp && dep->getItemCount() == 1)
    {
      dropped = true;
      continue;
    }
    kept.push_back(OdDgLinkageBytes(raw->begin() + 4, raw->end()));
  }
  if (dropped)
  {
    removeLinkages(kDependencyLinkage);
    for (const OdDgLinkageBytes& d : kept)
      addRawLinkage(kDependencyLinkage, d.data(), d.size());
  }
  setStringLinkageText(kNameKey, name);
  m_definitionId = OdDgElementId();
  const OdDgElementId next = definitionByName(*this, name);
  if (!next.isNull())
  {
    OdDgSharedCellDefinitionPtr def = openDefinition(next);
    if (!def.isNull())
      def->addReference(elementId());
  }
}

OdResult OdDgSharedCellReference::linkDefinitionByHandle(const OdDgElementId& definitionId)
{
  assertWriteEnabled();
  if (definitionId.isNull() || definitionId.getHandle() == 0)
    return eInvalidInput;
  OdSmartPtr<OdDgDepLinkageElementIdImpl> link = OdDgDepLinkageElementIdImpl::createObject();
  if (link.isNull())
    throw OdError(eNotInitializedYet);
  link->setAppId(kOwnLinkApp);
  link->setAppValue(1);
  link->append(definitionId.getHandle());
  OdDgLinkageBytes data;
  link->getData(data);
  const OdResult r = addRawLinkage(kDependencyLinkage, data.data(), data.size());
  if (r == eOk)
    m_definitionId = OdDgElementId();
  return r;
}

OdGeMatrix3d OdDgSharedCellReference::getTransformation() const { return referenceRecord().transformation; }
OdResult OdDgSharedCellReference::setTransformation(const OdGeMatrix3d& m)
{
  return changeReference([&m](Rec& r) { r.setTransformation(m); return eOk; });
}
OdGePoint3d OdDgSharedCellReference::getOrigin() const { return referenceRecord().origin; }
OdResult OdDgSharedCellReference::setOrigin(const OdGePoint3d& origin)
{
  return changeReference([&origin](Rec& r) { r.origin = origin; return eOk; });
}
OdGeMatrix3d OdDgSharedCellReference::getPlacement() const { return referenceRecord().placement(); }
OdGePoint3d OdDgSharedCellReference::getRangeLow() const { return referenceRecord().low; }
OdGePoint3d OdDgSharedCellReference::getRangeHigh() const { return referenceRecord().high; }
OdUInt16 OdDgSharedCellReference::getStoredClassMap() const { return referenceRecord().classMap; }
OdUInt32 OdDgSharedCellReference::getInstanceWord() const { return referenceRecord().instanceWord; }
OdUInt16 OdDgSharedCellReference::getOverrideFlags() const { return referenceRecord().overrideFlags; }

OdResult OdDgSharedCellReference::setClassMap(OdUInt16 map)
{
  // Derived data: taken without the write gate.
  Rec fields = referenceRecord();
  if (!m_fieldsRead)
    return eInvalidInput;
  fields.classMap = map;
  const std::vector<OdUInt8> bytes = fields.toBytes();
  if (!patchRecord(Rec::kFieldsAt, bytes.data(), bytes.size()))
    return eInvalidInput;
  *m_fields = fields;
  return eOk;
}

namespace
{
// The classes `def` shows as placed by `ref`: the reference's own, those of
// the elements that display, of nested cells and of nested references'
// definitions; the stored map where the definition cannot be walked.
OdUInt16 definitionClassMap(const OdDgSharedCellReference& ref, const OdDgSharedCellDefinition* def)
{
  if (!def)
    return ref.getStoredClassMap();
  OdDgSharedCellWalk walk(def);
  if (!walk.entered())
    return ref.getStoredClassMap();
  OdUInt32 map = 1u << (ref.getElementClass() & 15u);
  for (const OdDgElementId& childId : def->childIds())
  {
    if (childId.isNull() || childId.isErased())
      continue;
    OdDgElementPtr child = childId.openObject();
    if (child.isNull())
      continue;
    if (!walk.spend())
      break;
    if (child->displayHeader().hasDisplayBlock())
      map |= 1u << (child->getElementClass() & 15u);
    if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(child.get()))
      map |= cell->cellRecord().getFirstWord();
    else if (const OdDgSharedCellReference* nested = dynamic_cast<const OdDgSharedCellReference*>(child.get()))
    {
      // Nested references keep the definition they found: met once per
      // path through a fan-out, each would otherwise look its name up
      // through the whole table every time.
      OdDgSharedCellDefinitionPtr inner;
      try
      {
        inner = nested->findDefinition();
      }
      catch (const OdError&)
      {
        // Another kind of element under the name: the stored map stands.
      }
      map |= definitionClassMap(*nested, inner.get());
    }
  }
  return static_cast<OdUInt16>(map);
}
} // namespace

OdUInt16 OdDgSharedCellReference::computeClassMap() const
{
  const OdDgElementId id = resolveDefinitionId();
  OdDgElementPtr e = id.openObject();
  return definitionClassMap(*this, dynamic_cast<const OdDgSharedCellDefinition*>(e.get()));
}

OdUInt16 OdDgSharedCellReference::getClassMap() const { return computeClassMap(); }

bool OdDgSharedCellReference::getOverrideBit0() const { return referenceRecord().getOverride(Rec::kLevelOverride); }
bool OdDgSharedCellReference::getOverrideBit1() const { return referenceRecord().getOverride(Rec::kOverrideBit1); }
bool OdDgSharedCellReference::getOverrideBit2() const { return referenceRecord().getOverride(Rec::kClassOverride); }
bool OdDgSharedCellReference::getOverrideBit3() const { return referenceRecord().getOverride(Rec::kColorOverride); }
bool OdDgSharedCellReference::getOverrideBit4() const { return referenceRecord().getOverride(Rec::kWeightOverride); }
bool OdDgSharedCellReference::getOverrideBit5() const { return referenceRecord().getOverride(Rec::kStyleOverride); }
bool OdDgSharedCellReference::getOverrideBit6() const { return referenceRecord().getOverride(Rec::kOverrideBit6); }
OdResult OdDgSharedCellReference::setOverride(OdUInt16 bit, bool on)
{
  return changeReference([bit, on](Rec& r) { r.setOverride(bit, on); return eOk; });
}
OdResult OdDgSharedCellReference::setOverrideBit0(bool on)
{
  return changeReference([on](Rec& r) { return r.setOverrideBit0(on ? 1 : 0); });
}
OdResult OdDgSharedCellReference::setOverrideBit1(bool on) { return setOverride(Rec::kOverrideBit1, on); }
OdResult OdDgSharedCellReference::setOverrideBit2(bool on) { return setOverride(Rec::kClassOverride, on); }
OdResult OdDgSharedCellReference::setOverrideBit3(bool on)
{
  return changeReference([on](Rec& r) { return r.setOverrideBit3(on ? 1 : 0); });
}
OdResult OdDgSharedCellReference::setOverrideBit4(bool on)
{
  return changeReference([on](Rec& r) { return r.setOverrideBit4(on ? 1 : 0); });
}
OdResult OdDgSharedCellReference::setOverrideBit5(bool on)
{
  return changeReference([on](Rec& r) { return r.setOverrideBit5(on ? 1 : 0); });
}
OdResult OdDgSharedCellReference::setOverrideBit6(bool on) { return setOverride(Rec::kOverrideBit6, on); }

bool OdDgSharedCellReference::isDisplayable() const
{
  const Rec& r = referenceRecord();
  return r.classMap != 0 && r.instanceWord == 0 && !getInvisibleFlag();
}

void OdDgSharedCellReference::registerWithDefinition() const
{
  OdDgSharedCellDefinitionPtr def = findDefinition();
  if (!def.isNull())
    def->addReference(elementId());
}

void OdDgSharedCellReference::unregisterFromDefinition() const
{
  OdDgSharedCellDefinitionPtr def = findDefinition();
  if (!def.isNull())
    def->removeReference(elementId());
}

void OdDgSharedCellReference::afterLoad()
{
  OdDgGraphicsElement::afterLoad();
  try
  {
    registerWithDefinition();
  }
  catch (const OdError&)
  {
    // A name that leads to another kind of element: the reference stays
    // without a definition.
  }
}

void OdDgSharedCellReference::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  if (!attach)
  {
    try
    {
      registerWithDefinition();
    }
    catch (const OdError&)
    {
    }
  }
}

OdResult OdDgSharedCellReference::transformRecord(const OdGeMatrix3d& xform)
{
  return changeReference([&xform](Rec& r) {
    r.origin.transformBy(xform);
    r.transformation = linearPart(xform) * r.transformation;
    if (r.hasValidRange())
    {
      const OdGeExtents3d box = transformedBox(OdGeExtents3d(r.low, r.high), xform);
      r.low = box.minPoint();
      r.high = box.maxPoint();
    }
    return eOk;
  });
}

OdResult OdDgSharedCellReference::applyUnitScale(double factor)
{
  if (factor == 1.0)
    return eOk;
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  const OdResult r = transformRecord(OdGeMatrix3d::scaling(factor));
  if (r != eOk)
    return r;
  return OdDgGraphicsElement::applyUnitScale(factor);
}

void OdDgSharedCellReference::moveToModel(const OdDgElementId& modelId)
{
  odDgMoveToModelAdapting(*this, modelId, [this](double factor) { return applyUnitScale(factor); });
}

OdResult OdDgSharedCellReference::subGetGeomExtents(OdGeExtents3d& extents) const
{
  return extentsWith(referenceRecord(), extents);
}

OdResult OdDgSharedCellReference::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  // One the view does not show measures nothing there: the extents are
  // left as they were, and a cell holding it adds nothing for it.
  if (!isVisibleInView(view))
    return eOk;
  // The reference measures itself from its definition, which draws
  // elsewhere: in a view that it does not face, as plainly.
  if (view.isNull() || !displayHeader().getPropertyBit(12))
    return subGetGeomExtents(extents);
  // A view-independent reference faces the view: its transformation is
  // measured turned by the transposed view rotation, the camera's while the
  // view's camera is on (its camera block is then the view's own). The
  // record is not touched: the fields are measured as a copy.
  Rec r = referenceRecord();
  OdDgElementPtr v = view.openObject();
  if (!v.isNull())
  {
    const OdDgView* dgView = dynamic_cast<const OdDgView*>(v.get());
    if (!dgView)
      throw OdError(eNotThatKindOfClass);
    const std::array<double, 9> rows = dgView->isCameraOn() ? dgView->getCameraRotation() : dgView->getRotation();
    OdGeMatrix3d rt;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        rt(i, j) = rows[3 * j + i];
    r.setTransformation(r.transformation * rt);
  }
  return extentsWith(r, extents);
}

OdResult OdDgSharedCellReference::extentsWith(const Rec& r, OdGeExtents3d& extents) const
{
  const OdUInt32 cls = getElementClass();
  if (getInvisibleFlag() || cls == 5 || cls == 6 || r.classMap == 0 || r.instanceWord != 0)
    return eOk;
  OdDgSharedCellDefinitionPtr def;
  try
  {
    def = findDefinition();
  }
  catch (const OdError&)
  {
  }
  // Without its definition the reference draws nothing: the range it
  // stores is all that is known of it.
  if (def.isNull())
    return OdDgElement::subGetGeomExtents(extents);
  OdGeExtents3d inner;
  const OdResult res = def->getGeomExtents(inner);
  if (res != eOk)
    return res;
  // A placement a damaged record made unusable (not a number, infinite)
  // measures nothing.
  const OdGeExtents3d placed = transformedBox(inner, odDgSharedCellDrawPlacement(*this, r, nullptr));
  if (!placed.isValidExtents())
    return eInvalidExtents;
  extents = placed;
  return eOk;
}

OdResult OdDgSharedCellReference::axisScale(int axis, double* scale) const
{
  if (!scale)
    return eInvalidInput;
  const OdGeMatrix3d& m = referenceRecord().transformation;
  *scale = OdGeVector3d(m(0, axis), m(1, axis), m(2, axis)).length();
  return eOk;
}

OdResult OdDgSharedCellReference::setAxisScale(int axis, double scale)
{
  if (!std::isfinite(scale))
    return eInvalidInput;
  return changeReference([axis, scale](Rec& r) {
    OdGeVector3d v(r.transformation(0, axis), r.transformation(1, axis), r.transformation(2, axis));
    const double len = v.length();
    if (!(len > 1e-10) || !std::isfinite(len))
      return eInvalidInput;
    v *= scale / len;
    r.transformation(0, axis) = v.x;
    r.transformation(1, axis) = v.y;
    r.transformation(2, axis) = v.z;
    return eOk;
  });
}

OdResult OdDgSharedCellReference::getXScale(double* scale) const { return axisScale(0, scale); }
OdResult OdDgSharedCellReference::getYScale(double* scale) const { return axisScale(1, scale); }
OdResult OdDgSharedCellReference::getZScale(double* scale) const { return axisScale(2, scale); }
OdResult OdDgSharedCellReference::setXScale(double scale) { return setAxisScale(0, scale); }
OdResult OdDgSharedCellReference::setYScale(double scale) { return setAxisScale(1, scale); }
OdResult OdDgSharedCellReference::setZScale(double scale) { return setAxisScale(2, scale); }

namespace
{
constexpr OdUInt32 kAnnotationHandler = 0x57020000;
}

double OdDgSharedCellReference::getAnnotationScale() const
{
  for (const OdDgXAttributeEntry& x : getXAttributes(kAnnotationHandler))
  {
    if (x.data.size() < 8)
      break;
    double v;
    std::memcpy(&v, x.data.data(), 8);
    return std::isfinite(v) ? v : 1.0;
  }
  return 1.0;
}

bool OdDgSharedCellReference::isAnnotative() const
{
  const bool on = hasXAttribute(kAnnotationHandler);
  OdDgSharedCellDefinitionPtr def;
  try
  {
    def = findDefinition();
  }
  catch (const OdError&)
  {
  }
  return def.isNull() ? on : on && def->isAnnotative();
}

OdResult OdDgSharedCellReference::storeAnnotation(bool on, double scale)
{
  removeXAttributes(kAnnotationHandler);
  if (on)
  {
    OdDgByteArray data(8);
    OdByteWriter(data.data(), data.size()).doubleAt(0, scale);
    addXAttribute(kAnnotationHandler, 0, data);
  }
  return changeReference([on](Rec& r) { r.setOverride(Rec::kAnnotationBit, on); return eOk; });
}

OdResult OdDgSharedCellReference::setAnnotationScale(double scale)
{
  assertWriteEnabled();
  if (!(scale > 0.0) || !std::isfinite(scale))
    return eOk;
  const double old = getAnnotationScale();
  OdResult r = storeAnnotation(true, scale);
  if (r == eOk && old > 1e-10 && std::fabs(old - scale) > 1e-10)
    r = transformBy(OdGeMatrix3d::scaling(scale / old, getOrigin()));
  return r;
}

OdResult OdDgSharedCellReference::setAnnotative(bool on)
{
  assertWriteEnabled();
  if (on && !isAnnotative() && std::fabs(getAnnotationScale() - 1.0) <= 1e-10)
  {
    OdDgElementPtr m = getRootModelId().openObject();
    if (!m.isNull())
    {
      const OdDgModel* model = dynamic_cast<const OdDgModel*>(m.get());
      if (!model)
        throw OdError(eNotThatKindOfClass);
      return setAnnotationScale(model->getAnnotationScale());
    }
  }
  return storeAnnotation(on, getAnnotationScale());
}

namespace
{
void patchU16(OdDgByteArray& record, std::size_t at, OdUInt16 v)
{
  OdByteWriter(record.data(), record.size()).u16At(at, v);
}

void patchDouble(OdDgByteArray& record, std::size_t at, double v)
{
  OdByteWriter(record.data(), record.size()).doubleAt(at, v);
}

// The shared cell flags linkages (0x56EA) as the element holds them, their
// data without the linkage header.
std::vector<OdDgLinkageBytes> flagLinkages(const OdDgElement& e)
{
  std::vector<OdDgLinkageBytes> out;
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId))
    if (raw->size() >= 4)
      out.push_back(OdDgLinkageBytes(raw->begin() + 4, raw->end()));
  return out;
}
} // namespace

void OdDgSharedCellReference::writeRecord(OdDgByteArray& record) const
{
  // An unedited reference goes out exactly as it was read.
  if (!isChangedSinceLoad())
  {
    OdDgGraphicsElement::writeRecord(record);
    return;
  }
  OdDgSharedCellDefinitionPtr def;
  try
  {
    def = openDefinition(resolveDefinitionId());
  }
  catch (const OdError&)
  {
    // Something else under the definition's name: the stored values stay.
  }
  // Every written reference whose definition is found ends with a copy of
  // the definition's last flags linkage (its annotative bit among them).
  if (!def.isNull())
    takeFlagLinkagesOf(*def);
  // A reference that was never measured (one made here) also takes its
  // definition's range. Those read from files keep theirs: the program
  // that wrote them measured with rules of its own (text boxes, rounding
  // outwards).
  const Rec& stored = referenceRecord();
  const bool fresh = !def.isNull() && !stored.hasValidRange();
  OdDgGraphicsElement::writeRecord(record);
  const std::size_t at = Rec::kFieldsAt;
  if (def.isNull() || record.size() < at + Rec::kSize)
    return;
  patchU16(record, at + 6, computeClassMap());
  if (!fresh)
    return;
  // The range of the definition's geometry as it stands, in the
  // definition's own coordinates; empty when it shows nothing.
  OdGeExtents3d ext;
  if (def->getGeomExtents(ext) != eOk || !ext.isValidExtents())
    return;
  std::size_t pos = at + 8;
  for (const OdGePoint3d& p : {ext.minPoint(), ext.maxPoint()})
  {
    for (unsigned i = 0; i < 3; ++i)
      patchDouble(record, pos + 8 * i, p[i]);
    pos += 24;
  }
}

bool OdDgSharedCellReference::takeFlagLinkagesOf(const OdDgSharedCellDefinition& definition) const
{
  // Each of the definition's flags linkages replaces the one before: the
  // reference ends with a copy of the last.
  std::vector<OdDgLinkageBytes> wanted = flagLinkages(definition);
  if (wanted.size() > 1)
    wanted.erase(wanted.begin(), wanted.end() - 1);
  if (wanted == flagLinkages(*this))
    return false;
  // Written out, the reference is what it saves: its linkages follow
  // whatever mode it was opened in.
  OdDgSharedCellReference* self = const_cast<OdDgSharedCellReference*>(this);
  const OdDgOpenMode mode = openMode();
  self->setOpenMode(kDgForWrite);
  self->removeLinkages(OdDgSharedCellFlagsLinkageImpl::kPrimaryId);
  for (const OdDgLinkageBytes& d : wanted)
    self->addRawLinkage(OdDgSharedCellFlagsLinkageImpl::kPrimaryId, d.data(), d.size());
  self->setOpenMode(mode);
  return true;
}

void OdDgSharedCellReference::writeDefinitionState(OdDgByteArray& record) const
{
  OdDgSharedCellDefinitionPtr def;
  try
  {
    def = openDefinition(resolveDefinitionId());
  }
  catch (const OdError&)
  {
    // Something else under the definition's name: the stored values stay.
    return;
  }
  // A definition as it was read gives what the file already holds.
  if (def.isNull() || !def->isChangedSinceLoadWithElements())
    return;
  const std::size_t at = Rec::kFieldsAt;
  if (takeFlagLinkagesOf(*def))
    writeRecordForStoring(record);
  if (record.size() < at + Rec::kSize)
    return;
  patchU16(record, at + 6, computeClassMap());
  OdGePoint3d low(1e20, 1e20, 1e20), high(-1e20, -1e20, -1e20);
  OdGeExtents3d ext;
  if (def->getGeomExtents(ext) == eOk && ext.isValidExtents())
  {
    low = ext.minPoint();
    high = ext.maxPoint();
  }
  std::size_t pos = at + 8;
  for (const OdGePoint3d& p : {low, high})
  {
    for (unsigned i = 0; i < 3; ++i)
      patchDouble(record, pos + 8 * i, p[i]);
    pos += 24;
  }
}

void odDgRegisterSharedCellSaveHooks(OdDgElementTypeTable& table)
{
  OdDgKindHooks definition;
  definition.recordWritten = [](const OdDgElement& element, OdDgByteArray& record) {
    if (const OdDgSharedCellDefinition* d = dynamic_cast<const OdDgSharedCellDefinition*>(&element))
      d->writeCurrentRange(record);
  };
  table.registerKindHooks(34, definition);
  OdDgKindHooks reference;
  reference.recordWritten = [](const OdDgElement& element, OdDgByteArray& record) {
    if (const OdDgSharedCellReference* r = dynamic_cast<const OdDgSharedCellReference*>(&element))
      r->writeDefinitionState(record);
  };
  table.registerKindHooks(35, reference);
}
