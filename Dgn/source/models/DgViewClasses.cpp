#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>

#include "remapping/DgCloneRemap.h"
#include "database/DgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "models/DgViewGroupRecord.h"
#include "models/DgViewRecord.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "storage/DgDeferredLoading.h"
#include "storage/DgRecordTypeRules.h"
#include "storage/DgReportingFiler.h"
#include "models/DgViewLoadRules.h"
#include "models/DgViewClasses.h"
#include "models/DgModelOperations.h"
#include "storage/DgElementIterator.h"
#include "models/DgModelViewLists.h"

#include "displaystyles/DgDisplayStyleRecord.h"

namespace
{
constexpr OdUInt32 kNameKey = 1;
// View groups and views are complex records: a 32-bit component count
// comes first in their own data.
constexpr std::size_t kComponentCountSize = 4;

// The fields of a view, or the defaults for a new view without any.
CDGView readView(const OdDgElement& e, bool strict)
{
  CDGView v;
  const OdDgByteArray& r = e.recordBytes();
  if (r.empty() && !strict)
    return v;
  v.readRecord(r);
  return v;
}

// The own data with new fields in place: the component count stays, bytes
// behind the fields stay.
OdDgByteArray withFields(const OdDgByteArray& old, const OdDgByteArray& fields)
{
  OdDgByteArray out(kComponentCountSize, 0);
  std::copy_n(old.begin(), std::min(old.size(), kComponentCountSize), out.begin());
  out.insert(out.end(), fields.begin(), fields.end());
  const std::size_t behind = kComponentCountSize + fields.size();
  if (old.size() > behind)
    out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(behind), old.end());
  return out;
}
typedef std::array<double, 9> Matrix3;  // row by row

// The right-hand rotation by `angle` about the coordinate axis `axis`
// (0 x, 1 y, 2 z); a negative axis is the same rotation by -angle.
Matrix3 rotation(int axis, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  switch (axis)
  {
  case 0:
    return {{1, 0, 0, 0, c, -s, 0, s, c}};
  case 1:
    return {{c, 0, s, 0, 1, 0, -s, 0, c}};
  default:
    return {{c, -s, 0, s, c, 0, 0, 0, 1}};
  }
}

Matrix3 product(const Matrix3& a, const Matrix3& b)
{
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return r;
}
} // namespace

// ---------------------------------------------------------------------------
// Views

namespace
{
// New view groups and views carry the header values the files hold for
// them: level entry 1 and 0x0C40 (views also 0x4000) in the header flag
// word, whose bits 6 to 8 hold 1. The complex bit is the caller's: a group
// is complex at once, a view when it gets its first component.
void setViewHeaderDefaults(OdDgElementHeader& header, CDGDispHeader& disp, OdUInt16 extra)
{
  header.flags = static_cast<OdUInt16>((header.flags & ~0x01C0u) | 0x0C40u | extra);
  disp.flags = header.flags;
  header.levelOrSubtype = disp.levelEntryId = 1;
}
} // namespace

OdDgView::OdDgView()
{
  initNewRecord(98, 0, false);
  // The record itself is made by the first change.
  setViewHeaderDefaults(m_header, m_disp, 0x4000);
}

CDGView OdDgView::fields() const
{
  return fieldsRead();
}

const CDGView& OdDgView::fieldsRead() const
{
  // Read again only when the record changed (by any road: a setter, a
  // copy, a read), which the comparison of its bytes tells.
  if (!m_fieldsRead || m_fieldsRecord != recordBytes())
  {
    auto read = std::make_shared<const CDGView>(readView(*this, false));
    m_fieldsRecord = recordBytes();
    m_fieldsRead = std::move(read);
  }
  return *m_fieldsRead;
}

template <class F> bool OdDgView::change(F f)
{
  assertWriteEnabled();
  CDGView v = readView(*this, false);
  if (!f(v))
    return false;
  const OdDgByteArray record = odDgRecordWithOwnData(*this, withFields(odDgElementOwnData(*this), v.writeFields()));
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
  return true;
}

void OdDgView::applyDisplayStyle(const OdDgDisplayStyleTableRecord& style)
{
  change([&](CDGView& v) {
    style.applyToView(&v);
    return true;
  });
}

