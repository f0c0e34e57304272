// Members the DGN import's explode and fill conversions need of the drawing
// database: thickness and normals of the planar entities they make,
// vertices of polylines built before they join a database, OLE frames that
// carry a raster image, and the exchange of two objects' ids.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DbEntityHelpers.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbStub.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "OdOleItemHandler.h"

namespace
{
const char* const kArcSection = "AcDbCircle";
const char* const kLwpolySection = "AcDbPolyline";
const char* const kTraceSection = "AcDbTrace";
const char* const kOleSection = "AcDbOle2Frame";

// Files leave a zero thickness out; so do we.
void setThicknessOf(OdDbDxfGroups& groups, double thickness, const char* marker)
{
  if (thickness == 0.0)
    groups.remove(39, marker);
  else
    groups.setDouble(39, thickness, marker);
}
} // namespace

void OdDbArc::setThickness(double thickness)
{
  setThicknessOf(dxfGroupsForWrite(), thickness, kArcSection);
}

void OdDbPolyline::setThickness(double thickness)
{
  setThicknessOf(dxfGroupsForWrite(), thickness, kLwpolySection);
}

// Solids and traces keep their corners in the plane of their normal: a new
// normal keeps the corners at their world places.
#define DB_DEFINE_CORNER_PLANE(ClassName)                                                              \
  void ClassName::setThickness(double thickness)                                                     \
  {                                                                                                  \
    setThicknessOf(dxfGroupsForWrite(), thickness, kTraceSection);                                   \
  }                                                                                                  \
  void ClassName::setNormal(const OdGeVector3d& normal)                                              \
  {                                                                                                  \
    OdGePoint3d corners[4];                                                                          \
    for (int i = 0; i < 4; ++i)                                                                      \
      getPointAt(i, corners[i]);                                                                     \
    const bool fourth = m_groups.has(13, kTraceSection);                                             \
    setNormalOf(dxfGroupsForWrite(), normal, kTraceSection);                                         \
    for (int i = 0; i < 4; ++i)                                                                      \
      if (i < 3 || fourth)                                                                           \
        setPointAt(i, corners[i]);                                                                   \
  }
DB_DEFINE_CORNER_PLANE(OdDbSolid)
DB_DEFINE_CORNER_PLANE(OdDbTrace)
#undef DB_DEFINE_CORNER_PLANE

// ---------------------------------------------------------------------------
// Vertices kept until the polyline joins a database

OdDbObjectId OdDbPolylineBase::appendVertexOrKeep(OdDbVertex* pVertex)
{
  if (!pVertex)
    throw OdError(eNullObjectPointer);
  if (database())
    return appendVertex(pVertex);
  assertWriteEnabled();
  m_keptVertices.push_back(OdDbObjectPtr(pVertex));
  return OdDbObjectId();
}

std::size_t OdDbPolylineBase::numKeptVertices() const
{
  return m_keptVertices.size();
}

void OdDbPolylineBase::addedToDatabase()
{
  OdDbCurve::addedToDatabase();
  // Taken first, so that a vertex the polyline refuses does not stay kept.
  std::vector<OdDbObjectPtr> kept;
  kept.swap(m_keptVertices);
  for (const OdDbObjectPtr& v : kept)
    appendVertex(static_cast<OdDbVertex*>(v.get()));
}

// ---------------------------------------------------------------------------
// OLE frames

namespace
{
void putLe(std::vector<OdUInt8>& b, std::size_t at, OdUInt32 v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    b[at + i] = OdUInt8(v >> (8 * i));
}
} // namespace

