// The raster attachment's settings one by one: the values its placement
// and rendering components keep, its transparency tables and clip loops,
// the placement an older record gives through its own fields, and scaling
// and moving the attachment with its components.
#include <algorithm>
#include <cmath>
#include <limits>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgUnitDefinition.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "references/DgRasterAttachmentFields.h"
#include "references/DgRasterComponentElements.h"

using OdDgRasterAttachmentFields::FixedFields;
using OdDgRasterAttachmentFields::changedFixedFields;
using OdDgRasterAttachmentFields::readFixedFields;

namespace
{
constexpr OdUInt32 kAlternateFileNameKey = 31;
// Lengths, extents and resolutions up to this size count as zero, which keeps them out of the
// divisions below.
constexpr double kZeroLength = 1e-10;
constexpr int kDesignResolutionUnits = 0;
constexpr int kMasterUnits = 3;

typedef OdSmartPtr<OdDgRasterAttachmentComponentGeo> GeoPtr;
typedef OdSmartPtr<OdDgRasterAttachmentComponentRender> RenderPtr;
typedef OdSmartPtr<OdDgRasterAttachmentComponentTransparency> IndexTablePtr;
typedef OdSmartPtr<OdDgRasterAttachmentComponentRGBTransparency> RGBTablePtr;
typedef OdSmartPtr<OdDgRasterAttachmentComponentClip> ClipPtr;

// Null for a null pointer as well as for an element of another class, so callers test just the
// result.
template <class T> OdSmartPtr<T> as(const OdDgElementPtr& e)
{
  return OdSmartPtr<T>(dynamic_cast<T*>(e.get()));
}

// The model whose units the placement is measured in: the attachment's
// own once it is resident, else the active model of the database it
// belongs with; null for neither.
const OdDgModel* unitsModel(const OdDgRasterAttachmentHeader& a, OdDgElementPtr& holder)
{
  OdDgElementId model = a.getRootModelId();
  // A resident attachment that has no root model gets no substitute: the active model stands in
  // just for one that is not yet in the database.
  const bool resident = a.elementId().database() && a.elementId().getHandle() != 0;
  if (model.isNull() && !resident && a.database())
    model = a.database()->getActiveModelId();
  // The returned pointer is a plain one into the element that holder keeps, so the caller must let
  // holder live as long as it uses the model.
  holder = model.isNull() ? OdDgElementPtr() : model.openObject();
  return dynamic_cast<const OdDgModel*>(holder.get());
}

// The size in pixels of the attached image, opened through the
// attachment's image cache (loaded once); false when it cannot be opened,
// and the pixel counts then come from the extents. A raster services module
// that refuses (the wrong class under its name) is an image that cannot be
// opened here: the setter still stores its value.
bool loadedImagePixels(const OdDgRasterAttachmentHeader& a, OdUInt32& width, OdUInt32& height)
{
  // Cleared first, so that a failure leaves 0 by 0 and not the caller's old numbers.
  width = height = 0;
  std::shared_ptr<OdGiRasterImage> image;
  try
  {
    image = a.getImage();
  }
  catch (const OdError&)
  {
    return false;
  }
  if (!image)
    return false;
  width = image->pixelWidth();
  height = image->pixelHeight();
  return true;
}

// A whole number of dots per inch as the record's own field keeps it.
OdInt32 storedResolution(double dpi)
{
  // Infinite and undefined values become 0, which componentFromOwnFields takes as "no resolution"
  // and does not divide by.
  if (!std::isfinite(dpi))
    return 0;
  const double whole = std::trunc(dpi);
  // Clamped before the cast, since converting a double outside the integer's range is undefined in
  // C++. The fraction was cut toward zero: 299.7 is kept as 299.
  return whole >= double(std::numeric_limits<OdInt32>::max())   ? std::numeric_limits<OdInt32>::max()
         : whole <= double(std::numeric_limits<OdInt32>::min()) ? std::numeric_limits<OdInt32>::min()
                                                                 : OdInt32(whole);
}

// Floor, plus one for a remainder of at least a half.
double roundHalfUp(double x)
{
  // Halves go up on both sides of zero: 2.5 gives 3, and -2.5 has floor -3 and remainder 0.5,
  // which gives -2.
  const double f = std::floor(x);
  return f + (x - f >= 0.5 ? 1.0 : 0.0);
}

// The byte is read as signed and each side is divided by its own limit, so both ends are reached
// exactly: 127 gives 1.0 and -128 gives -1.0.
double levelOf(OdUInt8 stored)
{
  const OdInt8 b = OdInt8(stored);
  return b >= 0 ? b / 127.0 : b / 128.0;
}

// The inverse of levelOf. A level of 0.5 becomes 63.5, rounds to 64 and reads back as about 0.504;
// -0.5 becomes -64 and reads back exactly. Levels outside -1 to 1 are clamped, and a value that is
// not finite is stored as 0.
OdUInt8 levelByte(double level)
{
  const double x = std::isfinite(level) ? std::max(-1.0, std::min(1.0, level)) : 0.0;
  const double r = roundHalfUp(x >= 0.0 ? x * 127.0 : x * 128.0);
  return OdUInt8(OdInt8(std::max(-128.0, std::min(127.0, r))));
}
} // namespace