OdString OdDgView::getName() const
{
  return getStringLinkageText(kNameKey);
}

void OdDgView::setName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kNameKey, name);
}

OdUInt16 OdDgView::getIndex() const
{
  return fieldsRead().getIndex();
}

OdResult OdDgView::setIndex(OdUInt16 index)
{
  if (index != 0xFFFF && index > 7)
    return eInvalidInput;
  change([&](CDGView& v) { return v.setIndex(index) == 0; });
  return eOk;
}

OdInt32 OdDgView::getModelIndex() const
{
  return fieldsRead().getModelIndex();
}

void OdDgView::setModelIndex(OdInt32 entryId)
{
  // The models that list the view, or its group, follow the change.
  const OdInt32 before = getModelIndex();
  OdDgViewGroupPtr group;
  if (before != entryId && database())
    group = OdDgViewGroup::cast(storedOwnerId().isNull() ? nullptr : storedOwnerId().openObject().get());
  const OdInt32 groupBefore = group.isNull() ? -1 : group->getModelIndex();
  change([&](CDGView& v) {
    v.setModelIndex(entryId);
    return true;
  });
  if (before == entryId || !database())
    return;
  if (!group.isNull())
    odDgModelRefileViewGroup(*group, groupBefore);
  else
    odDgModelRefileView(*this, before);
}

bool OdDgView::getViewOn() const
{
  return fieldsRead().getViewOn();
}

void OdDgView::setViewOn(bool on)
{
  change([&](CDGView& v) {
    v.setViewOn(on);
    return true;
  });
}

bool OdDgView::isNamedView() const
{
  return fieldsRead().isNamedView();
}

bool OdDgView::isCameraOn() const
{
  return fieldsRead().isCameraOn();
}

void OdDgView::setCameraOn(bool on)
{
  change([&](CDGView& v) {
    v.setCameraOn(on);
    return true;
  });
}

OdDgViewCamera OdDgView::getCamera() const
{
  CDGView v = fields();
  if (v.isCameraOn())
    v.deriveCameraData();
  return v.getCamera();
}

void OdDgView::setCamera(const OdDgViewCamera& camera)
{
  change([&](CDGView& v) {
    if (v.isCameraOn())
      v.deriveCameraData();
    v.setCamera(camera);
    return true;
  });
}

OdUInt32 OdDgView::getFlags1() const
{
  return fieldsRead().getFlags1();
}

OdUInt32 OdDgView::getFlags2() const
{
  return fieldsRead().getFlags2();
}

OdUInt32 OdDgView::getRenderMode() const
{
  return fieldsRead().getRenderMode();
}

void OdDgView::setRenderMode(OdUInt32 mode)
{
  change([&](CDGView& v) {
    v.setRenderMode(mode);
    return true;
  });
}

bool OdDgView::getViewFlag(int bit) const
{
  return fieldsRead().getFlag1Bit(bit);
}

void OdDgView::setViewFlag(int bit, bool on)
{
  if (bit >= 0 && bit < 32)
    setViewFlags(1u << bit, on ? 1u << bit : 0u);
}

void OdDgView::setViewFlags(OdUInt32 mask, OdUInt32 values)
{
  // The render mode's bits are no switches.
  mask &= ~(0x3Fu << 23);
  if (mask == 0)
    return;
  change([&](CDGView& v) {
    v.setFlag1Bits(mask, values);
    return true;
  });
}

bool OdDgView::getViewFlagB(int bit) const
{
  return fieldsRead().getFlag2Bit(bit);
}

void OdDgView::setViewFlagB(int bit, bool on)
{
  if (bit >= 0 && bit < 32)
    setViewFlagsB(1u << bit, on ? 1u << bit : 0u);
}

void OdDgView::setViewFlagsB(OdUInt32 mask, OdUInt32 values)
{
  if (mask == 0)
    return;
  change([&](CDGView& v) {
    v.setFlag2Bits(mask, values);
    return true;
  });
}

void OdDgView::changeFields(const std::function<void(CDGView&)>& edit)
{
  change([&](CDGView& v) {
    edit(v);
    return true;
  });
}

std::array<OdInt64, 4> OdDgView::getWindowRectangle() const
{
  return fieldsRead().getDeviceRectangle();
}

