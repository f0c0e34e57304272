// Proxies: entities of classes this system does not know show the graphics
// their file stored for them (groups 310 after the byte count, 92 or 160),
// when there are any. The stream is a count of bytes and of records, then
// records of a size and a kind; the kinds drawn here are the geometric
// ones and the colour. Every count is checked against what remains.
#include <cmath>
#include <string>

#include "DbDrawKit.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace dbdraw
{
namespace
{
constexpr std::size_t kMaxGraphicsBytes = 64u << 20;
constexpr OdUInt32 kMaxRecords = 1000000;

int hexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// The stored graphics, or empty when the proxy has none.
std::string graphicsBytes(const OdDbObject* o)
{
  const OdDbDxfGroups& g = o->dxfGroups();
  const OdDbDxfGroups::Section s = g.section("AcDbProxyEntity");
  if (!s.found())
    return std::string();
  std::size_t pos = g.find(160, s.begin, s.end);
  if (pos == OdDbDxfGroups::npos)
    pos = g.find(92, s.begin, s.end);
  if (pos == OdDbDxfGroups::npos)
    return std::string();
  OdInt64 size = 0;
  if (!OdDbDxfGroups::parseInt(g.at(pos).value, size) || size <= 0 || size > OdInt64(kMaxGraphicsBytes))
    return std::string();
  std::string bytes;
  pos += OdDbDxfGroups::kHeader + g.at(pos).value.size();
  while (pos < s.end && bytes.size() < std::size_t(size))
  {
    const OdDbDxfGroups::Group grp = g.at(pos);
    pos += OdDbDxfGroups::kHeader + grp.value.size();
    if (grp.code != 310)
      break;
    for (std::size_t i = 0; i + 1 < grp.value.size() && bytes.size() < std::size_t(size); i += 2)
    {
      const int hi = hexValue(grp.value[i]), lo = hexValue(grp.value[i + 1]);
      if (hi < 0 || lo < 0)
        return std::string();
      bytes.push_back(char(hi * 16 + lo));
    }
  }
  return bytes;
}

OdGePoint3d readPoint(OdByteReader& r)
{
  const double x = r.readDouble(), y = r.readDouble(), z = r.readDouble();
  return OdGePoint3d(x, y, z);
}

OdGeVector3d readVector(OdByteReader& r)
{
  const double x = r.readDouble(), y = r.readDouble(), z = r.readDouble();
  return OdGeVector3d(x, y, z);
}

// Points with their count (int32), checked against the record.
bool readPoints(OdByteReader& r, std::vector<OdGePoint3d>& pts)
{
  const OdInt32 n = r.readI32();
  if (n < 0)
    return false;
  r.requireCount(OdUInt64(n), 24);
  pts.resize(std::size_t(n));
  for (auto& p : pts)
    p = readPoint(r);
  return odgiAllFinite(pts.data(), OdInt32(pts.size()));
}

void drawRecord(OdInt32 kind, OdByteReader& r, OdGiWorldDraw* pWd)
{
  OdGiWorldGeometry& g = pWd->geometry();
  std::vector<OdGePoint3d> pts;
  switch (kind)
  {
  case 2:   // circle: centre, radius, normal
  {
    const OdGePoint3d c = readPoint(r);
    const double rad = r.readDouble();
    const OdGeVector3d n = readVector(r);
    if (finite(c) && std::isfinite(rad) && rad > 0)
      g.circle(c, rad, safeNormal(n));
    break;
  }
  case 3:   // circle through three points
  {
    const OdGePoint3d a = readPoint(r), b = readPoint(r), c = readPoint(r);
    if (finite(a) && finite(b) && finite(c))
      g.circle(a, b, c);
    break;
  }
  case 4:   // arc: centre, radius, normal, start vector, sweep, closure
  {
    const OdGePoint3d c = readPoint(r);
    const double rad = r.readDouble();
    const OdGeVector3d n = readVector(r), start = readVector(r);
    const double sweep = r.readDouble();
    const OdInt32 type = r.readI32();
    if (finite(c) && std::isfinite(rad) && rad > 0 && finite(start) && !start.isZeroLength() && std::isfinite(sweep))
      g.circularArc(c, rad, safeNormal(n), start, sweep, type >= 0 && type <= 2 ? OdGiArcType(type) : kOdGiArcSimple);
    break;
  }
  case 5:   // arc through three points, closure
  {
    const OdGePoint3d a = readPoint(r), b = readPoint(r), c = readPoint(r);
    const OdInt32 type = r.readI32();
    if (finite(a) && finite(b) && finite(c))
      g.circularArc(a, b, c, type >= 0 && type <= 2 ? OdGiArcType(type) : kOdGiArcSimple);
    break;
  }
  case 6:   // polyline
    if (readPoints(r, pts) && pts.size() >= 2)
      g.polyline(OdInt32(pts.size()), pts.data());
    break;
  case 7:   // polygon
    if (readPoints(r, pts) && pts.size() >= 3)
      g.polygon(OdInt32(pts.size()), pts.data());
    break;
  case 12:   // construction line and ray: two points
  case 13:
  {
    const OdGePoint3d a = readPoint(r), b = readPoint(r);
    if (finite(a) && finite(b) && !a.isEqualTo(b))
    {
      if (kind == 12)
        g.xline(a, b);
      else
        g.ray(a, b);
    }
    break;
  }
  case 14:   // colour number
  {
    const OdInt32 color = r.readI32();
    if (color >= 0 && color <= 256)
      pWd->subEntityTraits().setColor(OdUInt16(color));
    break;
  }
  default:
    break;   // traits and kinds this system does not draw
  }
}

bool drawProxy(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const std::string bytes = graphicsBytes(o);
  if (bytes.size() < 8)
    return true;
  try
  {
    OdByteReader r(bytes.data(), bytes.size());
    r.readI32();   // the size, as the groups gave it
    const OdInt32 count = r.readI32();
    for (OdInt32 i = 0; i < count && OdUInt32(i) < kMaxRecords && r.remaining() >= 8; ++i)
    {
      const OdInt32 size = r.readI32();
      const OdInt32 kind = r.readI32();
      if (size < 8 || std::size_t(size - 8) > r.remaining())
        break;
      OdByteReader rec = r.subReader(std::size_t(size - 8));
      try
      {
        drawRecord(kind, rec, pWd);
      }
      catch (const OdError&)
      {
        // A record shorter than its kind needs: left out, the next one
        // starts where its size says.
      }
    }
  }
  catch (const OdError&)
  {
    warn(pWd, OdString("the stored graphics of a proxy entity are damaged; what was read is drawn"));
  }
  return true;
}
} // namespace

void registerProxy()
{
  registerDrawFn(OdDbProxyEntity::desc(), drawProxy);
}
} // namespace dbdraw