// ---------------------------------------------------------------------------
// Components an older record gives through its own fields

OdDgElementPtr OdDgRasterAttachmentHeader::componentFromOwnFields(OdRxClass* cls) const
{
  // Builds a placement or rendering component from the record's own fields, and gives null for
  // another class. A record too short for its fields is read as the defaults. The new component is
  // handed back without being attached to anything here.
  const FixedFields f = readFixedFields(ownFields());
  if (cls == OdDgRasterAttachmentComponentRender::desc())
  {
    RenderPtr r = OdDgRasterAttachmentComponentRender::createObject();
    r->setFirstDouble(f.renderValue1);
    r->setSecondDouble(f.renderValue2);
    // Just a record of layout 0 carries display flags; for the others the flags the new component
    // starts with stand.
    if (f.layout == 0)
      r->setDisplayFlags(f.legacyDisplayFlags);
    return OdDgElementPtr(r.get());
  }
  if (cls != OdDgRasterAttachmentComponentGeo::desc())
    return OdDgElementPtr();
  // Without a model to measure in, these unit vectors and the record's own extents go into the
  // component as they are.
  OdGeVector3d u = OdGeVector3d::kXAxis, v = OdGeVector3d::kYAxis;
  double extentX = f.extentX, extentY = f.extentY;
  OdDgElementPtr holder;
  if (const OdDgModel* model = unitsModel(*this, holder))
  {
    OdUInt32 w = 0, h = 0;
    // With an image and real extents the pixel size is the extent shared out over the pixels: 200
    // units over 400 pixels give 0.5. The count and zero checks keep the divisions valid and avoid
    // vectors without a length.
    if (loadedImagePixels(*this, w, h) && w > 0 && h > 0 && std::fabs(extentX) > kZeroLength &&
        std::fabs(extentY) > kZeroLength)
    {
      u.x = extentX / w;
      v.y = extentY / h;
    }
    else
    {
      // One scanned pixel in master units, in design resolution units when
      // the model works in those. A model being switched to master units
      // already names its new kind but its coordinates are still in design
      // resolution units: the rescale that follows takes the pixel along.
      const UnitDefinition master = model->getMasterUnit();
      // How many master units make a metre, since it multiplies a size in metres below. A zero
      // denominator counts as one to one.
      const double perMaster = master.denominator != 0.0 ? master.numerator / master.denominator : 1.0;
      const double factor =
        model->getWorkingUnitKind() == kDesignResolutionUnits || model->isUnitChangeInProgress()
          ? model->getUnitConversionFactor(kMasterUnits, kDesignResolutionUnits)
          : 1.0;
      // An inch is 25.4 mm, so 96 dots per inch make a pixel of 25.4 / 96 / 1000 = 0.0002646 m;
      // with 1000 master units to the metre that is 0.2646. A resolution of 0 leaves the vector at
      // length one, before the factor.
      if (f.scanX != 0)
        u.x = 25.4 / f.scanX / 1000.0 * perMaster;
      if (f.scanY != 0)
        v.y = 25.4 / f.scanY / 1000.0 * perMaster;
      u.x *= factor;
      v.y *= factor;
      // Without an image the record's extents are set aside and 100 pixels are assumed on both
      // axes, the same count keptPixels takes for a vector without length. keepExtentsOf can write
      // the result back to the record.
      extentX = u.x * 100.0;
      extentY = v.y * 100.0;
    }
  }
  GeoPtr g = OdDgRasterAttachmentComponentGeo::createObject();
  // These are the component's own setters: they neither change the record's fields nor tell the
  // frame, which the attachment's setters of the same names do.
  g->setOrigin(f.origin);
  g->setUVector(u);
  g->setVVector(v);
  g->setRotation(double(f.reserved[2]));
  g->setSkew(double(f.reserved[3]));
  g->setScanResolution(OdGePoint2d(f.scanX, f.scanY));
  g->setExtent(OdGePoint2d(extentX, extentY));
  return OdDgElementPtr(g.get());
}

// Copies the extents of a placement component into the record's own fields, because
// componentFromOwnFields may have replaced the record's values. Components of other kinds are
// ignored. The method is const but writes the record through a cast.
void OdDgRasterAttachmentHeader::keepExtentsOf(const OdDgElementPtr& made) const
{
  GeoPtr g = as<OdDgRasterAttachmentComponentGeo>(made);
  if (g.isNull())
    return;
  const OdGePoint2d extent = g->getExtent();
  OdDgRasterAttachmentHeader* self = const_cast<OdDgRasterAttachmentHeader*>(this);
  self->storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) {
    f.extentX = extent.x;
    f.extentY = extent.y;
  }));
}