bool OdDbOle2Frame::embedRasterImage(const OdGiRasterImage& image, OdDbDatabase* pDb)
{
  assertWriteEnabled();
  if (!pDb || !image.hasPixels())
    return false;
  const OdUInt32 w = image.pixelWidth(), h = image.pixelHeight();
  // The picture is held whole in the frame: sizes beyond this are refused
  // rather than allocated.
  if (w == 0 || h == 0 || OdUInt64(w) * h > kMaxEmbeddedPixels)
    return false;
  // A device-independent bitmap, 24 bits, rows bottom up, each padded to
  // four bytes: the static picture the frame shows.
  const OdUInt32 row = (w * 3 + 3) & ~3u;
  const OdUInt32 header = 14 + 40;
  std::vector<OdUInt8> bmp(std::size_t(header) + std::size_t(row) * h, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  putLe(bmp, 2, OdUInt32(bmp.size()), 4);
  putLe(bmp, 10, header, 4);
  putLe(bmp, 14, 40, 4);
  putLe(bmp, 18, w, 4);
  putLe(bmp, 22, h, 4);
  putLe(bmp, 26, 1, 2);
  putLe(bmp, 28, 24, 2);
  putLe(bmp, 34, row * h, 4);
  for (OdUInt32 y = 0; y < h; ++y)
  {
    OdUInt8* out = &bmp[header + std::size_t(h - 1 - y) * row];
    for (OdUInt32 x = 0; x < w; ++x)
    {
      const OdUInt32 rgb = image.pixelAt(x, y);
      out[3 * x] = OdUInt8(rgb);
      out[3 * x + 1] = OdUInt8(rgb >> 8);
      out[3 * x + 2] = OdUInt8(rgb >> 16);
    }
  }
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setInt(70, 2, kOleSection);
  g.set(3, "Picture", kOleSection);
  g.setPoint(10, upperLeft(), kOleSection);
  g.setPoint(11, lowerRight(), kOleSection);
  // A static picture, not linked.
  g.setInt(71, 3, kOleSection);
  g.setInt(72, 0, kOleSection);
  g.setInt(90, OdInt64(bmp.size()), kOleSection);
  for (std::size_t at = 0; at < bmp.size(); at += 127)
    g.appendBinary(310, bmp.data() + at, std::min<std::size_t>(127, bmp.size() - at));
  return true;
}

void OdDbOle2Frame::setOutputQuality(PlotQuality quality)
{
  assertWriteEnabled();
  m_outputQuality = quality;
}

OdDbOle2Frame::PlotQuality OdDbOle2Frame::outputQuality() const
{
  return m_outputQuality;
}

OdResult OdDbOle2Frame::transformBy(const OdGeMatrix3d& xform)
{
  Rectangle r = position();
  for (OdGePoint3d* corner : {&r.upperLeft, &r.upperRight, &r.lowerLeft, &r.lowerRight})
  {
    corner->transformBy(xform);
    if (!std::isfinite(corner->x) || !std::isfinite(corner->y) || !std::isfinite(corner->z))
      return eInvalidInput;
  }
  setPosition(r);
  return eOk;
}

void OdDbOle2Frame::setPosition(const Rectangle& rect)
{
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setPoint(10, rect.upperLeft, kOleSection);
  g.setPoint(11, rect.lowerRight, kOleSection);
  m_position = rect;
}

OdDbOle2Frame::Rectangle OdDbOle2Frame::position() const
{
  Rectangle r = m_position;
  r.upperLeft = upperLeft();
  r.lowerRight = lowerRight();
  return r;
}

void OdDbOle2Frame::setOleItem(const OdOleItemHandler& item)
{
  assertWriteEnabled();
  const std::vector<OdUInt8>& bytes = item.data();
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.remove(310, kOleSection);
  g.setInt(70, 2, kOleSection);
  g.setPoint(10, upperLeft(), kOleSection);
  g.setPoint(11, lowerRight(), kOleSection);
  // An embedded object, not linked and not a static picture.
  g.setInt(71, 2, kOleSection);
  g.setInt(72, 0, kOleSection);
  g.setInt(90, OdInt64(bytes.size()), kOleSection);
  // Chunks of 127 bytes as hex text, in order at the end of the section.
  static const char kHex[] = "0123456789ABCDEF";
  for (std::size_t at = 0; at < bytes.size(); at += 127)
  {
    const std::size_t n = std::min<std::size_t>(127, bytes.size() - at);
    std::string hex;
    hex.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i)
    {
      hex += kHex[bytes[at + i] >> 4];
      hex += kHex[bytes[at + i] & 15];
    }
    g.insert(g.section(kOleSection).end, 310, hex);
  }
}

