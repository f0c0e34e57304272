// Newer entity kinds as R12 records: lightweight polylines directly, the
// rest through what they draw.

#include "DbDxfR12.h"

#include <algorithm>
#include <cmath>

#include "DbDxfText.h"
#include "OdDbEntities.h"
#include "OdGiBaseVectorizer.h"
#include "OdGeExtents3d.h"
#include "OdDbSymbolTableRecord.h"

namespace
{
// Turns entities of kinds R12 lacks into records it has. A lightweight polyline is taken apart
// vertex by vertex; other entities are drawn through a vectorizer into R12Recorder, which makes
// records from the polylines, polygons and flat texts it receives. Both ways write a POLYLINE
// head, its VERTEX records and a closing SEQEND in that order, as position alone ties the vertices
// to their head. Viewports go their own way: frame and view are written straight from the
// viewport. The recorder lives for one entity, so nothing carries over between calls.
const char* const kR12Types[] = {"LINE",   "POINT",  "CIRCLE", "ARC",  "TRACE",  "SOLID",    "TEXT",    "SHAPE",
                                 "INSERT", "ATTDEF", "ATTRIB", "POLYLINE", "VERTEX", "SEQEND", "3DFACE", "VIEWPORT",
                                 "DIMENSION"};

// Drawings that turn into more records than this are cut short: R12 has
// no kind that holds them compactly, and a file must stay writable.
const std::size_t kMaxRecordsPerEntity = 200000;

OdDbR12Record polylineHead(bool closed, bool threeD, double elevation)
{
  OdDbR12Record r;
  r.type = "POLYLINE";
  // Group 66 announces that vertices follow. The point in group 10 carries the elevation in its z,
  // while x and y stay 0.
  r.groups.append(66, OdInt64(1));
  r.groups.appendPoint(10, OdGePoint3d(0, 0, elevation));
  // Bit 1 closes the polyline and bit 8 makes it 3D, so a closed 3D one gets 9.
  r.groups.append(70, OdInt64((closed ? 1 : 0) | (threeD ? 8 : 0)));
  return r;
}

OdDbR12Record vertex(const OdGePoint3d& p, bool threeD)
{
  OdDbR12Record r;
  r.type = "VERTEX";
  r.groups.appendPoint(10, p);
  // The 32 marks a vertex of a 3D polyline and has to agree with the 8 in the head, so both come
  // from the same threeD.
  r.groups.append(70, OdInt64(threeD ? 32 : 0));
  return r;
}

OdDbR12Record seqend()
{
  OdDbR12Record r;
  r.type = "SEQEND";
  return r;
}

std::vector<OdDbR12Record> lightweightPolyline(const OdDbPolyline* pPoly)
{
  std::vector<OdDbR12Record> out;
  const unsigned n = pPoly->numVerts();
  // Without vertices no record is written at all, rather than a head and SEQEND with nothing
  // between them.
  if (n == 0)
    return out;
  OdDbR12Record head = polylineHead(pPoly->isClosed(), false, pPoly->elevation());
  const double constant = pPoly->getConstantWidth();
  // Groups 40 and 41 on the head are the default widths; the vertices below write a width only
  // where it differs from this one.
  if (constant > 0)
  {
    head.groups.append(40, constant);
    head.groups.append(41, constant);
  }
  if (pPoly->thickness() != 0)
    head.groups.append(39, pPoly->thickness());
  const OdGeVector3d normal = pPoly->normal();
  if (!normal.isEqualTo(OdGeVector3d::kZAxis))
    head.groups.appendPoint(210, OdGePoint3d(normal.x, normal.y, normal.z));
  out.push_back(std::move(head));
  for (unsigned i = 0; i < n; ++i)
  {
    OdGePoint2d p;
    pPoly->getPointAt(i, p);
    OdDbR12Record v;
    v.type = "VERTEX";
    v.groups.appendPoint(10, OdGePoint3d(p.x, p.y, pPoly->elevation()));
    double start = -1, end = -1;
    pPoly->getWidthsAt(i, start, end);
    if (start > 0 && start != constant)
      v.groups.append(40, start);
    if (end > 0 && end != constant)
      v.groups.append(41, end);
    const double bulge = pPoly->getBulgeAt(i);
    if (bulge != 0)
      v.groups.append(42, bulge);
    v.groups.append(70, OdInt64(0));
    out.push_back(std::move(v));
  }
  out.push_back(seqend());
  return out;
}

// Collects what an entity draws: polylines and outlines as polylines, texts
// lying in the drawing plane as texts; anything else through the
// simplifier's polylines.
class R12Recorder : public OdGiGeometrySimplifier
{
public:
  std::vector<OdDbR12Record> records;