void OdDgView::setWindowRectangle(const std::array<OdInt64, 4>& rectangle)
{
  change([&](CDGView& v) {
    v.setDeviceRectangle(rectangle);
    return true;
  });
}

OdDgElementId OdDgView::getModelId() const
{
  OdDgDatabase* db = database();
  if (!db)
    return OdDgElementId();
  OdDgModelTablePtr models = db->getModelTable();
  if (models.isNull())
    return OdDgElementId();
  const OdInt32 index = getModelIndex();
  for (const OdDgElementId& id : models->members())
  {
    OdDgModelPtr m = OdDgModel::cast(id.isNull() || id.isErased() ? nullptr : id.openObject().get());
    if (!m.isNull() && static_cast<OdInt32>(m->getEntryId()) == index)
      return id;
  }
  return OdDgElementId();
}

void OdDgView::add(OdDgElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  assertWriteEnabled(false);
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNotInDatabase);
  if (element->elementId().isNull())
    db->addElement(element, 0, elementId());
  else
    element->storeOwnerId(elementId());
  appendChildId(element->elementId());
  // A view with components is complex, as stored views are: its fields
  // (with the component count before them) are in place, so that a saved
  // view keeps its level mask.
  if (!isComplex())
  {
    if (recordBytes().size() < CDGView::kFieldsAt)
      change([](CDGView&) { return true; });
    m_header.flags = static_cast<OdUInt16>(m_header.flags | OdDgRecord::kComplexFlag);
    m_disp.flags = m_header.flags;
    syncHeaderBytes();
  }
}

void OdDgView::getOrthographyVisibleBox(std::array<double, 3>& minimum, std::array<double, 3>& maximum) const
{
  fields().getOrthographyVisibleBox(minimum, maximum);
}

void OdDgView::setOrthographyVisibleBox(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum)
{
  change([&](CDGView& v) {
    v.setOrthographyVisibleBox(minimum, maximum);
    v.setViewParametersDirty(true);
    return true;
  });
}

double OdDgView::getOrthographyFrontClippingDistance() const
{
  return fieldsRead().getOrthographyFrontClippingDistance();
}

double OdDgView::getOrthographyBackClippingDistance() const
{
  return fieldsRead().getOrthographyBackClippingDistance();
}

void OdDgView::setOrthographyFrontClippingDistance(double distance)
{
  change([&](CDGView& v) {
    v.setOrthographyFrontClippingDistance(distance);
    v.setViewParametersDirty(true);
    return true;
  });
}

void OdDgView::setOrthographyBackClippingDistance(double distance)
{
  change([&](CDGView& v) {
    v.setOrthographyBackClippingDistance(distance);
    v.setViewParametersDirty(true);
    return true;
  });
}

std::array<double, 9> OdDgView::getRotation() const
{
  return fieldsRead().getRotation();
}

OdResult OdDgView::applyUnitScale(double factor)
{
  OdResult result = eOk;
  change([&](CDGView& v) {
    if (v.applyUnitScale(factor) != 0)
    {
      result = eInvalidInput;
      return false;
    }
    return true;
  });
  // A view's own ACS moves with it; one taken from the model follows the
  // model.
  if (result == eOk && hasXAttribute(0x57170001))
  {
    const OdGePoint3d o = getAcsOrigin();
    setAcsOrigin(OdGePoint3d(o.x * factor, o.y * factor, o.z * factor));
  }
  if (result != eOk)
    return result;
  return OdDgElement::applyUnitScale(factor);
}

void OdDgView::setRotation(const std::array<double, 9>& rotation)
{
  change([&](CDGView& v) {
    v.setRotation(rotation);
    return true;
  });
}

std::array<double, 4> OdDgView::getScreenFraction() const
{
  return fieldsRead().getScreenFraction();
}

OdResult OdDgView::setScreenFraction(const std::array<double, 4>& fraction)
{
  OdResult result = eOk;
  change([&](CDGView& v) {
    if (v.setScreenFraction(fraction) != 0)
    {
      result = eInvalidInput;
      return false;
    }
    return true;
  });
  return result;
}

std::array<double, 3> OdDgView::getOrigin() const
{
  return fieldsRead().getOrigin();
}