void OdDbOle2Frame::setDrawAspect(OdInt32 aspect)
{
  assertWriteEnabled();
  m_drawAspect = aspect;
}

void OdDbOle2Frame::setRotation(double angle)
{
  assertWriteEnabled();
  m_rotation = angle;
}

// ---------------------------------------------------------------------------
// Id exchange

void OdDbObject::swapIdWith(const OdDbObjectId& otherId, bool swapXdata, bool swapExtDict)
{
  assertWriteEnabled();
  OdDbDatabase* pDb = database();
  if (!pDb)
    throw OdError(eNotInDatabase);
  if (otherId.isNull() || otherId.database() != pDb)
    throw OdError(eWrongDatabase);
  OdDbObjectPtr other = otherId.openObject(OdDb::kForWrite);
  if (other.isNull())
    throw OdError(eNullObjectId);
  if (other.get() == this)
    return;
  OdDbStub* mine = m_pStub;
  OdDbStub* theirs = other->m_pStub;
  // Ids stay where they are (in the owners' lists, in what names them);
  // the objects behind them change places, each with the owner its new id
  // belongs to.
  std::swap(mine->object, theirs->object);
  std::swap(m_pStub, other->m_pStub);
  std::swap(m_ownerId, other->m_ownerId);
  if (swapXdata)
  {
    const OdDbDxfGroups a = xData(), b = other->xData();
    auto clear = [](OdDbObject* o, const OdDbDxfGroups& data) {
      for (auto it = data.begin(); it != data.end(); ++it)
        if (it.code() == 1001)
        {
          OdDbDxfGroups only;
          only.append(1001, (*it).value);
          o->setXData(only);
        }
    };
    auto put = [](OdDbObject* o, const OdDbDxfGroups& data) {
      OdDbDxfGroups app;
      for (auto it = data.begin(); it != data.end(); ++it)
      {
        if (it.code() == 1001 && !app.empty())
        {
          o->setXData(app);
          app.clear();
        }
        app.appendCopy(data, it.offset());
      }
      if (!app.empty())
        o->setXData(app);
    };
    clear(this, a);
    clear(other.get(), b);
    put(this, b);
    put(other.get(), a);
  }
  if (swapExtDict)
  {
    std::swap(m_xdictId, other->m_xdictId);
    for (OdDbObject* o : {static_cast<OdDbObject*>(this), other.get()})
      if (!o->m_xdictId.isNull())
        if (OdDbObjectPtr d = o->m_xdictId.openObject(OdDb::kForWrite))
          d->setOwnerId(o->objectId());
  }
}

// ---------------------------------------------------------------------------
// The fill colour of multi-polygons

namespace
{
const char* const kMPolygonSection = "AcDbMPolygon";
} // namespace

OdCmEntityColor OdDbMPolygon::patternColor() const
{
  OdCmEntityColor c(OdCmEntityColor::kByLayer);
  if (m_groups.has(63, kMPolygonSection))
    c.setColorIndex(OdInt16(m_groups.getInt(63, 256, kMPolygonSection)));
  return c;
}

void OdDbMPolygon::setPatternColor(const OdCmEntityColor& color)
{
  OdInt16 index = 256;
  if (color.isByACI())
    index = color.colorIndex();
  else if (color.isByColor())
    index = OdInt16(OdCmEntityColor::lookUpACI(color.red(), color.green(), color.blue()));
  else if (color.isByBlock())
    index = 0;
  dxfGroupsForWrite().setInt(63, index, kMPolygonSection);
  // Written once more through the polygon's own layout, so that the colour
  // stands where files keep it.
  setPatternScale(patternScale());
}
