// The settings of a raster attachment: its texts, its placement (kept by
// the geometry component and, for origin and extent, by the record's own
// fields too) and its rendering switches and colours (kept by the
// rendering component).
#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "OdError.h"
#include "OdByteReader.h"
#include "OdGiGeometry.h"
#include "record/DgRecordBytes.h"
#include "record/DgRecordView.h"
#include "references/DgRasterAttachmentFields.h"
#include "references/DgRasterComponentElements.h"
#include "tables/DgTableRecord.h"

namespace
{
// Each key names one text of the attachment, and the getter and setter of a text must use the same
// key or the text written is not the one read back.
constexpr OdUInt32 kFileNameKey = 3;
constexpr OdUInt32 kName4Key = 4;
constexpr OdUInt32 kName2Key = 2;
// Lengths at or below this count as zero. It is tested both on raw vectors and on normalised ones,
// where a usable direction has length 1 and so lies far above it.
constexpr double kZeroLength = 1e-10;
const double kPi = 3.14159265358979323846;

using OdDgRasterAttachmentFields::FixedFields;
using OdDgRasterAttachmentFields::changedFixedFields;
using OdDgRasterAttachmentFields::readFixedFields;

// Whether u runs along +X and v along +Y, exactly.
bool isPlainPair(const OdGeVector3d& u, const OdGeVector3d& v)
{
  // The comparison has no tolerance: a v.x of 1e-15 already makes the pair not plain, and so does
  // a zero or negative length along either axis.
  return u.x > 0.0 && u.y == 0.0 && u.z == 0.0 && v.x == 0.0 && v.y > 0.0 && v.z == 0.0;
}

// The normal of the image plane and whether it is the Z axis; a degenerate
// pair counts as lying in the XY plane.
OdGeVector3d imageNormal(const OdGeVector3d& u, const OdGeVector3d& v, bool& alongZ)
{
  // Normalising first makes the cross product's length the sine of the angle between the vectors,
  // whatever the pixel size. Raw vectors of length 1e-6 would give at most 1e-12 and pass for
  // parallel under the test below.
  const OdGeVector3d nu = u.normal(), nv = v.normal();
  OdGeVector3d n = nu.crossProduct(nv);
  if (n.length() <= kZeroLength)
    n = OdGeVector3d::kZAxis;
  n.normalize();
  // A mirrored pair, with v clockwise from u in the XY plane, has the normal -Z. It is not along Z
  // in this sense, so its own normal is returned.
  alongZ = n.isEqualTo(OdGeVector3d::kZAxis);
  return alongZ ? OdGeVector3d::kZAxis : n;
}

// Angle in radians from a reference direction to u, measured about the image normal. With u =
// (0,2,0) and v = (-2,0,0) the normal is +Z, the reference is X and the result is pi/2. Outside
// the XY plane there is no natural zero direction, so some perpendicular of the normal serves as
// reference. A zero u gives 0.
double rotationOf(const OdGeVector3d& u, const OdGeVector3d& v)
{
  bool alongZ = false;
  const OdGeVector3d n = imageNormal(u, v, alongZ);
  const OdGeVector3d reference = alongZ ? OdGeVector3d::kXAxis : n.perpVector();
  const OdGeVector3d nu = u.normal();
  return nu.length() <= kZeroLength ? 0.0 : reference.angleTo(nu, n);
}

// How far the angle from u to v departs from a right angle, in radians. For u = (1,0,0) and v =
// (1,1,0) the angle is pi/4, so the skew is -pi/4; perpendicular vectors give 0. The normal comes
// from the same pair, so the angle runs from 0 to pi and the skew from -pi/2 to pi/2. A zero
// vector has no direction to measure and gives 0.
double skewOf(const OdGeVector3d& u, const OdGeVector3d& v)
{
  bool alongZ = false;
  const OdGeVector3d n = imageNormal(u, v, alongZ);
  const OdGeVector3d nu = u.normal(), nv = v.normal();
  if (nu.length() <= kZeroLength || nv.length() <= kZeroLength)
    return 0.0;
  return nu.angleTo(nv, n) - kPi / 2.0;
}

} // namespace