// Before the attachment is resident its components are held in members; afterwards they are its
// children in the database. Callers get one list either way, and with forWrite the resident ones
// are opened for writing.
std::vector<OdDgElementPtr> OdDgRasterAttachmentHeader::allComponents(bool forWrite) const
{
  std::vector<OdDgElementPtr> out;
  if (isResident())
  {
    // Components kept from before residence have to be among the children before these are walked,
    // or they would be left out of the list.
    joinKeptComponents();
    OdDgDatabase* db = elementId().database();
    for (const OdDgElementId& id : childIds())
    {
      // The child list can still name erased elements, and children that are not raster
      // components; both are passed over.
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr child = forWrite ? db->openForWrite(id) : id.openObject();
      if (!child.isNull() && child->isKindOf(OdDgRasterAttachmentComponent::desc()))
        out.push_back(child);
    }
    return out;
  }
  // Looped over by address, so that the two members are not copied; the order is placement,
  // rendering, then the others.
  for (const OdDgElementPtr* kept : {&m_keptGeo, &m_keptRender})
    if (!kept->isNull())
      out.push_back(*kept);
  for (const OdDgElementPtr& other : m_keptOthers)
    if (!other.isNull())
      out.push_back(other);
  return out;
}

// ---------------------------------------------------------------------------
// Texts and layout

OdString OdDgRasterAttachmentHeader::getAlternateFileName() const
{
  return getStringLinkageText(kAlternateFileNameKey);
}

void OdDgRasterAttachmentHeader::setAlternateFileName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kAlternateFileNameKey, name);
  frameSettingsChanged(true, false, false);
}

OdInt16 OdDgRasterAttachmentHeader::getFormatVersion() const
{
  // A record too short to be read answers with the default layout, 3.
  return readFixedFields(ownFields()).layout;
}

// ---------------------------------------------------------------------------
// Placement

OdGePoint3d OdDgRasterAttachmentHeader::getOrigin() const
{
  GeoPtr g = geo(false, false);
  // The component's origin wins over the record's; the record answers when there is no component.
  return g.isNull() ? readFixedFields(ownFields()).origin : g->getOrigin();
}

// The origin is kept twice, in the record and in the placement component. Both are written, so
// that the fallback in getOrigin and an attachment without the component give the same point.
void OdDgRasterAttachmentHeader::setOrigin(const OdGePoint3d& origin)
{
  assertWriteEnabled();
  storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) { f.origin = origin; }));
  if (GeoPtr g = geo(true, true))
    g->setOrigin(origin);
  frameSettingsChanged(false, true, false);
}

OdGeVector3d OdDgRasterAttachmentHeader::getUVector() const
{
  GeoPtr g = geo(false, false);
  // Without a placement component the vector is zero: the record has no field for it, unlike the
  // origin.
  return g.isNull() ? OdGeVector3d() : g->getUVector();
}

OdGeVector3d OdDgRasterAttachmentHeader::getVVector() const
{
  GeoPtr g = geo(false, false);
  return g.isNull() ? OdGeVector3d() : g->getVVector();
}

namespace
{
// The pixels along one axis the extent keeps when its pixel vector
// changes length: the loaded image's, 100 for a vector that had no
// length, else the whole pixels of the old extent.
double keptPixels(bool imageKnown, OdUInt32 imagePixels, double oldExtent, const OdGeVector3d& oldVector)
{
  // With an image its own count is used. Otherwise an old extent of 50 over a vector of length 0.5
  // gives 100 pixels, and 49.9 gives 99.8, cut to 99. An extent shorter than one pixel gives 0,
  // which setExtent checks before it divides.
  if (imageKnown)
    return imagePixels;
  const double length = oldVector.length();
  return length <= kZeroLength ? 100.0 : std::trunc(oldExtent / length);
}
} // namespace

// Keeps the number of pixels and the directions and changes the size of a pixel. Without an image,
// an extent of 100 with vectors of length 0.5 holds 200 pixels; a new extent of 300 makes the
// vectors 300 / 200 = 1.5 long.
void OdDgRasterAttachmentHeader::setExtent(const OdGePoint2d& extent)
{
  assertWriteEnabled();
  GeoPtr g = geo(true, true);
  if (g.isNull())
    return;
  // Read before the new extent is stored: the pixel count has to come from the old extent and the
  // old vectors.
  const OdGePoint2d old = g->getExtent();
  storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) {
    f.extentX = extent.x;
    f.extentY = extent.y;
  }));
  g->setExtent(extent);
  // The vectors follow the extent in or out of a model: an attachment built
  // before it joins one keeps its pixel sizes true to its extent.
  OdUInt32 w = 0, h = 0;
  const bool image = loadedImagePixels(*this, w, h);
  const OdGeVector3d u = g->getUVector(), v = g->getVVector();
  const double nx = keptPixels(image, w, old.x, u), ny = keptPixels(image, h, old.y, v);
  // A vector that spans no whole pixel of the old extent cannot say how
  // many pixels the new one holds: it stays.
  if (nx > 0.0)
    g->setUVector((u.length() <= kZeroLength ? OdGeVector3d::kXAxis : u.normal()) * (extent.x / nx));
  // Guards the division for this axis on its own: one axis can be rescaled while the other stays.
  // A vector without length takes the Y axis as its direction.
  if (ny > 0.0)
    g->setVVector((v.length() <= kZeroLength ? OdGeVector3d::kYAxis : v.normal()) * (extent.y / ny));
  frameSettingsChanged(false, true, false);
}

