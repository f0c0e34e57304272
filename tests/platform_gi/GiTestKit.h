// Shared by the drawing-interface and graphics-system tests: a device that
// records the primitives it receives, drawables made from lambdas and a
// drawing context with line types, layers and a warning log.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "OdGiBaseVectorizer.h"
#include "OdGiLinetype.h"
#include "OdRxObjectImpl.h"

namespace gitest
{
// One record for all kinds of primitive. The kind tells which fields were filled, and the others
// keep their defaults.
struct Prim
{
  std::string kind;
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faces;
  double radius = 0.0;
  OdGeVector3d normal;
  bool hasNormal = false; // polygons: whether a normal came with the points
  OdString text;
  OdCmEntityColor color;
  int lineWeight = 0;
};

// Lists every primitive with the effective traits it came with.
class Recorder : public OdGiConveyorGeometry
{
public:
  std::vector<Prim> prims;
  // Borrowed and optional. While it is null, colour and line weight keep their defaults.
  OdGiConveyorContext* ctx = nullptr;

  // The points are copied and the traits read at the moment of the call, so later changes to
  // either do not alter the record. The returned reference points into prims and lasts only until
  // the next add, which may move the vector's storage; callers fill in the remaining fields at
  // once.
  Prim& add(const char* kind, OdInt32 n = 0, const OdGePoint3d* pts = nullptr)
  {
    Prim p;
    p.kind = kind;
    if (pts && n > 0)
      p.points.assign(pts, pts + n);
    if (ctx)
    {
      p.color = ctx->effectiveTraits().trueColor;
      p.lineWeight = ctx->effectiveTraits().lineWeight;
    }
    prims.push_back(p);
    return prims.back();
  }
  // Returns copies in the order of arrival, so changing them does not change the record.
  std::vector<Prim> of(const std::string& kind) const
  {
    std::vector<Prim> r;
    for (const auto& p : prims)
      if (p.kind == kind)
        r.push_back(p);
    return r;
  }