// The complex flag has to be set before storeOwnFields runs, because that method asks isComplex()
// whether to put the four count bytes ahead of the fields.
OdDgRasterAttachmentHeader::OdDgRasterAttachmentHeader()
{
  initNewRecord(90, 0, false);
  // A complex record: its components follow it in a file, counted before
  // its own fields.
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
  // Keeps the header's copy of the flags equal to the one just changed.
  m_header.flags = m_disp.flags;
  OdDgByteArray fields;
  FixedFields().write(fields);
  storeOwnFields(fields);
}

bool OdDgRasterAttachmentHeader::isResident() const
{
  // This decides where component() looks: a resident attachment has its components as child
  // elements in the database, any other holds them in the m_kept members.
  return elementId().database() && elementId().getHandle() != 0;
}

// The bytes that readFixedFields and changedFixedFields work on, without the leading child count.
// The minimum covers data shorter than the count: with only 2 bytes, 2 are erased and the result
// is empty.
OdDgByteArray OdDgRasterAttachmentHeader::ownFields() const
{
  OdDgByteArray data = odDgElementOwnData(*this);
  // A complex record keeps its child count before its fields.
  if (isComplex())
    data.erase(data.begin(), data.begin() + std::min<std::ptrdiff_t>(4, std::ptrdiff_t(data.size())));
  return data;
}

// The counterpart of ownFields(): it takes fields without the child count and puts the count back
// in front. The whole record is then built anew and read again, so the members parsed from it
// agree with the new bytes.
void OdDgRasterAttachmentHeader::storeOwnFields(const OdDgByteArray& fields)
{
  OdDgByteArray data = fields;
  if (isComplex())
  {
    // The present count is carried over unchanged. On a new record without own data the resize
    // yields four zero bytes.
    OdDgByteArray count = odDgElementOwnData(*this);
    count.resize(4, 0);
    data.insert(data.begin(), count.begin(), count.end());
  }
  const OdDgByteArray record = odDgRecordWithOwnData(*this, data);
  // The flags and child ids are taken before the record is read again and put back afterwards, so
  // that changing a field does not lose them.
  const OdUInt16 flags = m_recordFlags;
  const std::vector<OdDgElementId> children = childIds();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  rereadOwnRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
  // Children are appended only if none are left after the reading; otherwise they would be listed
  // twice.
  if (childIds().empty())
    for (const OdDgElementId& child : children)
      appendChildId(child);
}


// Throws for a null database, and for one other than the database the attachment already belongs
// to. Giving it its own database again changes nothing.
void OdDgRasterAttachmentHeader::setDatabaseDefaults(OdDgDatabase* database)
{
  assertWriteEnabled();
  if (!database)
    throw OdError(eNoDatabase);
  if (OdDgDatabase* own = elementId().database())
  {
    if (own != database)
      throw OdError(eWrongDatabase);
    return;
  }
  OdDgElement::setDatabase(database);
}

// ---------------------------------------------------------------------------
// Components

void OdDgRasterAttachmentHeader::joinKeptComponents() const
{
  // Moves components made before the attachment had a database into that database as its children.
  // It is const because getters reach it through component(), hence the const_cast below. With
  // nothing kept it returns at once, so repeated calls cost little and do not mark the element
  // modified.
  OdDgDatabase* db = elementId().database();
  if (!db || (m_keptGeo.isNull() && m_keptRender.isNull() && m_keptOthers.empty()))
    return;
  OdDgRasterAttachmentHeader* self = const_cast<OdDgRasterAttachmentHeader*>(this);
  const OdDgElementId model = getRootModelId();
  // Placement comes first, then rendering, then the tables in the order made, and the child ids
  // are appended in that order. The list points into m_keptOthers, so that vector must not grow or
  // shrink until the loop is done.
  std::vector<OdDgElementPtr*> kept = {&m_keptGeo, &m_keptRender};
  for (OdDgElementPtr& other : m_keptOthers)
    kept.push_back(&other);
  for (OdDgElementPtr* one : kept)
  {
    if (one->isNull())
      continue;
    const OdDgElementId id = db->addElement(one->get(), 0, elementId());
    if (!id.isNull())
    {
      self->appendChildId(id);
      if (!model.isNull())
        (*one)->storeModelId(model);
    }
    *one = OdDgElementPtr();
  }
  m_keptOthers.clear();
  self->setModified(true);
}