  void polylineOut(OdInt32 numPoints, const OdGePoint3d* points) override { addPolyline(numPoints, points, false); }
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d*) override
  {
    addPolyline(numPoints, points, true);
  }
  // Infinite lines have no R12 form.
  void xlineProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  void rayProc(const OdGePoint3d&, const OdGePoint3d&) override {}

  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                OdInt32 length, bool raw, const OdGiTextStyle* pStyle, const OdGeVector3d* pExtrusion) override
  {
    const double h = v.length();
    const double w = u.length();
    // The tolerance grows with the vector's length. A positive z of the cross product means v lies
    // counterclockwise from u, so a text seen mirrored from above is not flat and gets drawn as
    // lines.
    const bool flat = std::fabs(u.z) <= 1e-9 * (w + 1) && std::fabs(v.z) <= 1e-9 * (h + 1) &&
                      u.crossProduct(v).z > 0;
    // Written as !(h > 0) so that a NaN length is refused too. This keeps the divisions by w and h
    // below valid.
    if (!flat || !(h > 0) || !(w > 0) || !msg || full())
    {
      OdGiGeometrySimplifier::textProc(position, u, v, msg, length, raw, pStyle, pExtrusion);
      return;
    }
    const OdGeVector3d dir = u / w;
    const OdGeVector3d up = OdGeVector3d::kZAxis.crossProduct(dir);
    OdString text = length < 0 ? OdString(msg) : OdString(msg, length);
    OdDbR12Record r;
    r.type = "TEXT";
    r.groups.appendPoint(10, position);
    r.groups.append(40, h);
    r.groups.append(1, std::string_view(odDbDxfUtf8(text)));
    const double rotation = std::atan2(dir.y, dir.x) * 180.0 / 3.14159265358979323846;
    if (rotation != 0)
      r.groups.append(50, rotation);
    // The width factor is the ratio of the two vector lengths: w = 2 and h = 2.5 give 0.8. A
    // factor of 1 is the default and is left out.
    if (std::fabs(w / h - 1.0) > 1e-12)
      r.groups.append(41, w / h);
    // The slant is the angle of v away from the upright, measured in the text's own directions:
    // dir = (1, 0) and v = (1, 1) give 45 degrees.
    const double oblique = std::atan2(v.dotProduct(dir), v.dotProduct(up)) * 180.0 / 3.14159265358979323846;
    if (std::fabs(oblique) > 1e-9)
      r.groups.append(51, oblique);
    // The plain text takes no style, so the mirroring its style gave the
    // drawing has to travel on the text itself.
    const int generation = pStyle ? (pStyle->isBackward() ? 2 : 0) | (pStyle->isUpsideDown() ? 4 : 0) : 0;
    if (generation)
      r.groups.append(71, generation);
    records.push_back(std::move(r));
  }

private:
  bool full() const { return records.size() >= kMaxRecordsPerEntity; }

  // One z that differs from the first makes the whole polyline 3D. Otherwise the shared z goes
  // into the head as elevation.
  void addPolyline(OdInt32 numPoints, const OdGePoint3d* points, bool closed)
  {
    if (numPoints < 2 || full())
      return;
    bool threeD = false;
    for (OdInt32 i = 0; i < numPoints; ++i)
      threeD = threeD || points[i].z != points[0].z;
    records.push_back(polylineHead(closed, threeD, threeD ? 0.0 : points[0].z));
    for (OdInt32 i = 0; i < numPoints && !full(); ++i)
      records.push_back(vertex(points[i], threeD));
    // Written even when the limit stopped the vertices, so a shortened polyline still ends
    // properly. The count can thus pass the limit by one.
    records.push_back(seqend());
  }
};
} // namespace

bool odDbIsR12EntityType(std::string_view type)
{
  // Compares contents, and case counts: "LINE" is found, "Line" is not.
  for (const char* t : kR12Types)
    if (type == t)
      return true;
  return false;
}