// The reverse of setExtent: the pixel count is kept and the extent follows the new length. A
// vector without length is ignored, as it would lose both direction and pixel size.
void OdDgRasterAttachmentHeader::setUVector(const OdGeVector3d& u)
{
  assertWriteEnabled();
  if (u.length() <= kZeroLength)
    return;
  GeoPtr g = geo(true, true);
  if (g.isNull())
    return;
  // Fetched before the new vector is stored, both to see whether the length changes and to count
  // the pixels of the old extent.
  const OdGeVector3d old = g->getUVector();
  g->setUVector(u);
  OdDgElementPtr holder;
  // A vector that turned but kept its length covers the same extent, so nothing else needs to
  // follow. Without a model for its units the extent is left alone too.
  if (std::fabs(u.length() - old.length()) <= kZeroLength || !unitsModel(*this, holder))
    return;
  OdUInt32 w = 0, h = 0;
  const bool image = loadedImagePixels(*this, w, h);
  OdGePoint2d extent = g->getExtent();
  // Without an image, an extent of 100 over an old length of 0.5 holds 200 pixels; a new length of
  // 0.25 makes the extent 200 * 0.25 = 50.
  extent.x = keptPixels(image, w, extent.x, old) * u.length();
  g->setExtent(extent);
  storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) {
    // Both extents are written, although just X changed, so the record ends up equal to the
    // component.
    f.extentX = extent.x;
    f.extentY = extent.y;
  }));
  frameSettingsChanged(false, true, false);
}

// Works as setUVector does, with the image height and the Y extent in place of the width and the X
// extent.
void OdDgRasterAttachmentHeader::setVVector(const OdGeVector3d& v)
{
  assertWriteEnabled();
  if (v.length() <= kZeroLength)
    return;
  GeoPtr g = geo(true, true);
  if (g.isNull())
    return;
  const OdGeVector3d old = g->getVVector();
  g->setVVector(v);
  OdDgElementPtr holder;
  if (std::fabs(v.length() - old.length()) <= kZeroLength || !unitsModel(*this, holder))
    return;
  OdUInt32 w = 0, h = 0;
  const bool image = loadedImagePixels(*this, w, h);
  OdGePoint2d extent = g->getExtent();
  extent.y = keptPixels(image, h, extent.y, old) * v.length();
  g->setExtent(extent);
  storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) {
    f.extentX = extent.x;
    f.extentY = extent.y;
  }));
  frameSettingsChanged(false, true, false);
}

// Defines a getter and a setter for one number of the placement component. GeoSet is an expression
// that sees the parameter value and the component g. Without a component the getter answers 0.0;
// the setter reports a geometry change to the frame even when there was no component to write.
#define VT_RASTER_GEO_VALUE(Get, Set, GeoGet, GeoSet)                                              \
  double OdDgRasterAttachmentHeader::Get() const                                                  \
  {                                                                                               \
    GeoPtr g = geo(false, false);                                                                 \
    return g.isNull() ? 0.0 : g->GeoGet;                                                          \
  }                                                                                               \
  void OdDgRasterAttachmentHeader::Set(double value)                                              \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    if (GeoPtr g = geo(true, true))                                                               \
      GeoSet;                                                                                     \
    frameSettingsChanged(false, true, false);                                                     \
  }
// A setter for one axis passes the other axis through unchanged. The extent setters also write the
// record's own field, joined by a comma inside parentheses so that the macro sees one argument.
// None of them touches the U and V vectors, whereas setExtent and setScanResolution rescale them;
// scaleBy relies on this.
VT_RASTER_GEO_VALUE(getRotation, setRotation, getRotation(), g->setRotation(value))
VT_RASTER_GEO_VALUE(getSkew, setSkew, getSkew(), g->setSkew(value))
VT_RASTER_GEO_VALUE(getScanResolutionX, setScanResolutionX, getScanResolution().x,
                    g->setScanResolution(OdGePoint2d(value, g->getScanResolution().y)))
VT_RASTER_GEO_VALUE(getScanResolutionY, setScanResolutionY, getScanResolution().y,
                    g->setScanResolution(OdGePoint2d(g->getScanResolution().x, value)))
VT_RASTER_GEO_VALUE(getExtentX, setExtentX, getExtent().x,
                    (g->setExtent(OdGePoint2d(value, g->getExtent().y)),
                     storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) { f.extentX = value; }))))