std::array<double, 3> OdDgView::getDelta() const
{
  return fieldsRead().getDelta();
}

bool OdDgView::fitToExtents(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum)
{
  return change([&](CDGView& v) { return v.fitToExtents(minimum, maximum); });
}

bool OdDgView::fitToModel()
{
  OdDgModelPtr model = OdDgModel::cast(getRootModelId().openObject().get());
  OdDgDatabase* db = database();
  if (model.isNull() && db)
  {
    OdDgModelTablePtr models = db->getModelTable();
    const OdInt32 index = getModelIndex();
    for (const OdDgElementId& id : models.isNull() ? std::vector<OdDgElementId>() : models->members())
    {
      OdDgModelPtr m = OdDgModel::cast(id.isNull() || id.isErased() ? nullptr : id.openObject().get());
      if (!m.isNull() && static_cast<OdInt32>(m->getEntryId()) == index)
      {
        model = m;
        break;
      }
    }
  }
  if (model.isNull())
    return false;
  // The model's box as this view shows it (its clip volume, references
  // and rasters included); a view outside the database takes the model's
  // own box.
  OdGeExtents3d extents;
  OdGeExtents3d box;
  const OdResult found =
      elementId().isNull() ? model->getGeomExtents(box) : model->getGeomExtentsForView(elementId(), box);
  if (found == eOk && box.isValidExtents())
    extents = box;
  // A sheet shows its paper: an empty sheet is fitted to it, a drawn one
  // to its content and the paper together.
  if (model->getType() == 1)
  {
    OdGeExtents3d paper;
    if (model->getSheetBoundaryExtents(paper) == eOk)
    {
      if (extents.isValidExtents())
        extents.addExt(paper);
      else
        extents = paper;
    }
  }
  if (!extents.isValidExtents())
    return false;
  const OdGePoint3d& lo = extents.minPoint();
  const OdGePoint3d& hi = extents.maxPoint();
  return fitToExtents({{lo.x, lo.y, lo.z}}, {{hi.x, hi.y, hi.z}});
}

// ---------------------------------------------------------------------------
// Camera and orthography

namespace
{
CDGView viewFields(const OdDgView& view)
{
  return view.fields();
}
typedef const std::array<double, 3>& Point3;
typedef const std::array<double, 4>& Rect4;
typedef const std::array<double, 9>& Rows9;
} // namespace

std::array<double, 3> OdDgView::getCameraPosition() const { return viewFields(*this).getCameraPosition(); }
std::array<double, 9> OdDgView::getCameraRotation() const { return viewFields(*this).getCameraRotation(); }
double OdDgView::getCameraFocalLength() const { return viewFields(*this).getCameraFocalLength(); }
std::array<double, 4> OdDgView::getCameraVisibleRectangle() const { return viewFields(*this).getCameraVisibleRectangle(); }
double OdDgView::getCameraFrontClippingDistance() const { return viewFields(*this).getCameraFrontClippingDistance(); }
double OdDgView::getCameraBackClippingDistance() const { return viewFields(*this).getCameraBackClippingDistance(); }
double OdDgView::getCameraLensAngle() const { return viewFields(*this).getCameraLensAngle(); }
std::array<double, 9> OdDgView::getOrthographyRotation() const { return viewFields(*this).getOrthographyRotation(); }
std::array<double, 3> OdDgView::getOrthographyPosition() const { return viewFields(*this).getOrthographyPosition(); }

// Each setter checks on a copy first, so that a refused value leaves the
// record and its modified state alone.
#define DG_VIEW_SETTER(Name, Type)                                                 \
  void OdDgView::Name(Type value)                                                  \
  {                                                                                \
    CDGView probe = fields();                                                      \
    probe.Name(value);                                                             \
    change([&](CDGView& v) {                                                       \
      v.Name(value);                                                               \
      v.setViewParametersDirty(true);                                              \
      return true;                                                                 \
    });                                                                            \
  }