// Every access to a component goes through here. With create false nothing is added, and the
// answer may be a temporary object built from the own fields or from defaults: a change made to it
// would be lost, so setters must pass create. The result can be null, which callers have to test.
OdDgElementPtr OdDgRasterAttachmentHeader::component(OdRxClass* cls, bool create, bool forWrite) const
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  // Before any setter has made the placement or the rendering of a new
  // attachment, its getters answer what a new component holds (all views
  // on, full opacity, 96 dpi, unit pixel vectors); nothing is added.
  const bool placementOrRendering =
    cls == OdDgRasterAttachmentComponentGeo::desc() || cls == OdDgRasterAttachmentComponentRender::desc();
  // For the table classes this gives null, so a missing table can be told from an empty one.
  const auto defaults = [&]() {
    return placementOrRendering ? OdDgElement::cast(cls->create().get()) : OdDgElementPtr();
  };
  if (isResident())
  {
    joinKeptComponents();
    OdDgDatabase* db = elementId().database();
    // A later child of the same kind stands for an earlier one.
    OdDgElementId found;
    // The loop runs to the end without a break, which is what lets the last match win. Null and
    // erased ids are skipped before opening.
    for (const OdDgElementId& id : childIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr child = id.openObject();
      if (!child.isNull() && child->isKindOf(cls))
        found = id;
    }
    if (!found.isNull())
      return forWrite ? db->openForWrite(found) : found.openObject();
    // A record read from a file is not changed by being read: without the
    // component its own fields answer, and only a setter adds one.
    if (!create)
      return m_fromFile ? componentFromOwnFields(cls) : defaults();
    // For an attachment read from a file the new component starts from the record's own fields, so
    // a setter that changes one value does not reset the others to defaults. keepExtentsOf is
    // called before the null test, so it must accept a null pointer.
    OdDgElementPtr made = m_fromFile ? componentFromOwnFields(cls) : OdDgElementPtr();
    keepExtentsOf(made);
    if (made.isNull())
      made = OdDgElement::cast(cls->create().get());
    if (made.isNull())
      throw OdError(eNotInitializedYet);
    // The component must be in the database before it can be listed as a child, since the id comes
    // from addElement.
    const OdDgElementId id = db->addElement(made.get(), 0, elementId());
    if (id.isNull())
      return OdDgElementPtr();
    OdDgRasterAttachmentHeader* self = const_cast<OdDgRasterAttachmentHeader*>(this);
    self->appendChildId(id);
    made->storeModelId(getRootModelId());
    self->setModified(true);
    return made;
  }
  if (cls != OdDgRasterAttachmentComponentGeo::desc() && cls != OdDgRasterAttachmentComponentRender::desc())
  {
    // The tables: one of each kind, kept in the order made.
    for (const OdDgElementPtr& other : m_keptOthers)
      if (!other.isNull() && other->isKindOf(cls))
        return other;
    if (!create)
      return OdDgElementPtr();
    OdDgElementPtr made = OdDgElement::cast(cls->create().get());
    if (made.isNull())
      throw OdError(eNotInitializedYet);
    m_keptOthers.push_back(made);
    return made;
  }
  // A reference, so that the assignments below fill the member itself and the next call finds the
  // same object.
  OdDgElementPtr& kept = cls == OdDgRasterAttachmentComponentGeo::desc() ? m_keptGeo : m_keptRender;
  // A getter hands out the component built from the fields without keeping it; only with create
  // does it become the kept one.
  if (kept.isNull() && m_fromFile)
  {
    OdDgElementPtr fromFields = componentFromOwnFields(cls);
    if (!create)
      return fromFields;
    keepExtentsOf(fromFields);
    kept = fromFields;
  }
  if (kept.isNull() && !create)
    return defaults();
  if (kept.isNull() && create)
  {
    kept = OdDgElement::cast(cls->create().get());
    if (kept.isNull())
      throw OdError(eNotInitializedYet);
  }
  return kept;
}

