#include "DgExplodeDraw.h"

#include <cmath>
#include <vector>

#include "DgArcElements.h"
#include "DgBSplineCurveElements.h"
#include "DgDatabase.h"
#include "DgHostAppServices.h"
#include "DgLinearElements.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiDrawable.h"
#include "DgTransformedGeometry.h"
#include "OdGiGeometry.h"

namespace
{
// Curves that cannot become a B-spline element of the piece's kind are
// kept as line strings of this many segments.
constexpr int kCurveSegments = 64;

class ExplodeGeometry : public OdDgTransformedWorldGeometry
{
public:
  ExplodeGeometry(const OdDgElement& source, OdDgObjectArray& out) : m_source(source), m_out(out) {}

  OdGiWorldDraw* owner = nullptr;

  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    if (n <= 0 || !v)
      return;
    std::vector<OdGePoint3d> pts = toWorld(n, v);
    // A single point is a line of no length, as the file keeps points.
    if (pts.size() == 1)
      pts.push_back(pts.front());
    addLinear(pts, false);
  }
  void polygon(OdInt32 n, const OdGePoint3d* v) override
  {
    if (n <= 0 || !v)
      return;
    std::vector<OdGePoint3d> pts = toWorld(n, v);
    if (pts.size() < 3)
    {
      addLinear(pts, false);
      return;
    }
    if (!pts.front().isEqualTo(pts.back()))
      pts.push_back(pts.front());
    addLinear(pts, true);
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                   const OdGeVector3d*) override
  {
    const OdGePoint3d p[3] = {toWorld(a), toWorld(b), toWorld(c)};
    const OdGeVector3d n = (p[1] - p[0]).crossProduct(p[2] - p[0]);
    if (n.length() <= 1e-12)
    {
      // Points on one line draw the polyline through them.
      addLinear(std::vector<OdGePoint3d>(p, p + 3), false);
      return;
    }
    addCurve(OdGeEllipArc3d(OdGeCircArc3d(p[0], p[1], p[2])));
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d*) override
  {
    if (!(radius > 0.0) || normal.length() <= 1e-12)
      return;
    OdGeEllipArc3d e{OdGeCircArc3d(center, normal.normal(), radius)};
    e.transformBy(transform());
    addCurve(e);
  }
  void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d*, OdGiArcType) override
  {
    OdGeEllipArc3d e(arc);
    e.transformBy(transform());
    addCurve(e);
  }
  void nurbs(const OdGeNurbCurve3d& curve) override
  {
    OdGeNurbCurve3d c(curve);
    c.transformBy(transform());
    if (m_source.is3d())
    {
      OdSmartPtr<OdDgBSplineCurve3d> piece = OdDgBSplineCurve3d::createObject();
      if (piece->setFromNurbCurve(c) == eOk)
      {
        add(piece.get());
        return;
      }
    }
    OdGeInterval range;
    c.getInterval(range);
    std::vector<OdGePoint3d> pts;
    for (int i = 0; i <= kCurveSegments; ++i)
      pts.push_back(c.evalPoint(range.lowerBound() + (range.upperBound() - range.lowerBound()) * i / kCurveSegments));
    addLinear(pts, false);
  }
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize, const OdInt32* faces, const OdGiEdgeData*,
             const OdGiFaceData*, const OdGiVertexData*) override
  {
    if (n <= 0 || !v || !faces)
      return;
    // Each face (holes too) becomes a shape; indexes outside the vertex
    // list end the walk rather than read past it.
    OdInt32 at = 0;
    while (at < faceListSize)
    {
      const OdInt32 count = faces[at] < 0 ? -faces[at] : faces[at];
      ++at;
      if (count > faceListSize - at)
        return;
      std::vector<OdGePoint3d> face;
      for (OdInt32 k = 0; k < count; ++k)
      {
        const OdInt32 index = faces[at + k];
        if (index < 0 || index >= n)
          return;
        face.push_back(v[index]);
      }
      at += count;
      polygon(static_cast<OdInt32>(face.size()), face.data());
    }
  }
  void mesh(OdInt32 rows, OdInt32 columns, const OdGePoint3d* v, const OdGiEdgeData*, const OdGiFaceData*,
            const OdGiVertexData*) override
  {
    if (rows < 2 || columns < 2 || !v)
      return;
    for (OdInt32 r = 0; r + 1 < rows; ++r)
      for (OdInt32 c = 0; c + 1 < columns; ++c)
      {
        const OdGePoint3d quad[4] = {v[r * columns + c], v[r * columns + c + 1], v[(r + 1) * columns + c + 1],
                                     v[(r + 1) * columns + c]};
        polygon(4, quad);
      }
  }
  void xline(const OdGePoint3d& a, const OdGePoint3d& b) override { polyline2(a, b); }
  void ray(const OdGePoint3d& a, const OdGePoint3d& b) override { polyline2(a, b); }
  // Text is no geometry to explode into: its pieces would be outlines of
  // glyphs, which the text element keeps better as it is.
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
            const OdString&) override
  {
  }
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
            const OdGiTextStyle*) override
  {
  }
  void draw(const OdGiDrawable* drawable) override
  {
    if (drawable && owner)
      drawable->worldDraw(owner);
  }

