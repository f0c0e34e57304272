// A world draw that keeps what an element draws, primitive by primitive, in
// world coordinates: what DGN drawing tests compare against the element's
// stored geometry.
#pragma once

#include <string>
#include <vector>

#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGiTextStyle.h"

namespace dgntest
{
// An element's drawing code is handed a draw object, calls its geometry, and each primitive call
// appends one record to a list that a test reads afterwards. Points pass through the stack of
// pushed model transforms on the way in, so pushes and pops must bracket the calls they apply to.
// Nested drawables are drawn back into the same draw object, which puts their primitives in the
// same list in call order. A second draw class adds traits that remember fill, line type, weight
// and flags.
struct DrawnPrimitive
{
  std::string kind;                // "polyline", "polygon", "arc", "circle", "ellipArc", "nurbs", "shell", "mesh", "text", "xline", "ray"
  std::vector<OdGePoint3d> points; // the primitive's points as given (arc: start, middle, end)
  OdGeEllipArc3d ellipse;          // "ellipArc"
  OdGeNurbCurve3d nurbs;           // "nurbs"
  std::vector<OdInt32> faces;      // "shell": the face list; "mesh": rows, columns
  std::vector<OdGePoint3d> mapping; // "shell": the texture coordinates, one per point, when given
  OdGeVector3d normal;             // of polylines, polygons and circles when given (else zero)
  OdInt32 transforms = 0;          // model transforms pushed when it was drawn
  // Filled in by polyline only; other kinds keep -1.
  OdGiSelectionMarker marker = -1;
  std::string text;                // "text": its characters below 128 ('?' for the others)
  double height = 0.0;             // "text" with a style: its character height in world units
};

class RecordingGeometry : public OdGiWorldGeometry
{
public:
  std::vector<DrawnPrimitive> drawn;
  std::vector<OdGeMatrix3d> transforms;

  // The reference points into the vector, so it is good only until the next primitive is added.
  // The transform count is taken here, at the moment of drawing, and later pops do not change it.
  DrawnPrimitive& add(const char* kind)
  {
    drawn.emplace_back();
    DrawnPrimitive& p = drawn.back();
    p.kind = kind;
    p.transforms = static_cast<OdInt32>(transforms.size());
    return p;
  }
  // Maps model points to world points through the pushed transforms.
  OdGePoint3d toWorld(const OdGePoint3d& p) const
  {
    OdGePoint3d r = p;
    // The last pushed transform is the innermost, so it is applied first. With a move by (10, 0,
    // 0) pushed and then a scale by 2, the point (1, 0, 0) becomes (2, 0, 0) and then (12, 0, 0).
    for (auto it = transforms.rbegin(); it != transforms.rend(); ++it)
      r.transformBy(*it);
    return r;
  }
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d*,
                OdGiSelectionMarker marker) override
  {
    DrawnPrimitive& p = add("polyline");
    p.points.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (OdInt32 i = 0; i < n; ++i)
      p.points.push_back(toWorld(v[i]));
    // The normal stays in model coordinates, unlike the points.
    if (normal)
      p.normal = *normal;
    p.marker = marker;
  }
  void polygon(OdInt32 n, const OdGePoint3d* v) override
  {
    DrawnPrimitive& p = add("polygon");
    p.points.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (OdInt32 i = 0; i < n; ++i)
      p.points.push_back(toWorld(v[i]));
  }
  // Through the form without a normal, so that a recorder which refines
  // that one still sees every polygon; the normal is kept as given.
  void polygon(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal) override
  {
    // An override of the plain form may record nothing. Comparing the size before and after keeps
    // the normal from landing on an earlier primitive.
    const std::size_t before = drawn.size();
    polygon(n, v);
    if (normal && drawn.size() > before)
      drawn.back().normal = *normal;
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                   const OdGeVector3d*) override
  {
    add("arc").points = {toWorld(a), toWorld(b), toWorld(c)};
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d*) override
  {
    DrawnPrimitive& p = add("circle");
    // The second entry is not a point: its x holds the radius as given, without any pushed scale.
    // A circle of radius 2.5 about (1, 1, 0) with no transforms gives (1, 1, 0) and (2.5, 0, 0).
    p.points = {toWorld(center), OdGePoint3d(radius, 0, 0)};
    p.normal = normal;
  }
  void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d*, OdGiArcType) override
  {
    // Kept in model coordinates; a test that needs the world curve has to account for the
    // transforms itself.
    add("ellipArc").ellipse = arc;
  }
  // Stored untransformed, as the elliptical arc is.
  void nurbs(const OdGeNurbCurve3d& curve) override { add("nurbs").nurbs = curve; }
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData*,
             const OdGiFaceData*, const OdGiVertexData* vertexData) override
  {
    DrawnPrimitive& p = add("shell");
    p.points.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (OdInt32 i = 0; i < n; ++i)
      p.points.push_back(toWorld(v[i]));
    p.faces.assign(faceList, faceList + faceListSize);
    // The array carries no length of its own, so it must hold at least n entries, one for each
    // point.
    if (vertexData && vertexData->mappingCoords())
      p.mapping.assign(vertexData->mappingCoords(), vertexData->mappingCoords() + n);
  }
  void mesh(OdInt32 rows, OdInt32 columns, const OdGePoint3d* v, const OdGiEdgeData*, const OdGiFaceData*,
            const OdGiVertexData*) override
  {
    // The point count comes from the grid size: 3 rows of 4 columns read 12 points, kept in the
    // order given.
    DrawnPrimitive& p = add("mesh");
    for (OdInt32 i = 0; i < rows * columns; ++i)
      p.points.push_back(toWorld(v[i]));
    p.faces = {rows, columns};
  }
  void text(const OdGePoint3d& position, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
            const OdString&) override
  {
    // This form keeps the position alone; the characters and the height stay at their defaults.
    add("text").points = {toWorld(position)};
  }
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, const OdChar* chars,
            OdInt32 count, bool, const OdGiTextStyle* style) override
  {
    DrawnPrimitive& p = add("text");
    p.points = {toWorld(position)};
    if (style)
    {
      // Measuring between two transformed points lets a pushed scale count while a pushed move
      // cancels out. With normal (0, 0, 1) and direction (1, 0, 0), up is (0, 1, 0); a text size
      // of 2 under a scale of 3 gives 6. The position must already be in points[0].
      const OdGeVector3d up = normal.crossProduct(direction).normal();
      p.height = (toWorld(position + up * style->textSize()) - p.points[0]).length();
    }
    // Ends at the count or at a zero character, whichever comes first; null characters leave the
    // text empty.
    for (OdInt32 i = 0; chars && i < count && chars[i]; ++i)
      p.text += chars[i] < 128 ? static_cast<char>(chars[i]) : '?';
  }
  void xline(const OdGePoint3d& a, const OdGePoint3d& b) override { add("xline").points = {toWorld(a), toWorld(b)}; }
  void ray(const OdGePoint3d& a, const OdGePoint3d& b) override { add("ray").points = {toWorld(a), toWorld(b)}; }
  void pushModelTransform(const OdGeMatrix3d& m) override { transforms.push_back(m); }
  void popModelTransform() override
  {
    // A pop without a push is ignored, since pop_back on an empty vector is undefined.
    if (!transforms.empty())
      transforms.pop_back();
  }
  OdGeMatrix3d getModelToWorldTransform() const override
  {
    // Multiplying in push order gives the same mapping as toWorld; with nothing pushed it is the
    // identity.
    OdGeMatrix3d m;
    for (const OdGeMatrix3d& t : transforms)
      m = m * t;
    return m;
  }
  void draw(const OdGiDrawable* drawable) override
  {
    if (drawable)
      drawable->worldDraw(owner);
  }
  // Not owned; RecordingDraw points it at itself, so that draw can hand nested drawables the same
  // recorder.
  OdGiWorldDraw* owner = nullptr;
};