std::vector<OdDbR12Record> odDbR12Records(const OdDbEntity* pEntity)
{
  if (!pEntity)
    return {};
  if (const OdDbPolyline* pPoly = OdDbPolyline::cast(pEntity).get())
    return lightweightPolyline(pPoly);
  // Curves within a ten-thousandth of the entity's size.
  OdGeExtents3d ext;
  double deviation = 0.01;
  if (pEntity->getGeomExtents(ext) == eOk && ext.isValidExtents())
  {
    const double size = (ext.maxPoint() - ext.minPoint()).length();
    // A size of zero, as a single point has, keeps the fixed 0.01. A diagonal of 500 gives a
    // deviation of 0.05.
    if (std::isfinite(size) && size > 0)
      deviation = size * 1e-4;
  }
  R12Recorder recorder;
  recorder.setDeviation(deviation);
  OdGiBaseVectorizer vectorizer;
  vectorizer.setDestGeometry(&recorder);
  // The line type travels with the entity's common properties; drawing it here as well would break
  // the curves into separate dashes.
  vectorizer.setLinetypesEnabled(false);
  vectorizer.setDeviation(deviation);
  recorder.setDrawContext(&vectorizer);
  vectorizer.draw(pEntity);
  return std::move(recorder.records);
}

// The viewport is used without a test, so callers must pass one that is not null.
OdDbR12Record odDbR12Viewport(const OdDbViewport* pViewport)
{
  OdDbR12Record r;
  r.type = "VIEWPORT";
  OdDbDxfGroups& g = r.groups;
  g.appendPoint(10, pViewport->centerPoint());
  g.append(40, pViewport->width());
  g.append(41, pViewport->height());
  // A viewport that is on gets at least 1 as its status, even when its number is 0 or negative;
  // one that is off gets 0.
  g.append(68, OdInt64(pViewport->isOn() ? std::max<OdInt16>(pViewport->number(), 1) : 0));
  g.append(69, OdInt64(pViewport->number()));
  // The view, in the order R12 readers take it.
  const OdGePoint3d target = pViewport->viewTarget();
  const OdGeVector3d dir = pViewport->viewDirection();
  const OdGePoint2d center = pViewport->viewCenter();
  // The values below carry no names, so a reader knows them by position alone. None may be left
  // out or moved, which is why fixed values fill the places the viewport gives nothing for.
  g.append(1001, std::string_view("ACAD"));
  g.append(1000, std::string_view("MVIEW"));
  g.append(1002, std::string_view("{"));
  g.append(1070, OdInt64(16));
  g.appendPoint(1010, target);
  g.appendPoint(1010, OdGePoint3d(dir.x, dir.y, dir.z));
  g.append(1040, pViewport->twistAngle());
  g.append(1040, pViewport->viewHeight());
  g.append(1040, center.x);
  g.append(1040, center.y);
  g.append(1040, 50.0);  // lens length
  g.append(1040, 0.0);   // front clip
  g.append(1040, 0.0);   // back clip
  g.append(1070, OdInt64(0)); // view mode
  g.append(1070, OdInt64(1000)); // circle zoom percent
  g.append(1070, OdInt64(1)); // fast zoom
  g.append(1070, OdInt64(3)); // UCS icon
  g.append(1070, OdInt64(0)); // snap
  g.append(1070, OdInt64(0)); // grid
  g.append(1070, OdInt64(0)); // snap style
  g.append(1070, OdInt64(0)); // snap isopair
  g.append(1040, 0.0);   // snap angle
  g.append(1040, 0.0);   // snap base x
  g.append(1040, 0.0);   // snap base y
  g.append(1040, 1.0);   // snap spacing x
  g.append(1040, 1.0);   // snap spacing y
  g.append(1040, 0.0);   // grid spacing x
  g.append(1040, 0.0);   // grid spacing y
  g.append(1070, OdInt64(0)); // hidden in plot
  g.append(1002, std::string_view("{"));
  // The inner braces hold the frozen layers by name. An id that does not open as a layer is left
  // out of the list.
  for (const OdDbObjectId& id : pViewport->frozenLayers())
  {
    OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::cast(id.openObject().get());
    if (!pLayer.isNull())
      g.append(1003, std::string_view(odDbDxfUtf8(pLayer->getName())));
  }
  g.append(1002, std::string_view("}"));
  g.append(1002, std::string_view("}"));
  return r;
}