void OdDgRasterAttachmentHeader::resetComponents()
{
  assertWriteEnabled();
  // The loop works on a copy, because removing a child changes the list being walked. Afterwards
  // getters answer from the own fields or the defaults again, until a setter makes a new
  // component.
  const std::vector<OdDgElementId> children = childIds();
  for (const OdDgElementId& id : children)
    removeChildId(id);
  m_keptGeo = OdDgElementPtr();
  m_keptRender = OdDgElementPtr();
  m_keptOthers.clear();
}

OdSmartPtr<OdDgRasterAttachmentComponentRender> OdDgRasterAttachmentHeader::render(bool create) const
{
  // Only setters ask for a component to be made, and they change it.
  OdDgElementPtr e = component(OdDgRasterAttachmentComponentRender::desc(), create, create);
  return OdSmartPtr<OdDgRasterAttachmentComponentRender>(
    static_cast<OdDgRasterAttachmentComponentRender*>(e.get()));
}

OdSmartPtr<OdDgRasterAttachmentComponentGeo> OdDgRasterAttachmentHeader::geo(bool create, bool forWrite) const
{
  // The cast relies on component() answering only with objects of the class asked for; a null
  // answer stays null.
  OdDgElementPtr e = component(OdDgRasterAttachmentComponentGeo::desc(), create, forWrite);
  return OdSmartPtr<OdDgRasterAttachmentComponentGeo>(static_cast<OdDgRasterAttachmentComponentGeo*>(e.get()));
}

void OdDgRasterAttachmentHeader::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  // Done before the base call, so that the components are already among the child ids when it
  // runs.
  joinKeptComponents();
  OdDgElement::setLevelFromModel(attach, children, modelId);
  // A new attachment added to a model shows itself through a frame of its
  // own. The loading of a file joins its elements without their children
  // (and on its worker threads): what a file holds gets no new frame.
  if (attach && children && modelId && !modelId->isNull())
    ensureRasterFrame();
}

// ---------------------------------------------------------------------------
// Texts

OdString OdDgRasterAttachmentHeader::getFileName() const { return getStringLinkageText(kFileNameKey); }
OdString OdDgRasterAttachmentHeader::getKey4Text() const { return getStringLinkageText(kName4Key); }
OdString OdDgRasterAttachmentHeader::getKey2Text() const { return getStringLinkageText(kName2Key); }

// The three flags passed to frameSettingsChanged stand for texts, placement and rendering, in that
// order; each setter raises the one for its own group. The call comes last, once the new value is
// stored.
void OdDgRasterAttachmentHeader::setFileName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kFileNameKey, name);
  frameSettingsChanged(true, false, false);
}

void OdDgRasterAttachmentHeader::setKey4Text(const OdString& text)
{
  assertWriteEnabled();
  setStringLinkageText(kName4Key, text);
  frameSettingsChanged(true, false, false);
}

void OdDgRasterAttachmentHeader::setKey2Text(const OdString& text)
{
  assertWriteEnabled();
  setStringLinkageText(kName2Key, text);
  frameSettingsChanged(true, false, false);
}

// ---------------------------------------------------------------------------
// Placement