private:
  void polyline2(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    const OdGePoint3d p[2] = {a, b};
    polyline(2, p, nullptr, nullptr, -1);
  }

  // Symbology and level of the source, so that a piece draws as its part
  // of the element did.
  void add(OdDgElement* piece)
  {
    if (m_source.displayHeader().hasDisplayBlock())
    {
      piece->setColorIndex(m_source.getColorIndex());
      piece->setLineWeight(m_source.getLineWeight());
      piece->setLineStyleEntryId(m_source.getLineStyleEntryId());
      piece->setElementClass(m_source.getElementClass());
      piece->setLevelEntryId(m_source.getLevelEntryId());
    }
    m_out.push_back(OdRxObjectPtr(piece));
  }

  void addLinear(const std::vector<OdGePoint3d>& pts, bool closed)
  {
    if (pts.size() < 2)
      return;
    const bool threeD = m_source.is3d();
    if (pts.size() == 2 && !closed)
    {
      if (threeD)
      {
        OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
        line->setStartPoint(pts[0]);
        line->setEndPoint(pts[1]);
        add(line.get());
      }
      else
      {
        OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
        line->setStartPoint(OdGePoint2d(pts[0].x, pts[0].y));
        line->setEndPoint(OdGePoint2d(pts[1].x, pts[1].y));
        add(line.get());
      }
      return;
    }
    if (threeD)
    {
      OdSmartPtr<OdDgMultiVertex3d> e;
      if (closed)
        e = OdDgShape3d::createObject();
      else
        e = OdDgLineString3d::createObject();
      for (const OdGePoint3d& p : pts)
        e->addVertex(p);
      add(e.get());
    }
    else
    {
      OdSmartPtr<OdDgMultiVertex2d> e;
      if (closed)
        e = OdDgShape2d::createObject();
      else
        e = OdDgLineString2d::createObject();
      for (const OdGePoint3d& p : pts)
        e->addVertex(OdGePoint2d(p.x, p.y));
      add(e.get());
    }
  }

  // A full ellipse becomes an ellipse element, a part of one an arc.
  void addCurve(const OdGeEllipArc3d& e)
  {
    const bool full = std::fabs(e.endAng() - e.startAng()) >= Od2PI - 1e-10;
    if (m_source.is3d())
    {
      if (full)
      {
        OdSmartPtr<OdDgEllipse3d> piece = OdDgEllipse3d::createObject();
        if (piece->setFromOdGeCurve(e) == eOk)
          add(piece.get());
        return;
      }
      OdSmartPtr<OdDgArc3d> piece = OdDgArc3d::createObject();
      if (piece->setFromOdGeCurve(e) == eOk)
        add(piece.get());
      return;
    }
    // In a 2D element the curve lies in the drawing plane; a normal that
    // points down turns the minor axis round, which the 2D arc keeps as
    // its clockwise sense.
    const OdGeEllipArc2d flat(OdGePoint2d(e.center().x, e.center().y),
                              OdGeVector2d(e.majorAxis().x, e.majorAxis().y),
                              OdGeVector2d(e.minorAxis().x, e.minorAxis().y), e.majorRadius(), e.minorRadius(),
                              e.startAng(), e.endAng());
    if (full)
    {
      OdSmartPtr<OdDgEllipse2d> piece = OdDgEllipse2d::createObject();
      if (piece->setFromOdGeCurve(flat) == eOk)
        add(piece.get());
      return;
    }
    OdSmartPtr<OdDgArc2d> piece = OdDgArc2d::createObject();
    if (piece->setFromOdGeCurve(flat) == eOk)
      add(piece.get());
  }

  const OdDgElement& m_source;
  OdDgObjectArray& m_out;
};

class ExplodeDraw : public OdGiWorldDraw
{
public:
  ExplodeDraw(const OdDgElement& source, OdDgObjectArray& out) : m_geometry(source, out) { m_geometry.owner = this; }
  OdGiWorldGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& rawGeometry() const override { return m_geometry; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }

private:
  mutable ExplodeGeometry m_geometry;
};

// The database says it is exploding for the time of the drawing, on every
// way out.
struct ExplodingMark
{
  explicit ExplodingMark(OdDgDatabase* db) : m_db(db && !db->isExploding() ? db : nullptr)
  {
    if (m_db)
      m_db->setExploding(true);
  }
  ~ExplodingMark()
  {
    if (m_db)
      m_db->setExploding(false);
  }
  OdDgDatabase* m_db;
};
} // namespace

std::size_t odDgExplodeThroughDrawing(const OdDgElement& element, OdDgObjectArray& pieces)
{
  OdDgObjectArray made;
  {
    ExplodingMark mark(element.database());
    ExplodeDraw draw(element, made);
    element.worldDraw(&draw);
  }
  pieces.insert(pieces.end(), made.begin(), made.end());
  return made.size();
}

void odDgNotifyTagsOfTransform(const OdDgElement& element, const OdGeMatrix3d& xform)
{
  OdDgDatabase* db = element.database();
  if (!db || db->activeTransactionCount() == 0 || !db->appServices() ||
      !db->appServices()->getNotifyTagAssociations())
    return;
  const std::vector<OdDgElementReactorPtr> reactors = element.getReactors();
  for (const OdDgElementReactorPtr& reactor : reactors)
    if (OdDgTagAssociationReactor* tags = dynamic_cast<OdDgTagAssociationReactor*>(reactor.get()))
      tags->elementTransformed(&element, xform);
}

// Graphic elements without an explosion of their own explode into what they
// draw; other elements (models, tables, settings) have nothing to explode.
void OdDgElement::explodeGeometry(OdDgObjectArray& pieces) const
{
  if (dynamic_cast<const OdDgGraphicsElement*>(this))
    odDgExplodeThroughDrawing(*this, pieces);
}