DG_VIEW_SETTER(setCameraPosition, Point3)
DG_VIEW_SETTER(setCameraRotation, Rows9)
DG_VIEW_SETTER(setCameraFocalLength, double)
DG_VIEW_SETTER(setCameraVisibleRectangle, Rect4)
DG_VIEW_SETTER(setCameraFrontClippingDistance, double)
DG_VIEW_SETTER(setCameraBackClippingDistance, double)
DG_VIEW_SETTER(setCameraLensAngle, double)
DG_VIEW_SETTER(setOrthographyRotation, Rows9)
DG_VIEW_SETTER(setOrthographyPosition, Point3)
#undef DG_VIEW_SETTER

OdDgViewParameters OdDgView::getViewParameters() const
{
  CDGView v = fields();
  OdDgViewParameters p = v.getViewParameters();
  p.displayStyleId = getDisplayStyleId();
  return p;
}

bool OdDgView::commitViewParameters(const OdDgViewParameters& parameters)
{
  // The style is the view's X-attribute, not part of the record: the
  // record compares the rest, and the style is set here when it differs.
  const OdDgElementId style = getDisplayStyleId();
  OdDgViewParameters rest = parameters;
  rest.displayStyleId = OdDgElementId();
  bool perspective = parameters.perspective;
  change([&](CDGView& v) {
    v.getViewParameters();
    v.setViewParameters(rest);
    perspective = v.commitViewParameters();
    return true;
  });
  if (parameters.displayStyleId != style)
    setDisplayStyleId(parameters.displayStyleId);
  return perspective;
}

// ---------------------------------------------------------------------------
// View groups

OdDgViewGroup::OdDgViewGroup()
{
  initNewRecord(97, 0, false);
  // Complex, as stored groups are: the component count and the default
  // fields come first, so that a saved group keeps its views.
  const OdUInt16 recordFlags = m_recordFlags;
  setViewHeaderDefaults(m_header, m_disp, 0);
  m_header.flags = static_cast<OdUInt16>(m_header.flags | OdDgRecord::kComplexFlag);
  m_disp.flags = m_header.flags;
  syncHeaderBytes();
  rebuildOwnFields(CDGViewGroup::kFieldsAt - kComponentCountSize,
                   withFields(OdDgByteArray(), CDGViewGroup().writeFields()));
  m_recordFlags = recordFlags;
}

CDGViewGroup OdDgViewGroup::fields() const
{
  CDGViewGroup g;
  if (!recordBytes().empty())
    g.readRecord(recordBytes());
  // The first view-order linkage that holds the order counts; one of
  // another array id is passed over.
  for (const OdDgLinkageBytes* order : linkages().linkages(CDGViewGroup::kViewOrderLinkageId))
    if (order && g.applyViewOrderLinkage(*order))
      break;
  return g;
}

OdString OdDgViewGroup::getName() const
{
  return getStringLinkageText(kNameKey);
}

void OdDgViewGroup::setName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kNameKey, name);
}

OdSmartPtr<OdDgElementIterator> OdDgViewGroup::createIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateElementIterator(&childIds(), atBeginning, skipErased);
}

std::vector<OdDgElementId> OdDgViewGroup::getViewIds() const
{
  std::vector<OdDgElementId> out;
  for (OdDgElementIteratorPtr it = createIterator(); !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    if (id.isNull())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e.isNull() && e->isKindOf(OdDgView::desc()))
      out.push_back(id);
  }
  return out;
}

OdDgElementId OdDgViewGroup::getViewAt(OdUInt16 index) const
{
  for (const OdDgElementId& id : getViewIds())
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    try
    {
      if (!view.isNull() && view->getIndex() == index)
        return id;
    }
    catch (const OdError&)
    {
      // A view record too short for its fields has no index.
    }
  }
  return OdDgElementId();
}

OdDgElementId OdDgViewGroup::getAt(OdUInt16 index) const
{
  for (OdDgElementIteratorPtr it = createIterator(); !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    if (id.isNull())
      continue;
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    if (view.isNull())
      throw OdError(eNotThatKindOfClass);
    try
    {
      if (view->getIndex() == index)
        return id;
    }
    catch (const OdError&)
    {
      // A view record too short for its fields has no index.
    }
  }
  return OdDgElementId();
}