void OdDgRasterAttachmentHeader::getOrientation(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const
{
  OdSmartPtr<OdDgRasterAttachmentComponentGeo> g = geo(false, false);
  if (g.isNull())
  {
    // Without placement the record's own origin and the plain axes.
    origin = readFixedFields(ownFields()).origin;
    u = OdGeVector3d::kXAxis;
    v = OdGeVector3d::kYAxis;
    return;
  }
  origin = g->getOrigin();
  u = g->getUVector();
  v = g->getVVector();
  // The usual case ends here, without loading the image.
  if (u.length() > kZeroLength && v.length() > kZeroLength)
    return;
  // A zero vector is rebuilt from the other by the pixel sizes: the
  // extent over the image's pixels, 1 along each axis without an image
  // (loaded only here, where the sizes are needed).
  double sizeU = 1.0, sizeV = 1.0;
  if (const std::shared_ptr<OdGiRasterImage> image = getImage())
  {
    const OdGePoint2d extent = g->getExtent();
    // Both pixel counts and both extents must be positive, which also keeps the ratios below free
    // of division by zero. An extent of 20 by 5 over 100 by 50 pixels gives sizes 0.2 and 0.1.
    if (image->pixelWidth() > 0 && image->pixelHeight() > 0 && extent.x > 0.0 && extent.y > 0.0)
    {
      sizeU = extent.x / image->pixelWidth();
      sizeV = extent.y / image->pixelHeight();
    }
  }
  // With those sizes and v = (0,0.1,0), v is scaled by 2 and turned a quarter clockwise about Z,
  // giving u = (0.2,0,0). If both vectors are zero, u is laid along X.
  if (u.length() <= kZeroLength)
  {
    if (v.length() > kZeroLength)
      u = (v * (sizeU / sizeV)).rotateBy(-kPi / 2.0, OdGeVector3d::kZAxis);
    else
      u = OdGeVector3d(sizeU, 0.0, 0.0);
  }
  // This must follow the repair of u, which is certainly not zero by now. Here u = (0.2,0,0) is
  // scaled by 0.5 and turned a quarter counterclockwise to (0,0.1,0).
  if (v.length() <= kZeroLength)
    v = (u * (sizeV / sizeU)).rotateBy(kPi / 2.0, OdGeVector3d::kZAxis);
}

void OdDgRasterAttachmentHeader::setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u,
                                                const OdGeVector3d& v)
{
  assertWriteEnabled();
  // The origin is written to the own fields as well as to the component, because getOrientation
  // answers from the own fields when there is no placement component.
  storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) { f.origin = origin; }));
  OdSmartPtr<OdDgRasterAttachmentComponentGeo> g = geo(true, true);
  if (!g.isNull())
  {
    g->setOrigin(origin);
    g->setUVector(u);
    g->setVVector(v);
    // These angles are derived from the vectors and must be stored along with them.
    // getRotationAngle and getSkewAngle do not read them but compute from the vectors again.
    g->setFirstValue(rotationOf(u, v));
    g->setSecondValue(skewOf(u, v));
  }
  // isTransformed() reads this flag and not the vectors, so it has to be renewed with each change
  // of orientation. For u = (0.1,0,0) and v = (0,0.2,0) it is cleared; the slightest turn sets it.
  if (OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(true))
    r->setRotatedFlag(!isPlainPair(u, v));
  frameSettingsChanged(false, true, false);
}

double OdDgRasterAttachmentHeader::getRotationAngle() const
{
  // Going through getOrientation means that zero vectors are rebuilt first, and that an attachment
  // without placement is measured on the plain axes, giving 0.
  OdGePoint3d origin;
  OdGeVector3d u, v;
  getOrientation(origin, u, v);
  return rotationOf(u, v);
}

double OdDgRasterAttachmentHeader::getSkewAngle() const
{
  OdGePoint3d origin;
  OdGeVector3d u, v;
  getOrientation(origin, u, v);
  return skewOf(u, v);
}

bool OdDgRasterAttachmentHeader::isTransformed() const
{
  OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(false);
  return !r.isNull() && r->getRotatedFlag();
}

OdGePoint2d OdDgRasterAttachmentHeader::getExtent() const
{
  // Without a placement component the extent is reported as 0 by 0.
  OdSmartPtr<OdDgRasterAttachmentComponentGeo> g = geo(false, false);
  return g.isNull() ? OdGePoint2d(0.0, 0.0) : g->getExtent();
}