VT_RASTER_GEO_VALUE(getExtentY, setExtentY, getExtent().y,
                    (g->setExtent(OdGePoint2d(g->getExtent().x, value)),
                     storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) { f.extentY = value; }))))
#undef VT_RASTER_GEO_VALUE

OdGePoint2d OdDgRasterAttachmentHeader::getScanResolution() const
{
  GeoPtr g = geo(false, false);
  // A zero resolution means there is no placement component; the record's whole numbers are not
  // used in its place.
  return g.isNull() ? OdGePoint2d(0.0, 0.0) : g->getScanResolution();
}

OdResult OdDgRasterAttachmentHeader::setScanResolution(const OdGePoint2d& dpi)
{
  assertWriteEnabled();
  // Written as a negated test so that an undefined value fails it too. An unusable resolution on
  // either axis changes nothing, and the result is still eOk.
  if (!(std::fabs(dpi.x) > kZeroLength && std::fabs(dpi.y) > kZeroLength))
    return eOk;
  GeoPtr g = geo(true, true);
  if (g.isNull())
    return eOk;
  const OdGePoint2d old = g->getScanResolution();
  g->setScanResolution(dpi);
  // The component keeps the resolution with its fraction while the record holds whole numbers:
  // 299.7 stays 299.7 in the one and becomes 299 in the other.
  storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) {
    f.scanX = storedResolution(dpi.x);
    f.scanY = storedResolution(dpi.y);
  }));
  const double rx = std::fabs(old.x) > kZeroLength ? dpi.x / old.x : 1.0;
  const double ry = std::fabs(old.y) > kZeroLength ? dpi.y / old.y : 1.0;
  // Goes through the attachment's setter and not the component's, so that the extent follows the
  // vector. This is why updateFromFrame sets the resolution before the extent and the vectors.
  setUVector(g->getUVector() * rx);
  setVVector(g->getVVector() * ry);
  frameSettingsChanged(false, true, false);
  return eOk;
}

// ---------------------------------------------------------------------------
// Rendering

#define VT_RASTER_RENDER_FIELD(Type, Get, Set, RenderGet, RenderSet, toValue, toStored)            \
  Type OdDgRasterAttachmentHeader::Get() const                                                    \
  {                                                                                               \
    RenderPtr r = render(false);                                                                  \
    return r.isNull() ? Type(0) : toValue(r->RenderGet());                                        \
  }                                                                                               \
  void OdDgRasterAttachmentHeader::Set(Type value)                                                \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    if (RenderPtr r = render(true))                                                               \
      r->RenderSet(toStored(value));                                                              \
    frameSettingsChanged(false, false, true);                                                     \
  }
// Stands in for the two conversions of the macro above where the component's value is used
// unchanged.
#define VT_AS_IS(x) (x)
VT_RASTER_RENDER_FIELD(bool, getRotatedFlag, setRotatedFlag, getRotatedFlag, setRotatedFlag, VT_AS_IS, VT_AS_IS)
bool OdDgRasterAttachmentHeader::getClipOn() const
{
  RenderPtr r = render(false);
  return r.isNull() ? false : r->getFlagBit21();
}

void OdDgRasterAttachmentHeader::setClipOn(bool on)
{
  assertWriteEnabled();
  // Read before the write below, since the comparison afterwards decides whether the frame's
  // switch has to follow.
  const bool before = getClipOn();
  if (RenderPtr r = render(true))
    r->setFlagBit21(on);
  // The frame draws the clips: its switch follows a real change, and its
  // graphics are told in any case.
  if (before != on)
  {
    OdDgElementPtr e = getRasterFrameId().isNull() ? OdDgElementPtr() : getRasterFrameId().openObject();
    if (OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(e.get()))
      if (frame->getClipOn() != on)
        frame->setClipOn(on);
  }
  notifyFrameGraphics();
}
// The level and level byte pairs are two views of the same stored bytes, as a fraction from -1 to
// 1 and as the raw signed number. After setLevelAByte(64), getLevelA gives 64 / 127, about 0.504;
// setting one view replaces what the other reads.
VT_RASTER_RENDER_FIELD(double, getLevelA, setLevelA, getFirstByte, setFirstByte, levelOf, levelByte)
VT_RASTER_RENDER_FIELD(double, getLevelB, setLevelB, getSecondByte, setSecondByte, levelOf, levelByte)
VT_RASTER_RENDER_FIELD(OdInt8, getLevelAByte, setLevelAByte, getFirstByte, setFirstByte, OdInt8, OdUInt8)
VT_RASTER_RENDER_FIELD(OdInt8, getLevelBByte, setLevelBByte, getSecondByte, setSecondByte, OdInt8, OdUInt8)
VT_RASTER_RENDER_FIELD(OdUInt32, getTransparentColor, setTransparentColor, getColor1, setColor1, VT_AS_IS, VT_AS_IS)
VT_RASTER_RENDER_FIELD(OdUInt32, getFourthColor, setFourthColor, getColor4, setColor4, VT_AS_IS, VT_AS_IS)
#undef VT_AS_IS
#undef VT_RASTER_RENDER_FIELD