OdInt32 OdDgViewGroup::getModelIndex() const
{
  std::vector<std::pair<OdUInt16, OdInt32>> views;
  for (const OdDgElementId& id : getViewIds())
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    if (view.isNull())
      continue;
    try
    {
      const CDGView& v = view->fieldsRead();
      views.emplace_back(v.getIndex(), v.getModelIndex());
    }
    catch (const OdError&)
    {
    }
  }
  return CDGViewGroup::modelIndexOf(views);
}

OdUInt32 OdDgViewGroup::getLevelEntryId() const
{
  return fields().getLevelEntryId();
}

OdUInt32 OdDgViewGroup::getLineStyle() const
{
  return fields().getLineStyle();
}

OdUInt32 OdDgViewGroup::getLineWeight() const
{
  return fields().getLineWeight();
}

OdUInt32 OdDgViewGroup::getColor() const
{
  return fields().getColor();
}

std::vector<OdUInt8> OdDgViewGroup::getViewOrder() const
{
  return fields().getViewOrder();
}

template <class F> void OdDgViewGroup::change(F f)
{
  assertWriteEnabled();
  CDGViewGroup g = fields();
  f(g);
  const OdDgByteArray record =
      odDgRecordWithOwnData(*this, withFields(odDgElementOwnData(*this), g.writeFields()));
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
}

void OdDgViewGroup::setLevelEntryId(OdUInt32 level)
{
  change([&](CDGViewGroup& g) { g.setLevelEntryId(level); });
}

void OdDgViewGroup::setLineStyle(OdUInt32 style)
{
  change([&](CDGViewGroup& g) { g.setLineStyle(style); });
}

void OdDgViewGroup::setLineWeight(OdUInt32 weight)
{
  change([&](CDGViewGroup& g) { g.setLineWeight(weight); });
}

void OdDgViewGroup::setColor(OdUInt32 color)
{
  change([&](CDGViewGroup& g) { g.setColor(color); });
}

OdUInt32 OdDgViewGroup::getViewGroupValue() const
{
  return fields().getViewGroupValue();
}

void OdDgViewGroup::setViewGroupValue(OdUInt32 value)
{
  change([&](CDGViewGroup& g) { g.setViewGroupValue(value); });
}

OdString OdDgViewGroup::getDescription() const
{
  return getStringLinkageText(2);
}

void OdDgViewGroup::setDescription(const OdString& text)
{
  assertWriteEnabled();
  setStringLinkageText(2, text);
}

OdResult OdDgViewGroup::setViewOrder(const std::vector<OdUInt8>& order)
{
  assertWriteEnabled();
  CDGViewGroup g = fields();
  if (g.setViewOrder(order) != 0)
    return eInvalidInput;
  std::vector<std::pair<OdUInt16, bool>> views;
  for (const OdDgElementId& id : getViewIds())
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    try
    {
      views.emplace_back(view->getIndex(), view->getViewOn());
    }
    catch (const OdError&)
    {
      // A view too short for its fields is left out of the order.
    }
  }
  const OdDgLinkageBytes linkage = g.makeViewOrderLinkage(views);
  removeLinkages(CDGViewGroup::kViewOrderLinkageId);
  if (linkage.size() > 4)
    addRawLinkage(CDGViewGroup::kViewOrderLinkageId, linkage.data() + 4, linkage.size() - 4);
  return eOk;
}

void OdDgViewGroup::add(OdDgView* view)
{
  if (!view)
    throw OdError(eNullObjectPointer);
  assertWriteEnabled();
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNotInDatabase);
  std::vector<OdUInt16> indexes;
  for (const OdDgElementId& id : getViewIds())
  {
    OdDgViewPtr other = OdDgView::cast(id.openObject().get());
    try
    {
      indexes.push_back(other->getIndex());
    }
    catch (const OdError&)
    {
    }
  }
  if (view->getIndex() == 0)
  {
    const OdUInt16 next = CDGViewGroup::nextFreeViewIndex(indexes, !indexes.empty());
    if (view->setIndex(next) != eOk)
      throw OdError(eInvalidInput);      // a group holds eight numbered views at most
  }
  const OdInt32 before = getModelIndex();
  if (view->elementId().isNull())
    db->addElement(view, 0, elementId());
  else
    view->storeOwnerId(elementId());
  appendChildId(view->elementId());
  // A first numbered view decides the model the group shows.
  odDgModelRefileViewGroup(*this, before);
}

