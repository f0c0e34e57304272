// OLE frames: properties from the OLE linkage, the object's bytes from the
// store children, the frame rectangle from the shape child, and what the
// frame does under moves, transformations, unit scaling and drawing.
#include "ole/DgOle2Frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "cells/DgWiresWorldGeometry.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "elements/DgUnitDefinition.h"
#include "geometry/DgLinearElements.h"
#include "tags/DgTagDefinitions.h"
#include "tags/DgTagElements.h"
#include "text/DgTextTransform.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdGiGeometry.h"
#include "OdGiDrawable.h"

namespace
{
// One absolute tolerance serves lengths, angles in radians and scale factors alike.
constexpr double kTol = 1e-10;
const OdGeVector3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// Children are changed under write access and left as they were opened.
struct WriteScope
{
  // The mode is read before write access is set, so the destructor can put it back. An element
  // that was not open ends up open for read.
  OdDgElement& element;
  OdDgOpenMode mode;
  explicit WriteScope(OdDgElement& e) : element(e), mode(e.openMode()) { e.setOpenMode(kDgForWrite); }
  ~WriteScope() { element.setOpenMode(mode == kDgNotOpen ? kDgForRead : mode); }
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;
};

// A closed shape of either dimension, as 3D points (z 0 for a 2D shape).
bool shapeVertices(const OdDgElement& e, std::vector<OdGePoint3d>& points, bool& threeD)
{
  // For an element of another type the result is false and both outputs keep what they held, so
  // callers must test the result before they use points.
  if (e.getElementType() != 6)
    return false;
  points.clear();
  if (const OdDgShape3d* s3 = dynamic_cast<const OdDgShape3d*>(&e))
  {
    threeD = true;
    for (OdUInt32 i = 0, n = s3->getVerticesCount(); i < n; ++i)
      points.push_back(s3->getVertexAt(i));
    return true;
  }
  if (const OdDgShape2d* s2 = dynamic_cast<const OdDgShape2d*>(&e))
  {
    threeD = false;
    for (OdUInt32 i = 0, n = s2->getVerticesCount(); i < n; ++i)
    {
      const OdGePoint2d p = s2->getVertexAt(i);
      points.push_back(OdGePoint3d(p.x, p.y, 0.0));
    }
    return true;
  }
  return false;
}

// Drops z for a 2D shape and does nothing for an element that is neither kind of shape. The index
// must be that of an existing vertex.
void setShapeVertex(OdDgElement& e, OdUInt32 index, const OdGePoint3d& p)
{
  if (OdDgShape3d* s3 = dynamic_cast<OdDgShape3d*>(&e))
    s3->setVertexAt(index, p);
  else if (OdDgShape2d* s2 = dynamic_cast<OdDgShape2d*>(&e))
    s2->setVertexAt(index, OdGePoint2d(p.x, p.y));
}

// A vector no longer than the tolerance has no usable direction and gives the fallback as it is,
// which need not be a unit vector.
OdGeVector3d unitOr(OdGeVector3d v, const OdGeVector3d& fallback)
{
  const double len = v.length();
  return len > kTol ? v / len : fallback;
}

// The result is not normalised: its length carries the scale of the matrix, which transformRecord
// measures to find how far the frame was stretched.
OdGeVector3d direction(const OdGeMatrix3d& m, const OdGeVector3d& v)
{
  OdGeVector3d out = v;
  out.transformBy(m);
  return out;
}

// The unit x and y directions a 2D frame's rotation angle turns to.
void planeAxes(double r, OdGeVector3d& a, OdGeVector3d& b)
{
  // A quarter turn gives a = (0, 1) and b = (-1, 0), so b is a turned a further 90 degrees
  // counterclockwise.
  a = OdGeVector3d(std::cos(r), std::sin(r), 0.0);
  b = OdGeVector3d(-std::sin(r), std::cos(r), 0.0);
}

// The unit x and y directions a 3D frame's rotation turns to.
void spaceAxes(const OdGeQuaternion& q, OdGeVector3d& a, OdGeVector3d& b)
{
  a = odDgRotateByQuaternion(q, kX);
  b = odDgRotateByQuaternion(q, kY);
}

// The 32-bit word an object extent is written as: truncated toward zero,
// at least 1, at most what the word holds.
OdUInt32 extentWord(double value)
{
  // Written as a negated comparison so that NaN also gives 1. 0.4 gives 1, 2.9 gives 2, and 5e9
  // gives 0xFFFFFFFF.
  if (!(value >= 1.0))
    return 1;
  if (value >= 4294967295.0)
    return 0xFFFFFFFFu;
  return static_cast<OdUInt32>(value);
}

// The axes go in as rows, so the matrix is the transpose of the one that turns X, Y and Z to u, v
// and w. The stored 3D rotation follows this convention, and the methods that combine it with the
// cell transformation transpose to match.
OdGeQuaternion quaternionOfRows(const OdGeVector3d& u, const OdGeVector3d& v, const OdGeVector3d& w)
{
  OdGeMatrix3d m;
  const OdGeVector3d rows[3] = {u, v, w};
  for (int r = 0; r < 3; ++r)
  {
    m.entry[r][0] = rows[r].x;
    m.entry[r][1] = rows[r].y;
    m.entry[r][2] = rows[r].z;
  }
  return OdGeQuaternion(m);
}
} // namespace

// ---------------------------------------------------------------------------
// Loading

template <class CellBase>
void OdDgOle2FrameT<CellBase>::forgetFrameState()
{
  // With the loaded flags clear, the next getter reads the linkage and the children again. The
  // values below are what a frame without a linkage or shape works with.
  m_dataLoaded = m_propertiesLoaded = m_geometryValid = m_propertiesModified = m_dataModified = false;
  m_frameWidth = m_frameHeight = m_unitFactor = 1.0;
  m_oleWord6 = 0;
  m_oleWord3 = 1;
  m_objectWidthRaw = m_objectHeightRaw = 1.0;
  m_flagBit7 = m_rotateWithElement = m_viewAlignedBox = m_flagBit0 = m_flagBit2 = m_flagBit1 = false;
  // The handler holds the previous object's bytes and must not outlive them.
  m_itemHandler.release();
  m_rotation2d = 0.0;
  m_rotation3d = OdGeQuaternion();
}