double OdDgRasterAttachmentHeader::getOpacity() const
{
  RenderPtr r = render(false);
  // The byte's full range maps to 0 to 1: 255 reads as 1.0. Without a rendering component the
  // answer is 0.0.
  return r.isNull() ? 0.0 : r->getThirdByte() / 255.0;
}

// Stores the opacity as a byte, cut and not rounded: 0.5 becomes 127 and reads back as about
// 0.498. The frame is given the clamped fraction itself, before it is cut. A value that is not
// finite counts as 0.
void OdDgRasterAttachmentHeader::setOpacity(double opacity)
{
  assertWriteEnabled();
  // Brought within 0 to 1: a byte cannot hold more, and wrapping round
  // would turn a little too opaque into nearly clear.
  const double x = std::isfinite(opacity) ? std::max(0.0, std::min(1.0, opacity)) : 0.0;
  if (RenderPtr r = render(true))
    r->setThirdByte(OdUInt8(std::trunc(x * 255.0)));
  // The frame takes the same fraction. Its own setter would hand the value
  // straight back, so it is told with its sync held for the moment.
  const OdDgElementId frameId = getRasterFrameId();
  // Nothing is passed on while the settings are coming from the frame, as that would send its own
  // value back to it, nor when there is no live frame in a database.
  if (!database() || m_takingFromFrame || frameId.isNull() || frameId.isErased() || !frameId.database())
    return;
  OdDgElementPtr e = frameId.database()->openForWrite(frameId);
  OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(e.get());
  if (!frame)
    return;
  // Puts the frame's sync setting back as it was when the function is left, also when the frame's
  // setter throws.
  struct Held
  {
    OdDgRasterFrame& frame;
    const bool sync;
    ~Held() { frame.setAttachmentSyncEnabled(sync); }
  } held{*frame, frame->isAttachmentSyncEnabled()};
  // Has to come after the old setting was saved in held and before the value is set.
  frame->setAttachmentSyncEnabled(false);
  frame->setTransparencyLevel(x);
  notifyFrameGraphics();
}

// ---------------------------------------------------------------------------
// Transparency tables

// A colour-index entry past the count is the table's to refuse; a colour
// pair past the count is passed over here.
#define VT_RASTER_TABLE(Count, GetEntry, SetEntry, AddEntry, RemoveEntry, Table, Entry, QuietPastCount) \
  OdUInt32 OdDgRasterAttachmentHeader::Count() const                                              \
  {                                                                                               \
    OdSmartPtr<Table> t = as<Table>(component(Table::desc(), false, false));                      \
    return t.isNull() ? 0u : t->getEntriesCount();                                                \
  }                                                                                               \
  Entry OdDgRasterAttachmentHeader::GetEntry(OdUInt32 index) const                                \
  {                                                                                               \
    OdSmartPtr<Table> t = as<Table>(component(Table::desc(), false, false));                      \
    return t.isNull() || index >= t->getEntriesCount() ? Entry() : t->getEntry(index);            \
  }                                                                                               \
  void OdDgRasterAttachmentHeader::SetEntry(OdUInt32 index, const Entry& entry)                   \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    OdSmartPtr<Table> t = as<Table>(component(Table::desc(), true, true));                        \
    if (!t.isNull() && !(QuietPastCount && index >= t->getEntriesCount()))                        \
      t->setEntry(entry, index);                                                                  \
  }                                                                                               \
  void OdDgRasterAttachmentHeader::AddEntry(const Entry& entry)                                   \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    OdSmartPtr<Table> t = as<Table>(component(Table::desc(), true, true));                        \
    if (!t.isNull())                                                                              \
      t->addEntry(entry);                                                                         \
  }                                                                                               \
  void OdDgRasterAttachmentHeader::RemoveEntry(OdUInt32 index)                                    \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    OdSmartPtr<Table> t = as<Table>(component(Table::desc(), true, true));                        \
    if (!t.isNull())                                                                              \
      t->removeEntry(index);                                                                      \
  }
// Reading past the count gives a default entry from both tables; the last macro argument concerns
// the setter alone. Removal hands its index to the table unchecked in both.
VT_RASTER_TABLE(getTransparencyCount, getTransparencyEntry, setTransparencyEntry, addTransparencyEntry,
                removeTransparencyEntry, OdDgRasterAttachmentComponentTransparency, OdDgRasterTransparencyEntry,
                false)
VT_RASTER_TABLE(getRGBTransparencyCount, getRGBTransparencyEntry, setRGBTransparencyEntry, addRGBTransparencyEntry,
                removeRGBTransparencyEntry, OdDgRasterAttachmentComponentRGBTransparency,
                OdDgRasterRGBTransparencyEntry, true)
#undef VT_RASTER_TABLE

// ---------------------------------------------------------------------------
// Clip loops