OdDgElementId OdDgViewGroup::getModelId() const
{
  const OdInt32 index = getModelIndex();
  OdDgDatabase* db = database();
  if (index == -1 || !db)
    return OdDgElementId();
  return odDgModelTableGetAtEntryId(db, static_cast<OdUInt32>(index));
}

void OdDgViewGroup::setModel(const OdDgElementId& modelId)
{
  if (modelId.isNull())
    throw OdError(eNullObjectId);
  if (modelId.isErased())
    throw OdError(eWasErased);
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  if (model.isNull())
    throw OdError(eNotThatKindOfClass);
  bool numbered = false;
  for (const OdDgElementId& id : getViewIds())
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    try
    {
      if (view->getIndex() == 0xFFFF)
        continue;
      view->setModelIndex(static_cast<OdInt32>(model->getEntryId()));
      view->storeModelId(modelId);
      numbered = true;
    }
    catch (const OdError&)
    {
    }
  }
  // The group's model is that of its numbered views: without one it would
  // still show none, which no model can list as its own.
  if (!numbered)
    throw OdError(eInvalidInput);
}

bool OdDgViewGroup::hasViewsOfSeveralModels() const
{
  bool first = true;
  OdDgElementId shown;
  for (OdDgElementIteratorPtr it = createIterator(); !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    if (id.isNull())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      throw OdError(eNotThatKindOfClass);
    // Children of other kinds do not occur in groups this library builds;
    // they show no model and are passed over.
    OdDgViewPtr view = OdDgView::cast(e.get());
    if (view.isNull())
      continue;
    OdDgElementId model;
    try
    {
      model = view->getModelId();
    }
    catch (const OdError&)
    {
      // A view record too short for its fields shows no model.
      continue;
    }
    if (first)
      shown = model;
    else if (model != shown)
      return true;
    first = false;
  }
  return false;
}

void OdDgViewGroup::setUpStandardViews(const std::array<OdUInt16, 4>& a, const std::array<OdUInt16, 4>& b)
{
  const double q = std::atan(1.0), h = 2.0 * q, pi = 4.0 * q;
  enum
  {
    X = 0,
    Y = 1,
    Z = 2
  };
  const Matrix3 identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  // Rotations about the negative axes are those by the opposite angle.
  const Matrix3 rotations[8] = {
    identity,
    product(rotation(X, -q), rotation(Z, q)),
    rotation(X, -h),
    product(rotation(Z, -h), rotation(Y, -h)),
    identity,
    product(rotation(X, -q), rotation(Z, -q)),
    product(rotation(X, h), rotation(Y, pi)),
    product(rotation(Z, h), rotation(Y, h)),
  };
  const std::array<OdUInt16, 4> windows[4] = {
    a, {{b[0], a[1], b[2], a[3]}}, {{a[0], b[1], a[2], b[3]}}, b};
  const std::array<double, 4> fractions[4] = {
    {{0, 0, 0.5, 0.5}}, {{0.5, 0, 1, 0.5}}, {{0, 0.5, 0.5, 1}}, {{0.5, 0.5, 1, 1}}};
  std::size_t i = 0;
  for (const OdDgElementId& id : childIds())
  {
    if (i > 7)
      break;
    if (id.isNull() || id.isErased())
      continue;
    const std::size_t at = i++;
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    if (view.isNull())
      continue;
    view->change([&](CDGView& v) {
      if (at < 4)
      {
        v.setWindowRectangle(windows[at]);
        v.setScreenFraction(fractions[at]);
      }
      v.setRotation(rotations[at]);
      return true;
    });
  }
}

// ---------------------------------------------------------------------------
// View group: fitting, the view-order linkage and copies

bool OdDgViewGroup::acceptsChild(const OdRxClass* cls)
{
  return cls && OdDgView::desc() && cls->isDerivedFrom(OdDgView::desc());
}

void OdDgViewGroup::fitAllViews()
{
  for (const OdDgElementId& id : getViewIds())
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    if (view.isNull())
      continue;
    try
    {
      view->fitToModel();
    }
    catch (const OdError&)
    {
      // A view whose record cannot be read keeps its volume; the others
      // are still fitted.
    }
  }
}