// Fills the cached fields from the first OLE linkage. Without one the defaults stay and
// m_propertiesLoaded remains false, so the next getter looks again. A linkage that cannot be
// parsed throws before a field is touched.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::loadProperties() const
{
  const std::vector<const OdDgLinkageBytes*> found = this->linkages().linkages(kOdDgOleLinkageId);
  if (found.empty())
    return;
  if (!OdDgOleLinkage::desc())
    throw OdError(eNotInitializedYet);
  OdDgOleLinkagePtr link = OdDgOleLinkage::createObject();
  const OdDgLinkageBytes& raw = *found.front();
  if (!link->setFromRawData(raw.data(), raw.size()))
    throw OdError(eNotThatKindOfClass);
  m_oleWord3 = link->getOleWord3();
  // The stored word is signed but holds an unsigned extent: read through OdUInt32, -1 becomes
  // 4294967295 and not a negative width. writeOleLinkage makes the opposite cast.
  m_objectWidthRaw = static_cast<double>(static_cast<OdUInt32>(link->getOleWord4()));
  m_objectHeightRaw = static_cast<double>(static_cast<OdUInt32>(link->getOleWord5()));
  m_oleWord6 = link->getOleWord6();
  m_flagBit0 = link->getOleFlag0();
  m_flagBit1 = link->getOleFlag1();
  m_flagBit2 = link->getOleFlag2();
  m_rotateWithElement = link->getOleFlag5();
  m_viewAlignedBox = link->getOleFlag6();
  m_flagBit7 = link->getOleFlag7();
  m_propertiesModified = false;
  m_propertiesLoaded = true;
}

// Measures the frame from the corners of its shape. Corners (0,0), (4,0), (4,3), (0,3) give width
// 4 and height 3. The rotation is kept relative to the cell transformation, which the rotation
// getters put back on top.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::loadGeometry() const
{
  // The last shape child with more than three vertices decides.
  std::vector<OdGePoint3d> pts, used;
  bool usedThreeD = false;
  for (const OdDgElementPtr& child : this->members(true))
  {
    bool threeD = false;
    if (shapeVertices(*child, pts, threeD) && pts.size() > 3)
    {
      used = pts;
      usedThreeD = threeD;
    }
  }
  // Without a usable shape m_geometryValid stays false, so each later geometry query tries the
  // children again.
  if (used.empty())
    return;
  // Vertices 1 and 3 are the neighbours of vertex 0, so their offsets are the two edges. The
  // corner opposite is not looked at.
  const OdGePoint3d p0 = used[0], p1 = used[1], p3 = used[3];
  OdGeVector3d u = p1 - p0, v = p3 - p0;
  if (!usedThreeD)
  {
    u.z = 0.0;
    v.z = 0.0;
  }
  m_frameWidth = u.length();
  m_frameHeight = v.length();
  OdGeMatrix3d inverse;
  // The inverse takes the cell's own turn out of the edge, leaving the part of the rotation that
  // belongs to the frame. Without an inverse a 2D frame uses the edge as it lies, and a 3D frame
  // keeps the identity.
  const bool invertible = this->getTransformation().inverse(inverse, kTol);
  if (!kThreeD)
  {
    OdGeVector3d d = invertible ? direction(inverse, u) : u;
    d.z = 0.0;
    const double len = d.length();
    m_rotation2d = len > kTol ? std::atan2(d.y / len, d.x / len) : 0.0;
  }
  else
  {
    if (usedThreeD)
    {
      // An edge too short to normalise comes back unchanged, and the length test below then
      // rejects it.
      u = unitOr(u, u);
      v = unitOr(v, v);
    }
    m_rotation3d = OdGeQuaternion();
    if (u.length() > kTol && v.length() > kTol && invertible)
    {
      u = direction(inverse, u);
      v = direction(inverse, v);
      if (!usedThreeD)
        u.z = v.z = 0.0;
      // Edges that are not perpendicular once the transformation is taken out describe no
      // rotation, and the identity set above remains.
      if (u.length() > kTol && v.length() > kTol && std::fabs(u.angleTo(v) - M_PI / 2) <= kTol)
      {
        u.normalize();
        v.normalize();
        // The cross product completes a right-handed set of axes, which the quaternion needs.
        m_rotation3d = quaternionOfRows(u, v, u.crossProduct(v));
      }
    }
  }
  m_geometryValid = true;
}

template <class CellBase>
bool OdDgOle2FrameT<CellBase>::readOleDataChunks(std::vector<OdUInt8>& out) const
{
  // Components in the order of their form words, equal words in child
  // order; a tag set child ends the walk and gives the bytes alone.
  std::vector<std::pair<OdUInt32, std::vector<OdUInt8>>> parts;
  OdUInt64 total = 0;
  for (const OdDgElementPtr& child : this->members(true))
  {
    if (const OdDgDgnStoreComponent* c = dynamic_cast<const OdDgDgnStoreComponent*>(child.get()))
    {
      std::vector<OdUInt8> data = c->getData();
      total += data.size();
      const OdUInt32 form = c->getFormWord();
      // Inserting after equal keys keeps child order among them: form words 0, 2, 1, 1 end up as
      // 0, 1, 1, 2, with the two ones in the order they were met.
      auto at = std::upper_bound(parts.begin(), parts.end(), form,
                                 [](OdUInt32 f, const std::pair<OdUInt32, std::vector<OdUInt8>>& p) { return f < p.first; });
      parts.insert(at, std::make_pair(form, std::move(data)));
      continue;
    }
    if (const OdDgTagDefinitionSet* set = dynamic_cast<const OdDgTagDefinitionSet*>(child.get()))
    {
      if (set->isDataUnparsed())
        set->getUnparsedData(out);
      else
      {
        // Of a tag set that was parsed, the first definition alone is looked at. One of another
        // class gives no bytes.
        OdRxObjectPtr first = set->getByIndex(0);
        if (const OdDgTagDefinitionDgnOle* ole = dynamic_cast<const OdDgTagDefinitionDgnOle*>(first.get()))
          if (std::shared_ptr<const std::vector<OdUInt8>> data = ole->getData())
            out = *data;
      }
      return !out.empty();
    }
  }
  // The total is what the components hold, summed wide: the handler counts
  // its bytes in 32 bits.
  if (total > 0xFFFFFFFFull)
    throw OdError(eInvalidInput);
  // The output is emptied here, so bytes the caller already had there are not joined to the new
  // ones.
  out.clear();
  out.reserve(static_cast<std::size_t>(total));
  for (const auto& p : parts)
    out.insert(out.end(), p.second.begin(), p.second.end());
  return !out.empty();
}