  void plineProc(const OdGiPolyline&, const OdGeMatrix3d*, OdUInt32, OdUInt32) override { add("pline"); }
  void polylineProc(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*, const OdGeVector3d*,
                    OdGiSelectionMarker) override
  {
    add("polyline", n, pts);
  }
  void polygonProc(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* pNormal, const OdGeVector3d*) override
  {
    Prim& p = add("polygon", n, pts);
    // The normal may be null. The flag keeps a missing normal apart from one that happens to equal
    // the default vector.
    if (pNormal)
    {
      p.normal = *pNormal;
      p.hasNormal = true;
    }
  }
  void xlineProc(const OdGePoint3d& a, const OdGePoint3d& b) override
  {
    // Two separate points are put into one array because add takes a contiguous run.
    const OdGePoint3d p[2] = {a, b};
    add("xline", 2, p);
  }
  void rayProc(const OdGePoint3d& a, const OdGePoint3d& b) override
  {
    const OdGePoint3d p[2] = {a, b};
    add("ray", 2, p);
  }
  void meshProc(OdInt32 r, OdInt32 c, const OdGePoint3d* pts, const OdGiEdgeData*, const OdGiFaceData*,
                const OdGiVertexData*) override
  {
    // The grid is stored as one flat list: 2 by 3 gives six points, and the row length itself is
    // not kept.
    add("mesh", r * c, pts);
  }
  void shellProc(OdInt32 nv, const OdGePoint3d* pts, OdInt32 fls, const OdInt32* faces, const OdGiEdgeData*,
                 const OdGiFaceData*, const OdGiVertexData*) override
  {
    // The face list is copied as it came, with the counts and vertex indices mixed in one run of
    // fls numbers.
    add("shell", nv, pts).faces.assign(faces, faces + fls);
  }
  void circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d*) override
  {
    Prim& p = add("circle", 1, &c);
    p.radius = r;
    p.normal = n;
  }
  void circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGeVector3d*) override
  {
    const OdGePoint3d p[3] = {a, b, c};
    add("circle3", 3, p);
  }
  void circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d&, double,
                       OdGiArcType, const OdGeVector3d*) override
  {
    Prim& p = add("arc", 1, &c);
    p.radius = r;
    p.normal = n;
  }
  void circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                       const OdGeVector3d*) override
  {
    const OdGePoint3d p[3] = {a, b, c};
    add("arc3", 3, p);
  }
  void ellipArcProc(const OdGeEllipArc3d& e, const OdGePoint3d*, OdGiArcType, const OdGeVector3d*) override
  {
    Prim& p = add("ellipse", 1, &e.center());
    // Only the major radius is recorded, so a circle and a flat ellipse with the same major radius
    // look alike here.
    p.radius = e.majorRadius();
  }
  void nurbsProc(const OdGeNurbCurve3d& c) override
  {
    // The reference stays usable in the loop because nothing calls add before the last control
    // point is stored.
    Prim& p = add("nurbs");
    for (int i = 0; i < c.numControlPoints(); ++i)
      p.points.push_back(c.controlPointAt(i));
  }
  void textProc(const OdGePoint3d& pos, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                OdInt32 len, bool, const OdGiTextStyle*, const OdGeVector3d*) override
  {
    // The directions are stored as end points, so a test gets u back as points[1] - points[0] and
    // v as points[2] - points[0].
    const OdGePoint3d p[3] = {pos, pos + u, pos + v};
    // A negative length means that the text ends at its terminator; otherwise exactly len
    // characters are taken.
    add("text", 3, p).text = len < 0 ? OdString(msg) : OdString(msg, len);
  }
  void shapeProc(const OdGePoint3d& pos, const OdGeVector3d&, const OdGeVector3d&, int, const OdGiTextStyle*,
                 const OdGeVector3d*) override
  {
    add("shape", 1, &pos);
  }
  void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d&, const OdGeVector3d&, const OdGiRasterImage*,
                       const OdGePoint2d*, OdUInt32, bool, double, double, double) override
  {
    add("image", 1, &o);
  }
  void metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const void*, bool, bool) override
  {
    add("metafile");
  }
  void polypointProc(OdInt32 n, const OdGePoint3d* pts, const OdCmEntityColor*, const OdGiTransparency*,
                     const OdGeVector3d*, const OdGeVector3d*, const OdGiSelectionMarker*, OdInt32) override
  {
    add("points", n, pts);
  }
  void rowOfDotsProc(OdInt32, const OdGePoint3d& s, const OdGeVector3d&) override { add("dots", 1, &s); }
  // The radius field holds the number of edges here, not a size.
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d*) override { add("edges").radius = edges.size(); }
};

// A simplifier that records the polylines and polygons it ends in.
class LineRecorder : public OdGiGeometrySimplifier
{
public:
  // Each call adds one entry, so the outer size counts the pieces. Areas with holes go one level
  // deeper: area, then contour, then points.
  std::vector<std::vector<OdGePoint3d>> lines, areas;
  std::vector<std::vector<std::vector<OdGePoint3d>>> areasWithHoles;
  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { lines.emplace_back(pts, pts + n); }
  void polygonOut(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*) override { areas.emplace_back(pts, pts + n); }
  void polygonWithHolesOut(OdInt32 nc, const OdInt32* counts, const OdGePoint3d* pts) override
  {
    std::vector<std::vector<OdGePoint3d>> set;
    for (OdInt32 i = 0; i < nc; ++i)
    {
      // The contours lie one after another in pts, so the pointer moves on by each count. With
      // counts 4 and 3 the first contour takes points 0 to 3 and the second 4 to 6.
      set.emplace_back(pts, pts + counts[i]);
      pts += counts[i];
    }
    areasWithHoles.push_back(set);
  }
  // Counts the points as they were delivered, including repeated ones, over lines, areas and the
  // contours of areas with holes.
  size_t pointCount() const
  {
    size_t n = 0;
    for (const auto& l : lines)
      n += l.size();
    for (const auto& a : areas)
      n += a.size();
    for (const auto& s : areasWithHoles)
      for (const auto& a : s)
        n += a.size();
    return n;
  }
  OdGeExtents3d extents() const
  {
    // Stays as constructed when nothing was recorded, so callers should make sure that something
    // was drawn before reading the corners.
    OdGeExtents3d e;
    for (const auto& l : lines)
      e.addPoints(l.data(), unsigned(l.size()));
    for (const auto& a : areas)
      e.addPoints(a.data(), unsigned(a.size()));
    for (const auto& s : areasWithHoles)
      for (const auto& a : s)
        e.addPoints(a.data(), unsigned(a.size()));
    return e;
  }
};

