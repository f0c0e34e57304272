// The remaining entities: solids, traces and 3D faces, viewport frames,
// leaders and multileaders, raster images and wipeouts, OLE frames,
// underlay frames and multilines. Modeller data (regions, solids, bodies)
// has no graphics here.
#include <algorithm>
#include <cmath>
#include <vector>

#include "DbDrawKit.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbMlineStyle.h"
#include "OdDbSymbolTableRecord.h"
#include "OdDbUnderlay.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiRasterImageFile.h"

namespace dbdraw
{
namespace
{
bool drawSolidOrTrace(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  // Both keep their corners in their own plane; the third and fourth
  // corners are crossed (1, 2, 4, 3 around).
  OdGePoint3d c[4];
  for (int i = 0; i < 4; ++i)
  {
    if (o->isKindOf(OdDbSolid::desc()))
      static_cast<const OdDbSolid*>(o)->getPointAt(i, c[i]);
    else
      static_cast<const OdDbTrace*>(o)->getPointAt(i, c[i]);
    if (!finite(c[i]))
      return true;
  }
  const bool solid = o->isKindOf(OdDbSolid::desc());
  const OdGeVector3d n = solid ? static_cast<const OdDbSolid*>(o)->normal()
                                : static_cast<const OdDbTrace*>(o)->normal();
  const double thickness = solid ? static_cast<const OdDbSolid*>(o)->thickness()
                                 : static_cast<const OdDbTrace*>(o)->thickness();
  OdGePoint3d pts[4] = {c[0], c[1], c[3], c[2]};
  int count = c[2].isEqualTo(c[3]) ? 3 : 4;
  pWd->geometry().pushModelTransform(safeNormal(n));
  OdGiSubEntityTraits& traits = pWd->subEntityTraits();
  const OdGiFillType old = traits.fillType();
  traits.setFillType(kOdGiFillAlways);
  auto draw = [&] { pWd->geometry().polygon(count, pts); };
  draw();
  traits.setFillType(old);
  // With a thickness: a prism, its top and its upright edges (in the
  // corners' own plane, where the thickness runs along z).
  traits.setFillType(kOdGiFillAlways);
  drawThickness(pWd, OdGeVector3d(0, 0, std::isfinite(thickness) ? thickness : 0.0),
                std::vector<OdGePoint3d>(pts, pts + count), draw);
  traits.setFillType(old);
  pWd->geometry().popModelTransform();
  return true;
}

bool drawFace(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* f = static_cast<const OdDbFace*>(o);
  OdGePoint3d c[4];
  for (int i = 0; i < 4; ++i)
  {
    f->getPointAt(i, c[i]);
    if (!finite(c[i]))
      return true;
  }
  // Flags (group 70): bit i hides edge i.
  const int hidden = int(f->dxfGroups().getInt(70, 0, "AcDbFace"));
  for (int i = 0; i < 4; ++i)
  {
    if (hidden & (1 << i))
      continue;
    const OdGePoint3d e[2] = {c[i], c[(i + 1) % 4]};
    if (!e[0].isEqualTo(e[1]))
      pWd->geometry().polyline(2, e);
  }
  return true;
}

// A region shows its boundary: every loop of its faces, closed.
bool drawRegion(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* r = static_cast<const OdDbRegion*>(o);
  const std::vector<OdGePoint3dArray> loops =
      odDbRegionDrawnLoops(*r, [pWd](double size) { return sampleDeviation(pWd, OdGePoint3d(), size); });
  for (const OdGePoint3dArray& l : loops)
  {
    std::vector<OdGePoint3d> pts(l.asArrayPtr(), l.asArrayPtr() + l.length());
    if (pts.size() < 2 || !odgiAllFinite(pts.data(), OdInt32(pts.size())))
      continue;
    pts.push_back(pts.front());
    pWd->geometry().polyline(OdInt32(pts.size()), pts.data());
  }
  return true;
}

bool drawViewport(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* v = static_cast<const OdDbViewport*>(o);
  // The overall viewport is the sheet itself; a viewport clipped by an
  // entity shows that entity as its border. Its contents are a view of
  // their own (the layout's).
  if (v->number() == 1 || (v->isNonRectClipOn() && !v->nonRectClipEntityId().isNull()))
    return true;
  const OdGePoint3d c = v->centerPoint();
  const double w = v->width() / 2, h = v->height() / 2;
  if (!finite(c) || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
    return true;
  const OdGePoint3d pts[5] = {c + OdGeVector3d(-w, -h, 0), c + OdGeVector3d(w, -h, 0), c + OdGeVector3d(w, h, 0),
                              c + OdGeVector3d(-w, h, 0), c + OdGeVector3d(-w, -h, 0)};
  pWd->geometry().polyline(5, pts);
  return true;
}

double arrowSize(const OdDbObject* o, const OdDbObjectId& styleId)
{
  double size = 0.18, scale = 1.0;
  OdDbObjectPtr st = styleId.openObject();
  if (!st.isNull() && st->isKindOf(OdDbDimStyleTableRecord::desc()))
  {
    size = static_cast<const OdDbDimStyleTableRecord*>(st.get())->dimasz();
    scale = static_cast<const OdDbDimStyleTableRecord*>(st.get())->dimscale();
  }
  else if (OdDbDatabase* pDb = o->database())
  {
    size = pDb->getDIMASZ();
    scale = pDb->getDIMSCALE();
  }
  if (!std::isfinite(scale) || scale <= 0)
    scale = 1.0;
  const double s = size * scale;
  return std::isfinite(s) && s > 0 ? s : 0.0;
}

// A closed filled arrow head at tip, pointing away from `from`.
void drawArrow(OdGiWorldDraw* pWd, const OdGePoint3d& tip, const OdGePoint3d& from, double size)
{
  OdGeVector3d d = tip - from;
  if (d.isZeroLength() || !(size > 0) || d.length() < size * 1e-6)
    return;
  d.normalize();
  OdGeVector3d side = OdGeVector3d::kZAxis.crossProduct(d);
  if (side.isZeroLength())
    side = d.perpVector();
  side.normalize();
  const OdGePoint3d base = tip - d * size;
  const OdGePoint3d pts[3] = {tip, base + side * (size / 6), base - side * (size / 6)};
  OdGiSubEntityTraits& traits = pWd->subEntityTraits();
  const OdGiFillType old = traits.fillType();
  traits.setFillType(kOdGiFillAlways);
  pWd->geometry().polygon(3, pts);
  traits.setFillType(old);
}

bool drawLeader(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* l = static_cast<const OdDbLeader*>(o);
  const int n = std::min(l->numVertices(), 1000000);
  std::vector<OdGePoint3d> pts;
  for (int i = 0; i < n; ++i)
  {
    const OdGePoint3d p = l->vertexAt(i);
    if (finite(p))
      pts.push_back(p);
  }
  if (pts.size() < 2)
    return true;
  if (l->isSplined() && pts.size() > 2)
  {
    OdGePoint3dArray fit;
    for (const auto& p : pts)
      fit.append(p);
    try
    {
      pWd->geometry().nurbs(OdGeNurbCurve3d(fit, OdGeVector3d(), OdGeVector3d()));
    }
    catch (const OdError&)
    {
      pWd->geometry().polyline(OdInt32(pts.size()), pts.data());
    }
  }
  else
    pWd->geometry().polyline(OdInt32(pts.size()), pts.data());
  if (l->hasArrowHead())
    drawArrow(pWd, pts[0], pts[1], arrowSize(o, l->dimensionStyle()));
  return true;
}

bool drawMLeader(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  // The leader lines and the contents as separate pieces, drawn with the
  // multileader's traits.
  OdRxObjectPtrArray pieces;
  if (static_cast<const OdDbMLeader*>(o)->explode(pieces) != eOk)
    return true;
  for (unsigned i = 0; i < pieces.length(); ++i)
  {
    const OdDbObject* piece = dynamic_cast<const OdDbObject*>(pieces[i].get());
    if (!piece)
      continue;
    drawNested(pWd, piece);
  }
  return true;
}

// A clip boundary of two points stands for the rectangle they are opposite
// corners of: its four corners in their place.
void cornersOfRectangle(OdGePoint2dArray& clip)
{
  if (clip.length() != 2)
    return;
  const OdGePoint2d a = clip[0], b = clip[1];
  clip.clear();
  clip.append(a);
  clip.append(OdGePoint2d(b.x, a.y));
  clip.append(b);
  clip.append(OdGePoint2d(a.x, b.y));
}

// The frame of an image or wipeout: its clip boundary, or the whole image.
std::vector<OdGePoint3d> imageFrame(const OdDbRasterImage* img)
{
  std::vector<OdGePoint3d> out;
  const OdGePoint3d origin = img->origin();
  const OdGeVector3d u = img->uVector(), v = img->vVector();
  const OdGePoint2d size = img->imageSize();
  if (!finite(origin) || !finite(u) || !finite(v) || !std::isfinite(size.x) || !std::isfinite(size.y))
    return out;
  // Pixel coordinates run from the top-left pixel's centre downwards.
  auto at = [&](const OdGePoint2d& px) { return origin + u * (px.x + 0.5) + v * (size.y - (px.y + 0.5)); };
  OdGePoint2dArray clip = img->isClipped() ? img->clipBoundary() : OdGePoint2dArray();
  cornersOfRectangle(clip);
  if (clip.length() < 3)
  {
    clip.clear();
    clip.append(OdGePoint2d(-0.5, -0.5));
    clip.append(OdGePoint2d(size.x - 0.5, -0.5));
    clip.append(OdGePoint2d(size.x - 0.5, size.y - 0.5));
    clip.append(OdGePoint2d(-0.5, size.y - 0.5));
  }
  for (unsigned i = 0; i < clip.length() && i < 100000; ++i)
  {
    const OdGePoint3d p = at(clip[i]);
    if (finite(p))
      out.push_back(p);
  }
  if (out.size() > 2 && !out.front().isEqualTo(out.back()))
    out.push_back(out.front());
  return out;
}

// The clip boundary of an image in pixel units from its top-left corner
// (the stored points are pixel centres); empty when it is not clipped.
std::vector<OdGePoint2d> imageBoundary(const OdDbRasterImage* img)
{
  std::vector<OdGePoint2d> out;
  if (!img->isClipped())
    return out;
  const OdGePoint2dArray clip = img->clipBoundary();
  for (unsigned i = 0; i < clip.length() && i < 100000; ++i)
    if (std::isfinite(clip[i].x) && std::isfinite(clip[i].y))
      out.emplace_back(clip[i].x + 0.5, clip[i].y + 0.5);
  if (out.size() == 2)
  {
    const OdGePoint2d a = out[0], b = out[1];
    out = {a, OdGePoint2d(b.x, a.y), b, OdGePoint2d(a.x, b.y)};
  }
  if (out.size() > 3 && out.front().isEqualTo(out.back()))
    out.pop_back();
  if (out.size() < 3)
    out.clear();
  return out;
}

bool drawRasterImage(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* img = static_cast<const OdDbRasterImage*>(o);
  // The frame shows where the image is, with or without its pixels.
  const std::vector<OdGePoint3d> frame = imageFrame(img);
  if (frame.size() >= 4)
    pWd->geometry().polyline(OdInt32(frame.size()), frame.data());

  // The pixels come from the file the definition names, looked up by its
  // name only (beside the drawing and in the support folders); they are
  // decoded only if the device asks for them.
  OdDbObjectPtr defObj = img->imageDefId().openObject();
  const OdDbRasterImageDef* def = dynamic_cast<const OdDbRasterImageDef*>(defObj.get());
  if (!def)
    return true;
  const OdString source = def->sourceFileName();
  const OdGePoint2d size = img->imageSize();
  const OdGePoint3d origin = img->origin();
  const OdGeVector3d u = img->uVector(), v = img->vVector();
  // Display flags: 1 shows the image (else only its frame), 8 lets its
  // transparent pixels show what lies below.
  const OdInt64 display = img->dxfGroups().getInt(70, 1 | 2, "AcDbRasterImage");
  if (source.isEmpty() || !(display & 1) || !finite(origin) || !finite(u) || !finite(v) ||
      !(size.x >= 1 && size.y >= 1) || !(size.x <= 1e6 && size.y <= 1e6))
    return true;
  const OdGiContext* ctx = pWd->context();
  const OdString path = ctx ? ctx->findFile(source) : OdString();
  if (path.isEmpty())
    warn(pWd, OdString("the image file \"") + source + OdString("\" was not found"));
  OdGiRasterImageFile image(source, path, OdUInt32(size.x), OdUInt32(size.y));
  image.setTransparent((display & 8) != 0);
  image.setAdjustments(img->brightness(), img->contrast(), img->fade());
  const std::vector<OdGePoint2d> boundary = imageBoundary(img);
  pWd->geometry().image(origin, u, v, &image, boundary.empty() ? nullptr : boundary.data(),
                        OdUInt32(boundary.size()));
  if (!image.loadError().isEmpty() && !path.isEmpty())
    warn(pWd, OdString("the image file \"") + source + OdString("\" cannot be drawn: ") + image.loadError());
  return true;
}

bool drawWipeout(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  std::vector<OdGePoint3d> frame = imageFrame(static_cast<const OdDbRasterImage*>(o));
  if (frame.size() < 4)
    return true;
  frame.pop_back();
  // A wipeout covers what lies under it with the sheet's colour (white
  // paper).
  OdGiSubEntityTraits& traits = pWd->subEntityTraits();
  const OdGiFillType oldFill = traits.fillType();
  const OdCmEntityColor oldColor = traits.trueColor();
  traits.setFillType(kOdGiFillAlways);
  traits.setTrueColor(OdCmEntityColor(255, 255, 255));
  pWd->geometry().polygon(OdInt32(frame.size()), frame.data());
  traits.setFillType(oldFill);
  traits.setTrueColor(oldColor);
  return true;
}

bool drawOleFrame(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* f = static_cast<const OdDbOle2Frame*>(o);
  const OdGePoint3d a = f->upperLeft(), b = f->lowerRight();
  if (!finite(a) || !finite(b))
    return true;
  const OdGePoint3d pts[5] = {a, OdGePoint3d(b.x, a.y, a.z), b, OdGePoint3d(a.x, b.y, b.z), a};
  pWd->geometry().polyline(5, pts);
  return true;
}

// The frame of an underlay: its clip boundary (two points are opposite
// corners of a rectangle) in underlay coordinates, placed by its transform,
// closed. Empty when it has no boundary: the size of the page, model or
// sheet shown is in the file, not in the drawing.
std::vector<OdGePoint3d> underlayFrame(const OdDbUnderlayReference* u)
{
  std::vector<OdGePoint3d> out;
  OdGePoint2dArray clip = u->clipBoundary();
  cornersOfRectangle(clip);
  if (clip.length() < 3)
    return out;
  const OdGeMatrix3d placement = u->transform();
  for (unsigned i = 0; i < clip.length() && i < 100000; ++i)
  {
    const OdGePoint3d p = OdGePoint3d(clip[i].x, clip[i].y, 0.0).transformBy(placement);
    if (finite(p))
      out.push_back(p);
  }
  if (out.size() > 2 && !out.front().isEqualTo(out.back()))
    out.push_back(out.front());
  return out;
}

// No renderer of the underlaid files is built in: an underlay that is on
// draws its frame, which is what a viewer shows of one whose file is
// missing; the missing file is reported.
bool drawUnderlay(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* u = static_cast<const OdDbUnderlayReference*>(o);
  if (!u->isOn())
    return true;
  const std::vector<OdGePoint3d> frame = underlayFrame(u);
  if (frame.size() >= 4)
    pWd->geometry().polyline(OdInt32(frame.size()), frame.data());
  OdDbObjectPtr defObj = u->definitionId().openObject();
  const auto* def = dynamic_cast<const OdDbUnderlayDefinition*>(defObj.get());
  const OdString source = def ? def->sourceFileName() : OdString();
  const OdGiContext* ctx = pWd->context();
  if (!source.isEmpty() && ctx && ctx->findFile(source).isEmpty())
    warn(pWd, OdString("the underlay file \"") + source + OdString("\" was not found"));
  return true;
}

// One vertex of a multiline as its groups hold it: the point (11), the
// direction of the segment that starts there (12), the miter (13) and per
// line of the style its parameters (74 count, then 41 values).
struct MlineVertexGroups
{
  OdGePoint3d point, direction, miter;
  std::vector<std::vector<double>> lines;
};

std::vector<MlineVertexGroups> mlineVertices(const OdDbDxfGroups& g)
{
  std::vector<MlineVertexGroups> vertices;
  for (auto it = g.begin(); it != g.end() && vertices.size() < 1000000; ++it)
  {
    const OdDbDxfGroups::Group grp = *it;
    double d = 0.0;
    if (!OdDbDxfGroups::parseDouble(grp.value, d))
      continue;
    auto component = [&](int base, OdGePoint3d MlineVertexGroups::*member) {
      if (vertices.empty())
        return;
      OdGePoint3d& p = vertices.back().*member;
      (grp.code == base ? p.x : grp.code == base + 10 ? p.y : p.z) = d;
    };
    switch (grp.code)
    {
    case 11:
      vertices.emplace_back();
      vertices.back().point.x = d;
      break;
    case 21:
    case 31:
      component(11, &MlineVertexGroups::point);
      break;
    case 12:
    case 22:
    case 32:
      component(12, &MlineVertexGroups::direction);
      break;
    case 13:
    case 23:
    case 33:
      component(13, &MlineVertexGroups::miter);
      break;
    case 74:
      if (!vertices.empty())
        vertices.back().lines.emplace_back();
      break;
    case 41:
      if (!vertices.empty() && !vertices.back().lines.empty() && vertices.back().lines.back().size() < 100000)
        vertices.back().lines.back().push_back(d);
      break;
    default:
      break;
    }
  }
  return vertices;
}

// Where the lines of the style cross a vertex's miter, smallest first.
std::vector<OdGePoint3d> mlineCrossings(const MlineVertexGroups& v)
{
  std::vector<double> starts;
  for (const std::vector<double>& line : v.lines)
    if (!line.empty() && std::isfinite(line[0]))
      starts.push_back(line[0]);
  std::sort(starts.begin(), starts.end());
  const OdGeVector3d miter = v.miter - OdGePoint3d::kOrigin;
  std::vector<OdGePoint3d> pts;
  for (const double s : starts)
    pts.push_back(v.point + miter * s);
  if (!pts.empty() && !odgiAllFinite(pts.data(), OdInt32(pts.size())))
    pts.clear();
  return pts;
}

// The area between the outermost lines, one band per segment: the bands
// of neighbouring segments meet on the miter between them, so a closed
// multiline fills its ring and leaves the inside open.
void fillMline(OdGiWorldDraw* pWd, const OdDbMlineStyle& style, const std::vector<MlineVertexGroups>& vertices,
               bool closed)
{
  const std::size_t n = vertices.size();
  if (n < 2)
    return;
  OdGiSubEntityTraits& traits = pWd->subEntityTraits();
  const OdCmEntityColor entityColor = traits.trueColor();
  const OdGiFillType oldFill = traits.fillType();
  const OdCmEntityColor fill = style.fillColor();
  if (!fill.isByLayer() && !fill.isByBlock())
    traits.setTrueColor(fill);
  traits.setFillType(kOdGiFillAlways);
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i)
  {
    const std::vector<OdGePoint3d> a = mlineCrossings(vertices[i]);
    const std::vector<OdGePoint3d> b = mlineCrossings(vertices[(i + 1) % n]);
    if (a.size() < 2 || b.size() < 2)
      continue;
    const OdGePoint3d band[4] = {a.front(), a.back(), b.back(), b.front()};
    pWd->geometry().polygon(4, band);
  }
  traits.setFillType(oldFill);
  traits.setTrueColor(entityColor);
}

// Half a circle from `a` to `b` that bulges away from the multiline:
// against the first segment's direction at the start, along the last
// one's at the end.
void mlineCapArc(OdGiWorldDraw* pWd, const OdGePoint3d& a, const OdGePoint3d& b, const OdGeVector3d& outward,
                 const OdGeVector3d& normal)
{
  const OdGeVector3d chord = b - a;
  const double radius = chord.length() / 2.0;
  if (!(radius > 1e-12) || !std::isfinite(radius))
    return;
  OdGeVector3d bulge = normal.crossProduct(chord);
  if (bulge.isZeroLength())
    return;
  bulge.normalize();
  if (bulge.dotProduct(outward) < 0)
    bulge = -bulge;
  const OdGePoint3d middle = a + chord / 2.0 + bulge * radius;
  pWd->geometry().circularArc(a, middle, b);
}

// What the style draws besides its lines: the joints across the miters of
// the inner vertices, and at the ends of an open multiline (unless it
// suppresses them, group 71 bits 4 and 8) a line across the outermost
// lines, an arc joining them and arcs joining each inner pair of lines,
// the second line with the last but one and so on inwards.
void drawMlineStyleMarks(OdGiWorldDraw* pWd, const OdDbMlineStyle& style,
                         const std::vector<MlineVertexGroups>& vertices, bool closed, const OdGeVector3d& normal,
                         int flags)
{
  const std::size_t n = vertices.size();
  if (n < 2)
    return;
  OdGeVector3d z = normal;
  if (z.isZeroLength() || !std::isfinite(z.x) || !std::isfinite(z.y) || !std::isfinite(z.z))
    z = OdGeVector3d::kZAxis;
  z.normalize();
  if (style.showMiters())
    for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
    {
      const std::vector<OdGePoint3d> across = mlineCrossings(vertices[i]);
      if (across.size() >= 2 && !across.front().isEqualTo(across.back()))
      {
        const OdGePoint3d pts[2] = {across.front(), across.back()};
        pWd->geometry().polyline(2, pts);
      }
    }
  if (closed)
    return;
  auto cap = [&](const MlineVertexGroups& v, const OdGeVector3d& outward, bool square, bool round, bool inner) {
    const std::vector<OdGePoint3d> across = mlineCrossings(v);
    const std::size_t m = across.size();
    if (m < 2 || across.front().isEqualTo(across.back()))
      return;
    if (square)
    {
      const OdGePoint3d pts[2] = {across.front(), across.back()};
      pWd->geometry().polyline(2, pts);
    }
    if (round)
      mlineCapArc(pWd, across.front(), across.back(), outward, z);
    if (inner)
      for (std::size_t lo = 1, hi = m - 2; lo < hi && hi < m; ++lo, --hi)
        mlineCapArc(pWd, across[lo], across[hi], outward, z);
  };
  const OdGeVector3d startDir = vertices.front().direction - OdGePoint3d::kOrigin;
  const OdGeVector3d endDir = vertices[n - 2].direction - OdGePoint3d::kOrigin;
  if (!(flags & 4))
    cap(vertices.front(), -startDir, style.startSquareCap(), style.startRoundCap(), style.startInnerArcs());
  if (!(flags & 8))
    cap(vertices.back(), endDir, style.endSquareCap(), style.endRoundCap(), style.endInnerArcs());
}

bool drawMline(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const OdDbDxfGroups& g = o->dxfGroups();
  const std::vector<MlineVertexGroups> vertices = mlineVertices(g);
  const bool closed = (g.getInt(71, 0, "AcDbMline") & 2) != 0;
  const std::size_t n = vertices.size();
  // Each line of the style runs from its start on one vertex's miter to its
  // start on the next one's; its parameters after the first are the
  // distances along the segment at which it is drawn and broken (dash
  // start, dash end, ...; an open last dash runs to the segment's end).
  // A line unbroken across a vertex goes on as one polyline.
  bool drewLines = false;
  const std::size_t lineCount = n >= 2 ? vertices[0].lines.size() : 0;
  const std::size_t segments = closed ? n : n - 1;
  std::vector<OdGePoint3d> run;
  auto flush = [&] {
    if (run.size() >= 2)
      pWd->geometry().polyline(OdInt32(run.size()), run.data());
    run.clear();
  };
  // A line of the style with a colour of its own is drawn in it; the
  // others take the multiline's.
  const OdDbMline* mline = OdDbMline::cast(o).get();
  OdDbMlineStylePtr style = mline ? OdDbMlineStyle::cast(mline->style().openObject().get()) : OdDbMlineStylePtr();
  OdGiSubEntityTraits& traits = pWd->subEntityTraits();
  const OdCmEntityColor entityColor = traits.trueColor();
  // The fill lies under the lines.
  if (lineCount > 0 && !style.isNull() && style->filled())
    fillMline(pWd, *style, vertices, closed);
  for (std::size_t k = 0; k < lineCount; ++k)
  {
    OdCmEntityColor lineColor = entityColor;
    if (!style.isNull() && k < std::size_t(style->numElements()))
    {
      double offset = 0.0;
      OdCmEntityColor color;
      OdDbObjectId linetype;
      style->getElementAt(int(k), offset, color, linetype);
      if (!color.isByLayer() && !color.isByBlock())
        lineColor = color;
    }
    traits.setTrueColor(lineColor);
    for (std::size_t i = 0; i < segments; ++i)
    {
      const MlineVertexGroups& a = vertices[i];
      const MlineVertexGroups& b = vertices[(i + 1) % n];
      if (k >= a.lines.size() || k >= b.lines.size() || a.lines[k].empty() || b.lines[k].empty())
      {
        flush();
        continue;
      }
      const std::vector<double>& pa = a.lines[k];
      const OdGeVector3d dir = a.direction - OdGePoint3d::kOrigin;
      const OdGePoint3d from = a.point + (a.miter - OdGePoint3d::kOrigin) * pa[0];
      const OdGePoint3d to = b.point + (b.miter - OdGePoint3d::kOrigin) * b.lines[k][0];
      const double length = (to - from).dotProduct(dir);
      if (!std::isfinite(length) || !odgiAllFinite(&from, 1) || !odgiAllFinite(&to, 1))
      {
        flush();
        continue;
      }
      drewLines = true;
      auto dash = [&](double s, double e) {
        s = std::max(s, 0.0);
        e = std::min(e, length);
        if (!(e > s))
          return;
        const OdGePoint3d first = s <= 0.0 ? from : from + dir * s;
        if (run.empty() || s > 0.0 || !run.back().isEqualTo(first))
        {
          flush();
          run.push_back(first);
        }
        run.push_back(e >= length ? to : from + dir * e);
        if (e < length)
          flush();
      };
      if (pa.size() <= 1)
        dash(0.0, length);
      for (std::size_t j = 1; j < pa.size(); j += 2)
        dash(pa[j], j + 1 < pa.size() ? pa[j + 1] : length);
    }
    flush();
  }
  traits.setTrueColor(entityColor);
  if (drewLines && !style.isNull())
    drawMlineStyleMarks(pWd, *style, vertices, closed, mline ? mline->normal() : OdGeVector3d::kZAxis,
                        g.getInt(71, 0, "AcDbMline"));
  if (drewLines)
    return true;
  // Without the lines' layout the vertices show the multiline's course.
  std::vector<OdGePoint3d> pts;
  for (const MlineVertexGroups& v : vertices)
    pts.push_back(v.point);
  if (pts.size() >= 2 && odgiAllFinite(pts.data(), OdInt32(pts.size())))
  {
    if (closed)
      pts.push_back(pts.front());
    pWd->geometry().polyline(OdInt32(pts.size()), pts.data());
  }
  return true;
}

bool drawShape(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbShape*>(o);
  const OdGiContextForDbDatabase* ctx = dbContext(pWd);
  OdUInt16 code = 0;
  const OdGiTextStyle* found = nullptr;
  if (!ctx || !ctx->findShape(e->name(), code, found) || !found)
  {
    warn(pWd, OdString("shape \"") + e->name() + OdString("\" is in none of the drawing's shape files"));
    return true;
  }
  const double size = e->size(), rot = e->rotation();
  const OdGePoint3d at = e->position();
  if (!std::isfinite(size) || size <= 0 || !std::isfinite(rot) || !finite(at))
    return true;
  OdGiTextStyle style = *found;
  style.setTextSize(size);
  const OdGeVector3d n = safeNormal(e->dxfGroups().getPoint(210, OdGePoint3d(0, 0, 1), "AcDbShape") - OdGePoint3d());
  const OdGeVector3d dir = OdGeMatrix3d::planeToWorld(n) * OdGeVector3d(std::cos(rot), std::sin(rot), 0);
  auto draw = [&] { pWd->geometry().shape(at, n, dir, code, &style); };
  draw();
  // A shape with a thickness is extruded as text is.
  const double thickness = e->dxfGroups().getDouble(39, 0.0, "AcDbShape");
  if (thickness != 0.0 && std::isfinite(thickness))
  {
    const double ob = style.obliquingAngle();
    const OdGeVector3d u = dir * (size * style.xScale());
    const OdGeVector3d v = n.crossProduct(dir) * (size * std::cos(ob)) + dir * (size * std::sin(ob));
    const auto joins = strokeJoins(pWd, size / 50.0, [&](OdGiGeometrySimplifier& s) {
      s.shapeProc(at, u, v, code, &style);
    });
    drawThickness(pWd, n * thickness, joins, draw);
  }
  return true;
}

bool drawNothing(const OdDbObject*, OdGiWorldDraw*)
{
  return true;
}
} // namespace

void registerOthers()
{
  registerDrawFn(OdDbSolid::desc(), drawSolidOrTrace);
  registerDrawFn(OdDbTrace::desc(), drawSolidOrTrace);
  registerDrawFn(OdDbFace::desc(), drawFace);
  registerDrawFn(OdDbRegion::desc(), drawRegion);
  registerDrawFn(OdDbViewport::desc(), drawViewport);
  registerDrawFn(OdDbLeader::desc(), drawLeader);
  registerDrawFn(OdDbMLeader::desc(), drawMLeader);
  registerDrawFn(OdDbRasterImage::desc(), drawRasterImage);
  registerDrawFn(OdDbWipeout::desc(), drawWipeout);
  registerDrawFn(OdDbOle2Frame::desc(), drawOleFrame);
  registerDrawFn(OdDbUnderlayReference::desc(), drawUnderlay);
  registerDrawFn(OdDbMline::desc(), drawMline);
  registerDrawFn(OdDbShape::desc(), drawShape);
  // Block begin and end records, sequence ends and vertices are drawn by
  // what owns them, never on their own.
  registerDrawFn(OdDbBlockBegin::desc(), drawNothing);
  registerDrawFn(OdDbBlockEnd::desc(), drawNothing);
  registerDrawFn(OdDbSequenceEnd::desc(), drawNothing);
  registerDrawFn(OdDbVertex::desc(), drawNothing);
}
} // namespace dbdraw