// Loads what the flags say is still absent. Properties come first because the item handler made
// for the bytes takes its word from m_oleWord3. With propertiesOnly the children are not walked,
// so neither the shape nor the bytes are read.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::loadFrameData(bool propertiesOnly) const
{
  if (!m_propertiesLoaded)
    loadProperties();
  if (propertiesOnly)
    return;
  if (!m_geometryValid)
    loadGeometry();
  if (!m_dataLoaded)
  {
    std::vector<OdUInt8> bytes;
    if (readOleDataChunks(bytes))
    {
      m_dataLoaded = true;
      setOleDataArray(bytes);
    }
  }
}

// Asks for a full load, so the first property read of a frame may also read its shape and bytes,
// and may throw what those loads throw.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::ensureProperties() const
{
  if (!m_propertiesLoaded)
    loadFrameData(false);
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::ensureData() const
{
  if (!m_dataLoaded)
    loadFrameData(false);
}

// Makes the handler once and keeps it. It receives the item word as it stands now; later changes
// reach it through setOleWord3.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::createItemHandler() const
{
  if (!m_itemHandler.isNull())
    return;
  if (!OdOleItemHandler::desc())
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = OdOleItemHandler::desc()->create();
  OdOleItemHandlerPtr handler = OdOleItemHandler::cast(made.get());
  if (handler.isNull())
    throw OdError(eNotThatKindOfClass);
  m_itemHandler = handler;
  m_itemHandler->setItemWord(m_oleWord3);
}

// ---------------------------------------------------------------------------
// Properties

template <class CellBase>
void OdDgOle2FrameT<CellBase>::writeOleLinkage()
{
  // The linkage can be neither parsed nor made before its class is registered.
  if (!OdDgOleLinkage::desc())
    throw OdError(eNotInitializedYet);
  // The stored linkage is the start, so that the words and flag bits the
  // frame does not keep (words 1 and 2, the reserved words) stay as the
  // file had them.
  OdDgOleLinkagePtr link = OdDgOleLinkage::createObject();
  const std::vector<const OdDgLinkageBytes*> found = this->linkages().linkages(kOdDgOleLinkageId);
  // Stored bytes that cannot be parsed are no base to build on, and a new linkage replaces the
  // half-read one.
  if (!found.empty() && !link->setFromRawData(found.front()->data(), found.front()->size()))
    link = OdDgOleLinkage::createObject();
  link->setOleWord3(m_oleWord3);
  // The file gets a whole number while memory keeps the fraction: an extent of 640.7 is written as
  // 640, yet getObjectWidth goes on using 640.7 until the linkage is read again.
  link->setOleWord4(static_cast<OdInt32>(extentWord(m_objectWidthRaw)));
  link->setOleWord5(static_cast<OdInt32>(extentWord(m_objectHeightRaw)));
  link->setOleWord6(m_oleWord6);
  link->setOleFlag0(m_flagBit0);
  link->setOleFlag1(m_flagBit1);
  link->setOleFlag2(m_flagBit2);
  link->setOleFlag5(m_rotateWithElement);
  link->setOleFlag6(m_viewAlignedBox);
  link->setOleFlag7(m_flagBit7);
  // The new bytes are complete before the old linkage goes, so a failure up to here leaves the
  // stored one in place.
  OdDgLinkageBytes data;
  link->getData(data);
  this->removeLinkages(kOdDgOleLinkageId);
  const OdResult r = this->addRawLinkage(kOdDgOleLinkageId, data.data(), data.size());
  if (r != eOk)
    throw OdError(r);
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::propertiesChanged()
{
  m_propertiesModified = true;
  // The values held now are the frame's, whether or not a linkage was
  // there to read them from.
  m_propertiesLoaded = true;
  writeOleLinkage();
}

// The common path of the property setters. The stored values are loaded first, because the linkage
// is written as a whole and fields not yet read would go out as defaults. The functor changes the
// fields and returns whether anything differed; if nothing did, the linkage bytes are left alone.
template <class CellBase>
template <class Change>
void OdDgOle2FrameT<CellBase>::changeProperty(Change change)
{
  this->assertWriteEnabled();
  ensureProperties();
  if (change())
    propertiesChanged();
}

template <class CellBase>
OdInt32 OdDgOle2FrameT<CellBase>::getOleWord6() const
{
  ensureProperties();
  return m_oleWord6;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::setOleWord6(OdInt32 value)
{
  // exchange returns the old value, so going from 5 to 7 compares 5 with 7 and reports a change,
  // while setting 7 again reports none.
  changeProperty([&] { return std::exchange(m_oleWord6, value) != value; });
}

template <class CellBase>
OdInt32 OdDgOle2FrameT<CellBase>::getOleWord3() const
{
  ensureProperties();
  return m_oleWord3;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::setOleWord3(OdInt32 value)
{
  changeProperty([&] {
    // An existing handler has its own copy of the word to keep in step. If there is none yet,
    // createItemHandler passes the word on later.
    if (!m_itemHandler.isNull())
      m_itemHandler->setItemWord(value);
    return std::exchange(m_oleWord3, value) != value;
  });
}

// Two flags encode three modes. The rotate flag wins when both are set, and neither set means
// facing the viewer.
template <class CellBase>
OdDgOle2Frame::ViewRotationMode OdDgOle2FrameT<CellBase>::getViewRotationMode() const
{
  ensureProperties();
  if (m_rotateWithElement)
    return kRotateWithElement;
  return m_viewAlignedBox ? kViewAlignedBox : kFaceViewer;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::setViewRotationMode(ViewRotationMode mode)
{
  // A value outside the enumeration is ignored, even before the test for write access.
  if (mode != kRotateWithElement && mode != kFaceViewer && mode != kViewAlignedBox)
    return;
  changeProperty([&] {
    const bool rotate = mode == kRotateWithElement, aligned = mode == kViewAlignedBox;
    // Both flags are compared before either is assigned, and at most one of them is set
    // afterwards.
    const bool changed = rotate != m_rotateWithElement || aligned != m_viewAlignedBox;
    m_rotateWithElement = rotate;
    m_viewAlignedBox = aligned;
    return changed;
  });
}

// The raw extent is in stored units and the unit factor converts it: raw 5000 with a factor of
// 1000 is a width of 5. The setter multiplies where this divides.
template <class CellBase>
double OdDgOle2FrameT<CellBase>::getObjectWidth() const
{
  ensureProperties();
  return m_objectWidthRaw / m_unitFactor;
}

template <class CellBase>
double OdDgOle2FrameT<CellBase>::getObjectHeight() const
{
  ensureProperties();
  return m_objectHeightRaw / m_unitFactor;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::setObjectWidth(double width)
{
  // The negated comparison turns away NaN along with negative widths, and isfinite turns away
  // infinity. Zero is accepted. Nothing is reported to the caller.
  if (!(width >= 0.0) || !std::isfinite(width))
    return;
  changeProperty([&] {
    // Compared in converted units, so rounding in the division does not count as a change and
    // cause a rewrite of the linkage.
    if (std::fabs(getObjectWidth() - width) <= kTol)
      return false;
    m_objectWidthRaw = m_unitFactor * width;
    return true;
  });
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::setObjectHeight(double height)
{
  // Same limits as for the width: a negative, NaN or infinite height leaves the frame as it is.
  if (!(height >= 0.0) || !std::isfinite(height))
    return;
  changeProperty([&] {
    if (std::fabs(getObjectHeight() - height) <= kTol)
      return false;
    m_objectHeightRaw = m_unitFactor * height;
    return true;
  });
}

// Defines a getter that loads the properties on first use and a setter that goes through
// changeProperty, so a flag that really changes rewrites the linkage. The functor refers to the
// field directly, after the load has filled it.
#define DG_OLE_FLAG(Name, Field)                                                                  \
  template <class CellBase>                                                                       \
  bool OdDgOle2FrameT<CellBase>::get##Name() const                                                \
  {                                                                                               \
    ensureProperties();                                                                           \
    return Field;                                                                                 \
  }                                                                                               \
  template <class CellBase>                                                                       \
  void OdDgOle2FrameT<CellBase>::set##Name(bool on)                                               \
  {                                                                                               \
    changeProperty([&] { return std::exchange(Field, on) != on; });                               \
  }
DG_OLE_FLAG(FlagBit7, m_flagBit7)
DG_OLE_FLAG(FlagBit0, m_flagBit0)
DG_OLE_FLAG(FlagBit2, m_flagBit2)
DG_OLE_FLAG(FlagBit1, m_flagBit1)
#undef DG_OLE_FLAG

// ---------------------------------------------------------------------------
// The object's bytes

template <class CellBase>
OdUInt32 OdDgOle2FrameT<CellBase>::getOleDataSize() const
{
  ensureData();
  // No handler after the load means the store held no bytes.
  return m_itemHandler.isNull() ? 0 : m_itemHandler->getDataSize();
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::getOleData(OdStreamBuf& out) const
{
  ensureData();
  if (!m_itemHandler.isNull())
    m_itemHandler->getData(out);
}

// Hands the new bytes to the handler, then reads them back from it and replaces the stored chunks.
// If the handler refuses the data, its result is returned and the stored chunks are not touched.
template <class CellBase>
OdResult OdDgOle2FrameT<CellBase>::setOleData(OdUInt32 size, OdStreamBuf& in)
{
  this->assertWriteEnabled();
  ensureData();
  createItemHandler();
  const OdResult r = m_itemHandler->setData(in, size);
  if (r != eOk)
    return r;
  // The flags must be set before getOleDataArray, which goes through ensureData: with m_dataLoaded
  // still clear, the old bytes from the children could be loaded over the new ones.
  m_dataModified = true;
  m_dataLoaded = true;
  std::vector<OdUInt8> bytes;
  // What is stored is what the handler gives back, not what was in the incoming stream.
  getOleDataArray(bytes);
  // A frame without its shape gets one before its bytes go to the store.
  if (!m_geometryValid)
    updateFrameShape();
  storeOleDataChunks(bytes);
  return eOk;
}

template <class CellBase>
OdOleItemHandlerPtr OdDgOle2FrameT<CellBase>::getItemHandler() const
{
  ensureData();
  return m_itemHandler;
}

// Gives the same handler as the read access. Bytes changed through it reach the store children
// when setOleDataModified(true) is called.
template <class CellBase>
OdOleItemHandlerPtr OdDgOle2FrameT<CellBase>::getItemHandlerForWrite()
{
  this->assertWriteEnabled();
  return getItemHandler();
}

// With true, copies the handler's present bytes into the store children. With false it clears the
// flag and leaves the store alone.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::setOleDataModified(bool modified)
{
  this->assertWriteEnabled();
  m_dataModified = modified;
  if (!modified)
    return;
  // Keeps the size query below from loading the stored bytes over those changed in the handler.
  m_dataLoaded = true;
  std::vector<OdUInt8> bytes;
  getOleDataArray(bytes);
  // An empty object leaves the old chunks in place here, whereas setOleData with no bytes removes
  // them.
  if (!bytes.empty())
    storeOleDataChunks(bytes);
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::getOleDataArray(std::vector<OdUInt8>& bytes) const
{
  // The vector is sized first because the stream writes straight into its memory. It must not be
  // resized while the stream is in use.
  bytes.assign(getOleDataSize(), 0);
  if (bytes.empty())
    return;
  OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::create(bytes.data(), bytes.size());
  getOleData(*stream);
}

// Passes bytes read from the store to the handler. They match what is stored, so the modified flag
// is cleared. The method is const because it fills a cache and leaves the element's record alone.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::setOleDataArray(const std::vector<OdUInt8>& bytes) const
{
  createItemHandler();
  OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::create(bytes.data(), bytes.size());
  const OdResult r = m_itemHandler->setData(*stream, static_cast<OdUInt32>(bytes.size()));
  if (r != eOk)
    throw OdError(r);
  m_dataLoaded = true;
  m_dataModified = false;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::storeOleDataChunks(const std::vector<OdUInt8>& bytes)
{
  // The count and the total go into 32-bit words.
  if (bytes.size() > 0xFFFFFFFFull)
    throw OdError(eInvalidInput);
  // Rounds up: with chunks of 100 bytes, 250 bytes would make (250 + 99) / 100 = 3 chunks. No
  // bytes make no chunks, and the old store is then removed without a new one.
  const std::size_t n = (bytes.size() + kOdDgOleChunkSize - 1) / kOdDgOleChunkSize;
  // The new chunks are made before the old store goes, so that a refused
  // one leaves the stored bytes as they were. A block split over several
  // chunks is given its whole checksum here; a block in one chunk is given
  // 0, and the store component fills in the checksum of its own data, which
  // is then the block's. Reading never compares it.
  const OdUInt32 checksum = n > 1 ? odDgXorChecksum32(bytes) : 0;
  std::vector<OdSmartPtr<OdDgDgnStoreComponent>> made;
  auto check = [](OdResult r) {
    if (r != eOk)
      throw OdError(r);
  };
  for (std::size_t i = 0; i < n; ++i)
  {
    const std::size_t at = i * kOdDgOleChunkSize;
    // The last chunk takes what is left: with the same numbers it starts at 200 and holds 50
    // bytes.
    const std::size_t size = std::min(kOdDgOleChunkSize, bytes.size() - at);
    OdSmartPtr<OdDgDgnStoreComponent> c = odDgCreateRegistered<OdDgDgnStoreComponent>();
    // Loading sorts by this word, so it numbers the chunks in the order of the data.
    check(c->setFormWord(static_cast<OdUInt32>(i)));
    // The size word has two meanings. In the first chunk it counts the chunks that follow, and the
    // chunk's own size goes to the extension data size; in the others it is the chunk's own size.
    if (i == 0)
    {
      check(c->setSizeWord(static_cast<OdUInt32>(n - 1)));
      check(c->setExtWord1(kOdDgOleTag1));
      check(c->setExtWord2(kOdDgOleTag2));
      check(c->setExtWord3(checksum));
      check(c->setExtWord4(static_cast<OdUInt32>(bytes.size())));
      check(c->setExtDataSize(static_cast<OdUInt32>(size)));
    }
    else
      check(c->setSizeWord(static_cast<OdUInt32>(size)));
    check(c->setData(bytes.data() + at, static_cast<OdUInt32>(size)));
    made.push_back(c);
  }
  for (const OdDgElementPtr& child : this->members(true))
  {
    // Tag sets go as well as components: loading stops at a tag set and takes its bytes, so one
    // left behind would hide the new chunks.
    const bool tagSet = dynamic_cast<const OdDgTagDefinitionSet*>(child.get()) != nullptr;
    if (child->getElementType() != 38 && !tagSet)
      continue;
    // A child without an id is marked erased through its record flag; one that has an id is opened
    // for write and erased in the regular way.
    if (child->elementId().isNull())
      child->setRecordFlags(OdDgRecordFlags::kErased, true);
    else
    {
      WriteScope open(*child);
      check(child->erase(true));
    }
  }
  for (const OdSmartPtr<OdDgDgnStoreComponent>& c : made)
    this->add(c.get());
}

// ---------------------------------------------------------------------------
// Geometry

template <class CellBase>
void OdDgOle2FrameT<CellBase>::localAxes(OdGeVector3d& a, OdGeVector3d& b) const
{
  // Axes of the frame's own rotation, without the cell transformation. Nothing is loaded here, so
  // the geometry must have been loaded by the caller.
  if (kThreeD)
    spaceAxes(m_rotation3d, a, b);
  else
    planeAxes(m_rotation2d, a, b);
}

// Axes of the whole rotation, cell transformation included. The getters called here load the
// geometry if needed.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::rotationAxes(OdGeVector3d& a, OdGeVector3d& b) const
{
  if (kThreeD)
    spaceAxes(getFrameRotation3d(), a, b);
  else
    planeAxes(getFrameRotation2d(), a, b);
}

// Carries the frame's own axes through the cell transformation and normalises them, so the scale
// of the transformation does not lengthen them. An axis that collapses falls back to X or Y.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::frameAxes(OdGeVector3d& a, OdGeVector3d& b) const
{
  localAxes(a, b);
  const OdGeMatrix3d m = this->getTransformation();
  a = unitOr(direction(m, a), kX);
  b = unitOr(direction(m, b), kY);
}

// The cell origin is the centre of the frame, and this returns the corner half a width and half a
// height back along the axes. An unrotated 4 by 2 frame centred at (10, 10) has its corner at (8,
// 9).
template <class CellBase>
OdGePoint3d OdDgOle2FrameT<CellBase>::getFrameOrigin() const
{
  if (!m_geometryValid)
    loadFrameData(false);
  OdGeVector3d a, b;
  frameAxes(a, b);
  OdGePoint3d o = this->getOrigin() - a * (m_frameWidth / 2) - b * (m_frameHeight / 2);
  if (!kThreeD)
    o.z = 0.0;
  return o;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::setFrameOrigin(const OdGePoint3d& origin)
{
  this->assertWriteEnabled();
  OdGeVector3d delta = origin - getFrameOrigin();
  if (!kThreeD)
    delta.z = 0.0;
  if (delta.length() <= kTol)
    return;
  // Calls the base class directly: a pure shift changes neither sizes nor rotation, so the
  // bookkeeping of this class's transformRecord is not needed.
  const OdResult r = CellBase::transformRecord(OdGeMatrix3d::translation(delta));
  if (r != eOk)
    throw OdError(r);
}

// Adds the angle of the transformed X axis to the frame's own angle. The sum is not brought back
// into one turn: 3 and 1 radians give 4.
template <class CellBase>
double OdDgOle2FrameT<CellBase>::getFrameRotation2d() const
{
  if (!m_geometryValid)
    loadFrameData(false);
  OdGeVector3d v = direction(this->getTransformation(), kX);
  v.z = 0.0;
  const double len = v.length();
  // A transformation that collapses X gives no angle, and the frame's own is returned.
  if (len <= kTol)
    return m_rotation2d;
  return std::atan2(v.y / len, v.x / len) + m_rotation2d;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::setFrameRotation2d(double angle)
{
  this->assertWriteEnabled();
  const double delta = angle - getFrameRotation2d();
  if (std::fabs(delta) <= kTol)
    return;
  // The frame's corner is the pivot, so it stays in place while the centre moves round it.
  const OdResult r = CellBase::transformRecord(OdGeMatrix3d::rotation(delta, kZ, getFrameOrigin()));
  if (r != eOk)
    throw OdError(r);
}

template <class CellBase>
OdGeQuaternion OdDgOle2FrameT<CellBase>::getFrameRotation3d() const
{
  if (!m_geometryValid)
    loadFrameData(false);
  const OdGeMatrix3d m = this->getTransformation();
  // Each column is normalised on its own, which takes the scale out and leaves the turn.
  const OdGeVector3d cx = unitOr(direction(m, kX), kX), cy = unitOr(direction(m, kY), kY),
                     cz = unitOr(direction(m, kZ), kZ);
  OdGeMatrix3d c;
  c.setCoordSystem(OdGePoint3d::kOrigin, cx, cy, cz);
  // Both factors are transposed matrices. The transpose of a product reverses the order, so the
  // frame's own rotation stands left of the transformation's although it is applied first.
  return OdGeQuaternion(m_rotation3d.getMatrix() * c.transpose());
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::setFrameRotation3d(const OdGeQuaternion& q)
{
  this->assertWriteEnabled();
  const OdGePoint3d o = getFrameOrigin();
  OdGeMatrix3d inverse;
  if (!this->getTransformation().inverse(inverse, kTol))
    inverse = OdGeMatrix3d();
  const OdGeVector3d t = o - OdGePoint3d::kOrigin;
  // Read from right to left: the corner moves to the origin, the present transformation and the
  // frame's own rotation are undone, the wanted rotation is applied and the corner moves back. The
  // transposes fit the row convention of the quaternions.
  const OdGeMatrix3d x = OdGeMatrix3d::translation(t) * q.getMatrix().transpose() * m_rotation3d.getMatrix() *
                         inverse * OdGeMatrix3d::translation(-t);
  const OdResult r = CellBase::transformRecord(x);
  if (r != eOk)
    throw OdError(r);
}

// The frame's width over the object's width in converted units: a frame 10 wide with raw width
// 5000 and factor 1000 gives 10 / 5000 * 1000 = 2.
template <class CellBase>
double OdDgOle2FrameT<CellBase>::getScaleX() const
{
  if (!m_geometryValid)
    loadFrameData(false);
  // A stored width of 0 would scale without end: the frame then shows the
  // object at its own size.
  if (std::fabs(m_objectWidthRaw) <= kTol)
    return 1.0;
  return m_frameWidth / m_objectWidthRaw * m_unitFactor;
}

template <class CellBase>
double OdDgOle2FrameT<CellBase>::getScaleY() const
{
  if (!m_geometryValid)
    loadFrameData(false);
  // A stored height of 0 is treated like a width of 0, independently of the other direction.
  if (std::fabs(m_objectHeightRaw) <= kTol)
    return 1.0;
  return m_frameHeight / m_objectHeightRaw * m_unitFactor;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::setScale(double sx, double sy)
{
  this->assertWriteEnabled();
  if (!m_geometryValid)
    loadFrameData(false);
  if (!std::isfinite(sx) || !std::isfinite(sy))
    return;
  // Reverses getScaleX: scale 2, factor 1000 and raw width 5000 give a frame width of 10. The
  // object extents themselves do not change.
  const double w = sx / m_unitFactor * m_objectWidthRaw, h = sy / m_unitFactor * m_objectHeightRaw;
  if (std::fabs(w - m_frameWidth) <= kTol && std::fabs(h - m_frameHeight) <= kTol)
    return;
  // The shapes are resized before the new sizes are stored, because resizeFrame finds the fixed
  // corner from the old width and height. Without a shape to stretch the geometry counts as not
  // loaded.
  m_geometryValid = resizeFrame(w, h);
  m_frameWidth = w;
  m_frameHeight = h;
}

template <class CellBase>
bool OdDgOle2FrameT<CellBase>::resizeFrame(double w, double h)
{
  // The corner stays and the centre moves: growing from 4 by 2 to 10 by 4 with the corner at (0,
  // 0) takes the centre from (2, 1) to (5, 2).
  const OdGePoint3d o = getFrameOrigin();
  OdGeVector3d a, b;
  frameAxes(a, b);
  OdGePoint3d centre = o + a * (w / 2) + b * (h / 2);
  // The centre moves alone: the shapes are stretched below.
  const OdResult r = CellBase::setCellOrigin(centre);
  if (r != eOk)
    throw OdError(r);
  return resizeFrameShapes(w, h);
}

// Stretches every child shape with at least four vertices along its own edge directions, so its
// rotation is kept. Vertex 0 is the fixed corner, and a fifth, closing vertex needs no change
// because it coincides with it.
template <class CellBase>
bool OdDgOle2FrameT<CellBase>::resizeFrameShapes(double w, double h)
{
  bool changed = false;
  std::vector<OdGePoint3d> pts;
  for (const OdDgElementPtr& child : this->members(true))
  {
    bool threeD = false;
    if (!shapeVertices(*child, pts, threeD) || pts.size() <= 3)
      continue;
    const OdGePoint3d p0 = pts[0];
    // Taken from the shape before a vertex is moved. An edge of no length falls back to X or Y, so
    // a collapsed shape can be opened up again.
    const OdGeVector3d u = unitOr(pts[1] - p0, kX), v = unitOr(pts[3] - p0, kY);
    WriteScope open(*child);
    setShapeVertex(*child, 1, p0 + u * w);
    setShapeVertex(*child, 2, p0 + u * w + v * h);
    setShapeVertex(*child, 3, p0 + v * h);
    changed = true;
  }
  return changed;
}

// Shifts all vertices of the child shapes and tells whether there was one to shift. A 3D frame
// passes over 2D shapes; a 2D frame moves both kinds.
template <class CellBase>
bool OdDgOle2FrameT<CellBase>::moveFrameShapes(const OdGeVector3d& delta)
{
  bool found = false;
  std::vector<OdGePoint3d> pts;
  for (const OdDgElementPtr& child : this->members(true))
  {
    bool threeD = false;
    if (!shapeVertices(*child, pts, threeD) || (kThreeD && !threeD))
      continue;
    WriteScope open(*child);
    for (std::size_t i = 0; i < pts.size(); ++i)
      setShapeVertex(*child, static_cast<OdUInt32>(i), pts[i] + delta);
    found = true;
  }
  return found;
}

template <class CellBase>
OdResult OdDgOle2FrameT<CellBase>::setCellOrigin(const OdGePoint3d& origin)
{
  this->assertWriteEnabled();
  if (!m_geometryValid)
    loadFrameData(false);
  // The shift must be worked out before the base call replaces the origin.
  const OdGeVector3d delta = origin - this->getOrigin();
  const OdResult r = CellBase::setCellOrigin(origin);
  if (r != eOk)
    return r;
  // With no shape moved, nothing backs the cached geometry, and the next query measures again.
  m_geometryValid = moveFrameShapes(delta);
  return eOk;
}

template <class CellBase>
OdResult OdDgOle2FrameT<CellBase>::setCellTransformation(const OdGeMatrix3d& m, bool moveMembers)
{
  // A 2D frame keeps its angle relative to the transformation, so a change without scale leaves
  // the cached values usable. In 3D any change forces a new measurement.
  if (kThreeD || std::fabs(m.scale() - 1.0) > kTol)
    m_geometryValid = false;
  return CellBase::setCellTransformation(m, moveMembers);
}

// Updates the cached sizes from the stretch along the frame's axes, then lets the base class
// transform the cell. The axes are taken first, while the old transformation is still in place.
template <class CellBase>
OdResult OdDgOle2FrameT<CellBase>::transformRecord(const OdGeMatrix3d& xform)
{
  if (!m_geometryValid)
    loadFrameData(false);
  OdGeVector3d a, b;
  rotationAxes(a, b);
  if (!kThreeD)
  {
    a = direction(xform, a);
    b = direction(xform, b);
    // The axes had unit length, so their new lengths are the scale factors: doubling along X turns
    // a width of 4 into 8. The object extents stay in 2D, so getScaleX doubles too.
    const double sx = a.length(), sy = b.length();
    m_frameWidth *= sx;
    m_frameHeight *= sy;
    if (std::fabs(sx - 1.0) > kTol || std::fabs(sy - 1.0) > kTol)
      m_geometryValid = false;
  }
  else
  {
    const double la = a.length(), lb = b.length();
    // Divided by the old length, so that the factor is right even for an axis that was not of unit
    // length. A collapsed axis counts as unscaled.
    const double sx = la > kTol ? direction(xform, a).length() / la : 1.0;
    const double sy = lb > kTol ? direction(xform, b).length() / lb : 1.0;
    // The extent getters may load the linkage, which clears the modified flag.
    const bool modified = m_propertiesModified;
    // In 3D the object extents grow together with the frame, so the ratio of the two, which
    // getScaleX returns, stays the same.
    const double w = getObjectWidth() * sx, h = getObjectHeight() * sy;
    // A difference within the tolerance leaves the raw extent exactly as it was, so a plain
    // rotation does not let it drift by rounding.
    if (std::fabs(getObjectWidth() - w) > kTol)
      m_objectWidthRaw = m_unitFactor * w;
    if (std::fabs(getObjectHeight() - h) > kTol)
      m_objectHeightRaw = m_unitFactor * h;
    m_propertiesModified = modified;
    // Extents kept in memory only, unless the linkage is being rewritten
    // anyway: an untouched frame keeps its stored linkage bytes.
    if (m_propertiesModified)
      writeOleLinkage();
    m_frameWidth *= sx;
    m_frameHeight *= sy;
    if (std::fabs(xform.scale() - 1.0) > kTol)
      m_geometryValid = false;
  }
  return CellBase::transformRecord(xform);
}

// In 3D the raw extents are multiplied by the factor. In 2D they stay as stored, and the unit
// factor that converts them is taken afresh from the model.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::scaleProperties(double factor)
{
  CellBase::scaleProperties(factor);
  // Properties are enough here, so the children are not read.
  if (!m_propertiesLoaded)
    loadFrameData(true);
  if (kThreeD)
  {
    const bool modified = m_propertiesModified;
    m_objectWidthRaw *= factor;
    m_objectHeightRaw *= factor;
    m_propertiesModified = modified;
    if (m_propertiesModified)
      writeOleLinkage();
    return;
  }
  refreshUnitFactor();
}

template <class CellBase>
OdResult OdDgOle2FrameT<CellBase>::applyModelUnitScale(double factor)
{
  // The base class scales first, and a failure there leaves the unit factor as it was.
  const OdResult r = CellBase::applyModelUnitScale(factor);
  if (r == eOk && !kThreeD)
  {
    if (!m_propertiesLoaded)
      loadFrameData(true);
    refreshUnitFactor();
  }
  return r;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::refreshUnitFactor()
{
  const OdDgElementId modelId = this->getRootModelId();
  // A frame that belongs to no model has no master unit to follow and keeps its present factor.
  if (modelId.isNull())
    return;
  OdDgElementPtr opened = modelId.openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get());
  if (!model)
    throw OdError(eNotThatKindOfClass);
  // A numerator of 1000 over a denominator of 1 gives a factor of 100000 / 1000 * 1 = 100.
  const UnitDefinition unit = model->getMasterUnit();
  // A master unit stored with a zero or unusable numerator leaves the
  // factor as it was rather than dividing by it.
  const double f = 100000.0 / unit.numerator * unit.denominator;
  if (std::isfinite(f) && std::fabs(f) > kTol)
    m_unitFactor = f;
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::prepareForSave()
{
  // A frame is known in a file by its OLE linkage: one that never had a
  // property set would otherwise be read back as a plain cell.
  // A frame whose properties changed writes the values it holds, whatever
  // was put under the OLE linkage's id since.
  const bool needsLinkage = !this->hasLinkage(kOdDgOleLinkageId) || m_propertiesModified;
  // A shape is made for a frame whose bytes are loaded but whose geometry never was. With valid
  // geometry the shape children already agree with the cache.
  const bool needsShape = !m_geometryValid && m_dataLoaded;
  if (!needsLinkage && !needsShape)
    return;
  // Adding a linkage or a child changes the element, so it is opened for write and its mode put
  // back at the end, also when a step throws.
  WriteScope open(*this);
  if (needsLinkage)
  {
    // Values not read so far are taken from the stored linkage if there is one; otherwise the
    // defaults are written.
    ensureProperties();
    propertiesChanged();
  }
  if (needsShape)
    updateFrameShape();
}

// Makes or refills the child shape that outlines the frame. The geometry flag is left as it is, so
// the next query measures the finished shape.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::updateFrameShape()
{
  // The geometry may have become valid since the caller tested it, as ensureProperties also loads
  // the shape.
  if (m_geometryValid)
    return;
  // The shape follows the cached geometry: rebuilding it is no change of
  // the user's to undo.
  struct UndoSuspended
  {
    OdDgElement& e;
    explicit UndoSuspended(OdDgElement& element) : e(element) { e.suspendUndoRecording(); }
    ~UndoSuspended() { e.restoreUndoRecording(); }
  } undo(*this);
  OdDgElementPtr shape;
  const int subtype = kThreeD ? 1 : 0;
  std::vector<OdGePoint3d> pts;
  for (const OdDgElementPtr& child : this->members(true))
  {
    bool threeD = false;
    // The shape has to be of the frame's own dimension, since a 2D shape would lose the z of a 3D
    // frame's corners.
    if (shapeVertices(*child, pts, threeD) && (threeD ? 1 : 0) == subtype)
    {
      shape = child;
      break;
    }
  }
  if (shape.isNull())
  {
    if (kThreeD)
      shape = odDgCreateRegistered<OdDgShape3d>();
    else
      shape = odDgCreateRegistered<OdDgShape2d>();
    this->add(shape.get());
    // The search leaves the vertices of the last shape it met in pts. Emptying it sends the new
    // shape, which has none, down the path that adds its corners.
    pts.clear();
  }
  const OdGePoint3d o = getFrameOrigin();
  // The object's size times its scale is the size of the frame, and drawing computes it the same
  // way.
  const double w = getObjectWidth() * getScaleX(), h = getObjectHeight() * getScaleY();
  OdGeVector3d u, v;
  rotationAxes(u, v);
  u *= w;
  v *= h;
  // The corners go round the frame and the first is repeated to close the outline. Their order is
  // what loadGeometry relies on: vertex 1 along the width, vertex 3 along the height.
  const OdGePoint3d corners[5] = {o, o + u, o + u + v, o + v, o};
  WriteScope open(*shape);
  if (pts.size() < 5)
  {
    for (const OdGePoint3d& p : corners)
    {
      OdResult r = eOk;
      if (OdDgShape3d* s3 = dynamic_cast<OdDgShape3d*>(shape.get()))
        r = s3->addVertex(p);
      else if (OdDgShape2d* s2 = dynamic_cast<OdDgShape2d*>(shape.get()))
        r = s2->addVertex(OdGePoint2d(p.x, p.y));
      if (r != eOk)
        throw OdError(r);
    }
  }
  else
    for (OdUInt32 i = 0; i < 5; ++i)
      setShapeVertex(*shape, i, corners[i]);
}

// ---------------------------------------------------------------------------
// Copies and reading

template <class CellBase>
void OdDgOle2FrameT<CellBase>::copyRecordFrom(const OdDgElement& other)
{
  // The base class must copy first, because the reload below reads the linkage it brings.
  CellBase::copyRecordFrom(other);
  // Everything cached is read again from the copied linkage and children.
  forgetFrameState();
  loadFrameData(true);
}

template <class CellBase>
void OdDgOle2FrameT<CellBase>::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  CellBase::readRecord(key, record, size);
  forgetFrameState();
  // The properties alone are read now; the shape and the bytes wait until something asks for them.
  loadFrameData(true);
}

// ---------------------------------------------------------------------------
// Drawing

template <class CellBase>
bool OdDgOle2FrameT<CellBase>::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // Extents come from the frame's rectangle, without drawing anything and without reading the
  // object's bytes for their own sake.
  if (wd->regenType() == kOdGiForExtents)
  {
    const OdGePoint3d o = getFrameOrigin();
    const double w = getObjectWidth() * getScaleX(), h = getObjectHeight() * getScaleY();
    OdGeVector3d a, b;
    rotationAxes(a, b);
    a *= w;
    b *= h;
    OdGeExtents3d box;
    // All four corners are needed, since in a rotated frame any of them can be an extreme.
    for (const OdGePoint3d& p : {o, o + a, o + b, o + a + b})
      box.addPoint(p);
    const OdGePoint3d corners[2] = {box.minPoint(), box.maxPoint()};
    wd->geometry().setExtents(corners);
    return true;
  }
  // False asks for drawing per viewport, which subViewportDraw does, as the result depends on the
  // view. A frame without bytes is drawn as an ordinary cell.
  if (getOleDataSize() != 0)
    return false;
  return CellBase::subWorldDraw(wd);
}

// Works out a corner and two edge vectors for the rotation mode, draws the outline, and lets the
// item handler draw the object into the same parallelogram.
template <class CellBase>
void OdDgOle2FrameT<CellBase>::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd || vd->regenAbort())
    return;
  OdGePoint3d o = getFrameOrigin();
  const double w = getObjectWidth() * getScaleX(), h = getObjectHeight() * getScaleY();
  const ViewRotationMode mode = getViewRotationMode();
  OdGeVector3d a, b;
  rotationAxes(a, b);
  OdGeVector3d u, v;
  const OdGePoint3d c = this->getOrigin();
  if (mode == kFaceViewer)
  {
    if (kThreeD && a.length() > kTol && b.length() > kTol)
    {
      a.normalize();
      b.normalize();
    }
    // The frame's axes are read as directions on the screen and turned into model space, so the
    // object faces the viewer and still shows the frame's own rotation.
    const OdGeMatrix3d eyeToModel = vd->viewport().getEyeToModelTransform();
    a = direction(eyeToModel, a);
    b = direction(eyeToModel, b);
    // The corner is found again from the centre, about which the frame turns to face the view.
    o = c - a * (w / 2) - b * (h / 2);
    u = a * w;
    v = b * h;
  }
  else if (mode == kViewAlignedBox)
  {
    // The frame is projected into the view and replaced by the upright box around it: a 4 by 2
    // frame seen turned by a quarter becomes 2 wide and 4 high.
    const OdGeVector3d u0 = a * w, v0 = b * h;
    const OdGeMatrix3d modelToEye = vd->viewport().getModelToEyeTransform();
    OdGeExtents3d box;
    // Each point is a copy, because transformBy changes the point it is called on.
    for (OdGePoint3d p : {o, o + u0, o + u0 + v0, o + v0})
      box.addPoint(p.transformBy(modelToEye));
    const double w2 = box.maxPoint().x - box.minPoint().x, h2 = box.maxPoint().y - box.minPoint().y;
    const OdGeMatrix3d eyeToModel = vd->viewport().getEyeToModelTransform();
    a = direction(eyeToModel, kX);
    b = direction(eyeToModel, kY);
    // The box is centred on the cell origin, with its sides along the screen's horizontal and
    // vertical.
    o = c - a * (w2 / 2) - b * (h2 / 2);
    u = a * w2;
    v = b * h2;
  }
  else
  {
    // The frame lies in the model as it is, so the corner needs no adjustment.
    u = a * w;
    v = b * h;
  }
  const OdGePoint3d outline[5] = {o, o + u, o + u + v, o + v, o};
  vd->geometry().polyline(5, outline, nullptr, nullptr, -1);
  // Without a handler the outline is all that appears.
  if (!m_itemHandler.isNull())
    vd->geometry().ownerDraw(o, u, v, m_itemHandler.get(), false, false);
}

// The member templates are defined in this source file, so these two instantiations provide the
// code other sources link to. A new member has to be defined above them to be included.
template class OdDgOle2FrameT<OdDgCellHeader2d>;
template class OdDgOle2FrameT<OdDgCellHeader3d>;

OdDgOle2Frame2d::OdDgOle2Frame2d()
{
  initNewRecord(2, 9, true);
}

OdDgOle2Frame3d::OdDgOle2Frame3d()
{
  initNewRecord(2, 10, true);
}

// Finds the frame interface of either dimension. A null element or one of another class gives
// null.
OdDgOle2Frame* odDgOle2Frame(OdDgElement* element)
{
  if (OdDgOle2Frame2d* f = dynamic_cast<OdDgOle2Frame2d*>(element))
    return f;
  return dynamic_cast<OdDgOle2Frame3d*>(element);
}

const OdDgOle2Frame* odDgOle2Frame(const OdDgElement* element)
{
  // The const is cast away to reuse the search above, which changes nothing, and the return type
  // puts it back.
  return odDgOle2Frame(const_cast<OdDgElement*>(element));
}