// ---------------------------------------------------------------------------
// Rendering

#define VT_RASTER_RENDER_SWITCH(Get, Set, GetBit, SetBit)                                          \
  bool OdDgRasterAttachmentHeader::Get() const                                                    \
  {                                                                                               \
    OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(false);                            \
    return !r.isNull() && r->GetBit();                                                            \
  }                                                                                               \
  void OdDgRasterAttachmentHeader::Set(bool on)                                                   \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    if (OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(true))                         \
      r->SetBit(on);                                                                              \
    frameSettingsChanged(false, false, true);                                                     \
  }
// Each line defines a getter and a setter for one switch. The getter makes no component and
// answers false if there is none; the setter makes the component when needed and then reports a
// rendering change.
VT_RASTER_RENDER_SWITCH(getTransparencyOn, setTransparencyOn, getFlagBit18, setFlagBit18)
VT_RASTER_RENDER_SWITCH(getInvertOn, setInvertOn, getFlagBit23, setFlagBit23)
VT_RASTER_RENDER_SWITCH(getRenderBit22, setRenderBit22, getFlagBit22, setFlagBit22)
#undef VT_RASTER_RENDER_SWITCH

#define VT_RASTER_RENDER_VALUE(Type, Get, Set, GetField, SetField)                                 \
  Type OdDgRasterAttachmentHeader::Get() const                                                    \
  {                                                                                               \
    OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(false);                            \
    return r.isNull() ? Type(0) : r->GetField();                                                  \
  }                                                                                               \
  void OdDgRasterAttachmentHeader::Set(Type value)                                                \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    if (OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(true))                         \
      r->SetField(value);                                                                         \
    frameSettingsChanged(false, false, true);                                                     \
  }
VT_RASTER_RENDER_VALUE(OdUInt32, getBackgroundColor, setBackgroundColor, getColor2, setColor2)
VT_RASTER_RENDER_VALUE(OdUInt32, getForegroundColor, setForegroundColor, getColor3, setColor3)
VT_RASTER_RENDER_VALUE(double, getRenderValue1, setRenderValue1, getFirstDouble, setFirstDouble)
VT_RASTER_RENDER_VALUE(double, getRenderValue2, setRenderValue2, getSecondDouble, setSecondDouble)
VT_RASTER_RENDER_VALUE(OdUInt32, getRenderMode, setRenderMode, getWordValue, setWordValue)
#undef VT_RASTER_RENDER_VALUE

bool OdDgRasterAttachmentHeader::getViewDisplay(OdUInt32 view) const
{
  // Views are numbered from 1 to 8 here and from 0 to 7 in the component. The lower bound matters
  // because view is unsigned: 0 minus 1 would wrap to 4294967295.
  if (view < 1 || view > 8)
    return false;
  OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(false);
  return !r.isNull() && r->getViewFlag(view - 1);
}

void OdDgRasterAttachmentHeader::setViewDisplay(OdUInt32 view, bool on)
{
  assertWriteEnabled();
  // A view out of range is ignored before render(true) could make a component, and no change is
  // reported. The write check above still applies to it.
  if (view < 1 || view > 8)
    return;
  if (OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(true))
    r->setViewFlag(view - 1, on);
  frameSettingsChanged(false, false, true);
}

OdUInt32 OdDgRasterAttachmentHeader::getDisplayPlane() const
{
  OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(false);
  // Plane 1 is the answer without a rendering component, the same plane the setter falls back to.
  return r.isNull() ? 1u : r->getDisplayPlane();
}

void OdDgRasterAttachmentHeader::setDisplayPlane(OdUInt32 plane)
{
  assertWriteEnabled();
  // Only 1, 2 and 3 are ever stored: 2 and 3 pass as they are, and any other value, such as 0 or
  // 7, becomes 1 without an error.
  if (OdSmartPtr<OdDgRasterAttachmentComponentRender> r = render(true))
    r->setDisplayPlane(plane == 2 || plane == 3 ? plane : 1u);
  frameSettingsChanged(false, false, true);
}