// Its behaviour comes from the two functions, and either may be left empty: without a body nothing
// is drawn, without attributes the flags are 0.
class Drawable : public OdGiDrawable
{
public:
  std::function<void(OdGiWorldDraw*)> body;
  std::function<OdUInt32(OdGiDrawableTraits*)> attributes;
  // Mutable because worldDraw is const. It counts the calls, also those made without a body.
  mutable int drawCount = 0;

  OdUInt32 setAttributes(OdGiDrawableTraits* t) const override { return attributes ? attributes(t) : 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    ++drawCount;
    if (body)
      body(wd);
    // True tells the caller that the drawing is complete and needs no separate pass for each
    // viewport.
    return true;
  }
};
typedef OdSmartPtr<Drawable> DrawablePtr;

inline DrawablePtr makeDrawable(std::function<void(OdGiWorldDraw*)> body)
{
  // A new object starts with one reference, and attaching takes that one over. Adding a second
  // would keep the drawable alive after its last pointer is gone.
  DrawablePtr d(new OdRxObjectImpl<Drawable>(), kOdRxAttach);
  d->body = std::move(body);
  return d;
}

// Makes distinct fake ids for use as map keys: stub(3) is address 48 and stub(0) is null. No
// object lies behind them, so they must not be dereferenced.
inline OdDbStub* stub(int n)
{
  return reinterpret_cast<OdDbStub*>(static_cast<OdIntPtr>(n) * 16);
}

class Context : public OdGiContext
{
public:
  std::map<OdDbStub*, OdGiLinetype> linetypes;
  std::map<OdDbStub*, OdGiLayerTraits> layers;
  mutable std::vector<OdString> warnings;
  OdGiLayerTraits layerTraits(OdDbStub* id) const override
  {
    auto it = layers.find(id);
    // An unknown layer yields default traits, whereas an unknown line type below yields null.
    return it == layers.end() ? OdGiLayerTraits() : it->second;
  }
  const OdGiLinetype* lineType(OdDbStub* id) const override
  {
    auto it = linetypes.find(id);
    // The pointer leads into the map. It survives later insertions but not the removal of that
    // entry.
    return it == linetypes.end() ? nullptr : &it->second;
  }
  void reportWarning(const OdString& message) const override { warnings.push_back(message); }
  double commonScale = 1.0;
  double commonLinetypeScale() const override { return commonScale; }
  // The plot style table's answer, when a test gives one.
  std::function<bool(const OdGiSubEntityTraitsData&, OdGiPlotStylePen&)> pens;
  bool hasPlotStyleTable() const override { return bool(pens); }
  bool plotStylePen(const OdGiSubEntityTraitsData& traits, OdGiPlotStylePen& pen) const override
  {
    // False both when no function is set and when the function declines the traits.
    return pens && pens(traits, pen);
  }
};

// A vectorizer wired to a recorder and a context.
struct Rig
{
  // The context and recorder are declared before the vectorizer, so they outlive it on
  // destruction. The constructor stores pointers between the members, so a copied Rig would still
  // point into the one it was copied from.
  Context ctx;
  Recorder rec;
  OdGiBaseVectorizer vect;
  Rig()
  {
    vect.setDrawContext(&ctx);
    vect.setDestGeometry(&rec);
    // Closes the circle: the vectorizer sends geometry to the recorder, which asks it back for the
    // traits in effect at that moment.
    rec.ctx = &vect;
  }
};

inline std::string testdata(const char* rel)
{
  // VT_TESTDATA has to be defined by the build as a string holding the directory, and rel is given
  // without a leading slash.
  return std::string(VT_TESTDATA) + "/" + rel;
}
} // namespace gitest