std::vector<ClipPtr> OdDgRasterAttachmentHeader::clips(bool boundaries, bool forWrite) const
{
  // Loops the frame changed come first.
  syncClipsFromFrame();
  // Components are gathered again on each call, so an index holds only until a loop is added or
  // removed, or until a pending sync rebuilds the list.
  std::vector<ClipPtr> out;
  for (const OdDgElementPtr& e : allComponents(forWrite))
  {
    ClipPtr clip = as<OdDgRasterAttachmentComponentClip>(e);
    // Boundaries and masks are components of one class told apart by this flag, true for a
    // boundary. An index therefore counts within its own kind.
    if (!clip.isNull() && clip->getClipFlag() == boundaries)
      out.push_back(clip);
  }
  return out;
}

// Counting goes through clips, so even this const call can rebuild the loops from the frame first.
// The sync itself calls it in turn, and ends because it clears its pending mark beforehand.
OdUInt32 OdDgRasterAttachmentHeader::getClipBoundaryCount() const { return OdUInt32(clips(true, false).size()); }
OdUInt32 OdDgRasterAttachmentHeader::getClipMaskCount() const { return OdUInt32(clips(false, false).size()); }

OdGePoint2dArray OdDgRasterAttachmentHeader::getClipBoundary(OdUInt32 index) const
{
  // Just the low 16 bits of an index count: 65536 asks for loop 0. An index past the last loop
  // gives an empty array.
  index &= 0xFFFFu;
  const std::vector<ClipPtr> all = clips(true, false);
  OdGePoint2dArray points;
  if (index < all.size())
    all[index]->getClipPoints(points);
  return points;
}

OdGePoint2dArray OdDgRasterAttachmentHeader::getClipMask(OdUInt32 index) const
{
  index &= 0xFFFFu;
  const std::vector<ClipPtr> all = clips(false, false);
  OdGePoint2dArray points;
  if (index < all.size())
    all[index]->getClipPoints(points);
  return points;
}

// An index past the last boundary is ignored without an error. The frame is told of a replaced
// loop unless the loops are being taken from it at that moment.
void OdDgRasterAttachmentHeader::setClipBoundary(OdUInt32 index, const OdGePoint2dArray& points)
{
  assertWriteEnabled();
  index &= 0xFFFFu;
  const std::vector<ClipPtr> all = clips(true, true);
  if (index >= all.size())
    return;
  all[index]->setClipPoints(points);
  clipsChangedForFrame(true);
}

// The mask counterpart of setClipBoundary: the index counts masks alone, and the frame is told to
// take its mask elements.
void OdDgRasterAttachmentHeader::setClipMask(OdUInt32 index, const OdGePoint2dArray& points)
{
  assertWriteEnabled();
  index &= 0xFFFFu;
  const std::vector<ClipPtr> all = clips(false, true);
  if (index >= all.size())
    return;
  all[index]->setClipPoints(points);
  clipsChangedForFrame(false);
}

// Makes one clip component and attaches it. For a resident attachment it becomes a database
// element and a child; otherwise it is kept in memory. With notify false the frame hears nothing,
// which syncClipsFromFrame needs while it copies the frame's own loops.
void OdDgRasterAttachmentHeader::addClip(bool boundary, const OdGePoint2dArray& points, bool notify)
{
  assertWriteEnabled();
  // Up to 65535 points are accepted; a longer loop is refused before anything is created or
  // attached.
  if (points.size() > 0xFFFF)
    throw OdError(eInvalidInput);
  OdRxClass* cls = OdDgRasterAttachmentComponentClip::desc();
  // Without a class descriptor there is nothing to create the component from.
  if (!cls)
    throw OdError(eNotInitializedYet);
  ClipPtr clip = as<OdDgRasterAttachmentComponentClip>(OdDgElement::cast(cls->create().get()));
  if (clip.isNull())
    throw OdError(eNotInitializedYet);
  clip->setClipFlag(boundary);
  clip->setClipPoints(points);
  // There is no database to add to yet, so the loop waits with the other kept components, where
  // allComponents finds it. The frame is not told, whatever notify says.
  if (!isResident())
  {
    m_keptOthers.push_back(OdDgElementPtr(clip.get()));
    return;
  }
  // Run before the new loop is added, as allComponents does before it walks the children: earlier
  // loops join ahead of this one.
  joinKeptComponents();
  OdDgDatabase* db = elementId().database();
  // The clip is added with the attachment as its owner, and its id then has to be put in the child
  // list as well, because allComponents finds it there.
  const OdDgElementId id = db->addElement(clip.get(), 0, elementId());
  if (id.isNull())
    return;
  appendChildId(id);
  const OdDgElementId model = getRootModelId();
  if (!model.isNull())
    clip->storeModelId(model);
  setModified(true);
  if (notify)
    clipsChangedForFrame(boundary);
}

void OdDgRasterAttachmentHeader::addClipBoundary(const OdGePoint2dArray& points, bool notify)
{
  addClip(true, points, notify);
}
void OdDgRasterAttachmentHeader::addClipMask(const OdGePoint2dArray& points, bool notify)
{
  addClip(false, points, notify);
}