class RecordingDraw : public OdGiWorldDraw
{
public:
  explicit RecordingDraw(OdGiRegenType regen = kOdGiStandardDisplay) : m_regen(regen) { m_geometry.owner = this; }
  OdGiWorldGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& rawGeometry() const override { return m_geometry; }
  OdGiRegenType regenType() const override { return m_regen; }
  // One value for every deviation type and point, zero unless set.
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return m_deviation; }
  void setDeviation(double d) { m_deviation = d; }

  // Reads the geometry held here, so a subclass that returns a different recorder from geometry()
  // does not feed this list or count().
  const std::vector<DrawnPrimitive>& drawn() const { return m_geometry.drawn; }
  std::size_t count(const char* kind) const
  {
    std::size_t n = 0;
    for (const DrawnPrimitive& p : m_geometry.drawn)
      n += p.kind == kind;
    return n;
  }

private:
  // Mutable because the const accessors hand out a reference that drawing modifies.
  mutable RecordingGeometry m_geometry;
  OdGiRegenType m_regen;
  double m_deviation = 0.0;
};

// Traits that keep every value they are given.
class KeepingTraits : public OdGiSubEntityTraits
{
public:
  OdGiFillType fill = kOdGiFillNever;
  // The plain field holds the last value and the list every value in order, so a fill that is set
  // and then restored still shows.
  std::vector<OdGiFillType> fillsSet;
  OdUInt32 flags = 0;
  int weight = 0;
  OdDbStub* type = nullptr;
  std::vector<OdDbStub*> typesSet;
  // Setters with empty bodies drop their value, and the matching getters return fixed defaults.
  void setColor(OdUInt16) override {}
  void setTrueColor(const OdCmEntityColor&) override {}
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub* t) override
  {
    type = t;
    typesSet.push_back(t);
  }
  void setSelectionMarker(OdGiSelectionMarker) override {}
  void setFillType(OdGiFillType f) override
  {
    fill = f;
    fillsSet.push_back(f);
  }
  void setLineWeight(int w) override { weight = w; }
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setPlotStyleName(OdDbStub*) override {}
  void setTransparency(const OdGiTransparency&) override {}
  void setDrawFlags(OdUInt32 f) override { flags = f; }
  void setMaterial(OdDbStub*) override {}
  OdUInt16 color() const override { return 0; }
  OdCmEntityColor trueColor() const override { return OdCmEntityColor(); }
  OdDbStub* layer() const override { return nullptr; }
  OdDbStub* lineType() const override { return type; }
  OdGiFillType fillType() const override { return fill; }
  int lineWeight() const override { return weight; }
  double lineTypeScale() const override { return 1.0; }
  double thickness() const override { return 0.0; }
  OdDbStub* plotStyleName() const override { return nullptr; }
  OdGiTransparency transparency() const override { return OdGiTransparency(); }
  OdUInt32 drawFlags() const override { return flags; }
  OdDbStub* material() const override { return nullptr; }
};

class KeepingDraw : public dgntest::RecordingDraw
{
public:
  // Gives curve approximation a nonzero tolerance in place of the base's zero.
  explicit KeepingDraw(OdGiRegenType regen = kOdGiStandardDisplay) : RecordingDraw(regen) { setDeviation(1e-3); }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable KeepingTraits traits;
};
} // namespace dgntest