void OdDgViewGroup::rebuildViewOrderLinkage()
{
  assertWriteEnabled();
  writeViewOrderLinkage();
}

void OdDgViewGroup::prepareForSave()
{
  // Only a group that is new or whose views changed: the drawing programs
  // list views in the linkages of the files they write whose on switch is
  // clear, so an unchanged group keeps the list it was read with.
  bool changed = isNewElement() || isChangedSinceLoad();
  for (const OdDgElementId& id : childIds())
  {
    if (changed)
      break;
    if (id.isNull() || id.isErased() || !id.isLoaded())
      continue;
    OdDgElementPtr view = id.openObject();
    changed = view.get() && (view->isNewElement() || view->isChangedSinceLoad());
  }
  if (changed)
    writeViewOrderLinkage();
}

void OdDgViewGroup::writeViewOrderLinkage()
{
  const CDGViewGroup g = fields();
  std::vector<std::pair<OdUInt16, bool>> views;
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    // A view not loaded yet: the stored linkage stays as it is.
    if (!id.isLoaded())
      return;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      return;
    OdDgViewPtr view = OdDgView::cast(e.get());
    if (view.isNull())
      continue;
    try
    {
      views.emplace_back(view->getIndex(), view->getViewOn());
    }
    catch (const OdError&)
    {
    }
  }
  const OdDgLinkageBytes linkage = g.makeViewOrderLinkage(views);
  const std::vector<const OdDgLinkageBytes*> stored = linkages().linkages(CDGViewGroup::kViewOrderLinkageId);
  if (stored.size() == 1 && stored.front() && *stored.front() == linkage)
    return;
  removeLinkages(CDGViewGroup::kViewOrderLinkageId);
  if (linkage.size() > 4)
    addRawLinkage(CDGViewGroup::kViewOrderLinkageId, linkage.data() + 4, linkage.size() - 4);
}

void OdDgViewGroup::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  for (const OdDgElementId& id : childIds())
    if (!id.isNull())
      report(id);
  OdDgDatabase* db = database();
  if (!db)
    return;
  const CDGViewGroup g = fields();
  OdDgReportingFilerPtr filer = OdDgReportingFiler::createObject(db, report);
  OdDgDatabase::collectLevelForClone(g.getLevelEntryId(), db, filer.get());
  // The standard line codes and the by-level and by-cell values name no
  // record; the operation passes over them.
  OdDgDatabase::collectLineStyleForClone(g.getLineStyle(), db, filer.get());
}

void OdDgViewGroup::translateReferences(OdDgIdMapping& mapping)
{
  change([&](CDGViewGroup& g) {
    g.setLevelEntryId(odDgRemapLevelEntryId(mapping, g.getLevelEntryId()));
    g.setLineStyle(static_cast<OdUInt32>(odDgRemapLineStyleEntryId(mapping, static_cast<OdInt32>(g.getLineStyle()))));
    g.setColor(OdDgDatabase::remapColorIndex(g.getColor(), &mapping));
  });
}

namespace
{
// The view number sits from where the header (and a complex record's child
// count) ends; the name is in the string linkage.
void readViewName(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size, const OdDgXAttributeChunk*,
                  OdString& name, OdUInt32& number, bool&)
{
  OdByteReader reader(record, size);
  reader.seek(h.headSize() + (h.isComplex() ? 4 : 0) + 232);
  number = reader.readU32();
  name = readNameFromStringLinkage(h, record, size);
}

OdDgUnloadedRecordRule viewGroupRule()
{
  OdDgUnloadedRecordRule rule;
  rule.loadsAtOnce = true;
  return rule;
}

OdDgUnloadedRecordRule viewRule()
{
  OdDgUnloadedRecordRule rule;
  rule.readName = &readViewName;
  return rule;
}

const OdDgUnloadedRecordRule kViewGroupRule = viewGroupRule();
const OdDgUnloadedRecordRule kViewRule = viewRule();
} // namespace

void odDgRegisterViewLoadRules(std::vector<std::function<void()>>& undo)
{
  odDgSetUnloadedRecordRule(97, &kViewGroupRule, undo);
  odDgSetUnloadedRecordRule(98, &kViewRule, undo);
}