// Removes the loop at an index counted within its kind: with a mask, a boundary and a mask stored
// in that order, removing mask 1 takes the third component. An index past the end does nothing.
void OdDgRasterAttachmentHeader::removeClip(bool boundary, OdUInt32 index, bool notify)
{
  assertWriteEnabled();
  index &= 0xFFFFu;
  const std::vector<ClipPtr> all = clips(boundary, true);
  if (index >= all.size())
    return;
  // A plain pointer, valid because the list above holds the component until the function ends.
  OdDgRasterAttachmentComponentClip* gone = all[index].get();
  if (!isResident())
  {
    // A kept component has no database id to go by, so it is found by its address.
    m_keptOthers.erase(std::remove_if(m_keptOthers.begin(), m_keptOthers.end(),
                                      [&](const OdDgElementPtr& e) { return e.get() == gone; }),
                       m_keptOthers.end());
    return;
  }
  // The id is taken before the erase, since the child list is cleared by id afterwards. Both steps
  // are needed: one erases the element, the other drops its entry among the children.
  const OdDgElementId id = gone->elementId();
  gone->erase(true);
  removeChildId(id);
  setModified(true);
  if (notify)
    clipsChangedForFrame(boundary);
}

void OdDgRasterAttachmentHeader::removeClipBoundary(OdUInt32 index, bool notify)
{
  removeClip(true, index, notify);
}
void OdDgRasterAttachmentHeader::removeClipMask(OdUInt32 index, bool notify)
{
  removeClip(false, index, notify);
}

// ---------------------------------------------------------------------------
// Scaling and moving

void OdDgRasterAttachmentHeader::scaleBy(bool withComponents, double factor)
{
  assertWriteEnabled();
  // Infinite and undefined factors are refused before anything changes; zero and negative ones
  // pass.
  if (!std::isfinite(factor))
    throw OdError(eInvalidInput);
  if (withComponents)
  {
    // Scaled about the coordinate origin. These setters write the record and the component
    // together and report to the frame.
    setOrigin(OdGePoint3d::kOrigin + getOrigin().asVector() * factor);
    setExtentX(getExtentX() * factor);
    setExtentY(getExtentY() * factor);
    if (GeoPtr g = geo(true, true))
    {
      // Set on the component directly, since the extents are already scaled and the attachment's
      // setter would scale them again. With factor 2, an extent of 100 and a vector of 0.5 become
      // 200 and 1.0, still 200 pixels; through setUVector, without an image, 200 / 0.5 = 400
      // pixels would make the extent 400.
      g->setUVector(g->getUVector() * factor);
      g->setVVector(g->getVVector() * factor);
    }
  }
  else
  {
    // Here just the record's own fields change; the placement component keeps its values.
    storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) {
      f.origin = OdGePoint3d::kOrigin + f.origin.asVector() * factor;
      f.extentX *= factor;
      f.extentY *= factor;
    }));
  }
  scaleProperties(factor);
}

OdResult OdDgRasterAttachmentHeader::applyModelUnitScale(double factor)
{
  // Stricter than scaleBy: a factor of 0 is refused too, and by a result code instead of an
  // exception.
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  const OdDgElementId frameId = getRasterFrameId();
  if (!frameId.isNull() && !frameId.isErased())
  {
    OdDgElementPtr e = frameId.openObject();
    const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(e.get());
    // An attachment linked both ways with a frame in the same model is left as it is and reports
    // success. A frame that is erased, of another class, linked one way or in another model does
    // not stop the scaling.
    if (frame && frame->isLinkMutual() && frame->getRootModelId() == getRootModelId())
      return eOk;
  }
  return OdDgElement::applyModelUnitScale(factor);
}

OdResult OdDgRasterAttachmentHeader::transformRecord(const OdGeMatrix3d& xform)
{
  // The placement moves with the record: the placement and rendering an
  // older record gives through its own fields become components first.
  (void)geo(true, true);
  (void)render(true);
  // One factor serves both extents, the smaller of the two axis scales: 2 along X and 3 along Y
  // multiply both by 2, while a pure rotation or move leaves them with a factor of 1.
  const double s = std::min(xform.getCsXAxis().length(), xform.getCsYAxis().length());
  storeOwnFields(changedFixedFields(ownFields(), [&](FixedFields& f) {
    f.origin.transformBy(xform);
    f.extentX *= s;
    f.extentY *= s;
  }));
  // Of the components just the placement is transformed here; rendering, transparency tables and
  // clip loops fail the class test and are passed over.
  for (const OdDgElementPtr& c : allComponents(true))
    if (c->isKindOf(OdDgRasterAttachmentComponentGeo::desc()))
    {
      const OdResult r = c->transformBy(xform);
      if (r != eOk)
        return r;
    }
  // The frame shows the attachment where it now lies.
  frameSettingsChanged(false, true, false);
  return eOk;
}
