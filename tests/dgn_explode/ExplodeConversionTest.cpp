// What each drawn curve, area and surface becomes when an element is
// exploded through its drawing.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgExplodeCollector.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextTableClasses.h"
#include "text/DgTextElements.h"
#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiTextStyle.h"
#include "OdRxObjectImpl.h"

using namespace levelfixture;

namespace
{
// An element whose drawing the test decides.
template <class Base> class Drawn : public Base
{
public:
  std::function<void(OdGiWorldDraw*)> drawing;
  bool subWorldDraw(OdGiWorldDraw* wd) const override
  {
    if (drawing)
      drawing(wd);
    return true;
  }
};

// A font that says it comes from the drawing's own resources.
class ResourceFont : public OdFont
{
public:
  ResourceFont() { setFlags(0x200); }
  int load(OdStreamBuf*) override { return kOk; }
  int drawCharacterInContext(OdChar, OdGePoint2d& advance, OdGiCommonDraw*, const OdShxTextParams&) override
  {
    advance = OdGePoint2d(1, 0);
    return kOk;
  }
  int drawCharacter(OdChar, OdGePoint2d& advance, OdGiGeometry*, const OdShxTextParams&) override
  {
    advance = OdGePoint2d(1, 0);
    return kOk;
  }
  double getAbove() const override { return 1.0; }
  double getBelow() const override { return 0.0; }
  OdUInt32 getAvailableCharacters(OdCharArray&) const override { return 0; }
  bool hasCharacter(OdChar) const override { return true; }
  void measureCharacter(OdChar, OdGePoint2d& advance, OdGePoint3d*, OdGePoint3d*, const OdShxTextParams&) override
  {
    advance = OdGePoint2d(1, 0);
  }
};

class ExplodeConversion : public DatabaseTest
{
protected:
  template <class T = OdDgLine3d> OdSmartPtr<Drawn<T>> drawn(const std::function<void(OdGiWorldDraw*)>& f)
  {
    OdSmartPtr<Drawn<T>> e = OdRxObjectImpl<Drawn<T>>::createObject();
    e->drawing = f;
    e->setColorIndex(6);
    return e;
  }
  template <class T> static T* piece(const OdDgObjectArray& pieces, std::size_t i)
  {
    return i < pieces.size() ? dynamic_cast<T*>(pieces[i].get()) : nullptr;
  }
  static OdDgObjectArray explode(const OdDgElement& e)
  {
    OdDgObjectArray pieces;
    OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
    collector.explodeElement(e, pieces);
    return pieces;
  }
  static void pushWideClip(OdGiWorldDraw* wd)
  {
    static OdGiClipBoundary clip;
    clip.m_Points.clear();
    for (const OdGePoint2d& p : {OdGePoint2d(-100, -100), OdGePoint2d(100, -100), OdGePoint2d(100, 100),
                                 OdGePoint2d(-100, 100)})
      clip.m_Points.push_back(p);
    wd->geometry().pushClipBoundary(&clip);
  }
};
} // namespace

// Polylines of one point and polygons of two are no elements.
TEST_F(ExplodeConversion, DegeneratePolylinesAndPolygonsGiveNothing)
{
  const OdGePoint3d pts[2] = {OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)};
  for (int kind = 0; kind < 2; ++kind)
  {
    OdSmartPtr<Drawn<OdDgLine3d>> e = drawn([&](OdGiWorldDraw* wd) {
      if (kind == 0)
        wd->geometry().polyline(1, pts);
      else
        wd->geometry().polygon(2, pts);
    });
    EXPECT_TRUE(explode(*e).empty()) << kind;
  }
  // Three points make a shape of three vertices.
  const OdGePoint3d tri[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  OdDgObjectArray pieces = explode(*drawn([&](OdGiWorldDraw* wd) { wd->geometry().polygon(3, tri); }));
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_TRUE(piece<OdDgShape3d>(pieces, 0));
  EXPECT_EQ(piece<OdDgShape3d>(pieces, 0)->getVerticesCount(), 3u);
}

// Arcs become arc elements with their start measured in the plane system
// of their normal; sectors lose their kind, extruded or clipped arcs are
// kept as their chords, while an extruded circle is still a circle.
TEST_F(ExplodeConversion, ArcsAndCirclesBecomeArcElementsUnlessExtrudedOrClipped)
{
  const OdGeVector3d up(0, 0, 5);
  OdSmartPtr<Drawn<OdDgLine3d>> e = drawn([&](OdGiWorldDraw* wd) {
    OdGiWorldGeometry& g = wd->geometry();
    // Start at +Y about +Z: the plane system's x axis there is world X.
    g.circularArc(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, OdHalfPI, kOdGiArcSector);
    g.circle(OdGePoint3d(0, 0, 0), 3.0, OdGeVector3d::kZAxis, &up);
  });
  OdDgObjectArray pieces = explode(*e);
  ASSERT_EQ(pieces.size(), 2u);
  const OdDgArc3d* arc = piece<OdDgArc3d>(pieces, 0);
  ASSERT_TRUE(arc);
  EXPECT_NEAR(arc->getStartAngle(), OdHalfPI, 1e-9);
  EXPECT_NEAR(arc->getSweepAngle(), OdHalfPI, 1e-9);
  EXPECT_NEAR(arc->getPrimaryAxis(), 2.0, 1e-9);
  OdGePoint3d start;
  ASSERT_EQ(arc->getStartPoint(start), eOk);
  EXPECT_TRUE(start.isEqualTo(OdGePoint3d(1, 3, 0), OdGeTol(1e-9)));
  const OdDgArc3d* circle = piece<OdDgArc3d>(pieces, 1);
  ASSERT_TRUE(circle);
  EXPECT_NEAR(circle->getSweepAngle(), Od2PI, 1e-9);
  EXPECT_NEAR(circle->getPrimaryAxis(), 3.0, 1e-9);

  for (int variant = 0; variant < 2; ++variant)
  {
    SCOPED_TRACE(variant);
    OdSmartPtr<Drawn<OdDgLine3d>> chords = drawn([&](OdGiWorldDraw* wd) {
      if (variant == 1)
        pushWideClip(wd);
      if (variant == 0)
        wd->geometry().circularArc(OdGePoint3d(2, 0, 0), OdGePoint3d(0, 2, 0), OdGePoint3d(-2, 0, 0), kOdGiArcSimple,
                                   &up);
      else
        wd->geometry().circularArc(OdGePoint3d(0, 0, 0), 2.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdPI);
      if (variant == 1)
      {
        wd->geometry().circle(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis);
        wd->geometry().popClipBoundary();
      }
    });
    OdDgObjectArray cut = explode(*chords);
    ASSERT_EQ(cut.size(), variant == 0 ? 1u : 2u);
    for (const OdRxObjectPtr& p : cut)
    {
      const OdDgLineString3d* string = dynamic_cast<const OdDgLineString3d*>(p.get());
      const OdDgShape3d* shape = dynamic_cast<const OdDgShape3d*>(p.get());
      ASSERT_TRUE(string || shape);
      const OdUInt32 n = string ? string->getVerticesCount() : shape->getVerticesCount();
      EXPECT_GT(n, 4u);
      for (OdUInt32 i = 0; i < n; ++i)
      {
        const OdGePoint3d q = string ? string->getVertexAt(i) : shape->getVertexAt(i);
        EXPECT_NEAR(q.distanceTo(OdGePoint3d(0, 0, 0)), &p == &cut[0] ? 2.0 : 1.0, 1e-6);
      }
    }
  }
}

// A 2D arc lies in the drawing plane: one drawn about a normal pointing
// down runs the other way round, and still passes the same points.
TEST_F(ExplodeConversion, TwoDimensionalArcsDrawnAboutADownwardNormalKeepTheirPoints)
{
  OdSmartPtr<Drawn<OdDgLine2d>> e = drawn<OdDgLine2d>([&](OdGiWorldDraw* wd) {
    wd->geometry().circularArc(OdGePoint3d(0, 0, 0), 1.0, -OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdHalfPI);
  });
  OdDgObjectArray pieces = explode(*e);
  ASSERT_EQ(pieces.size(), 1u);
  const OdDgArc2d* arc = piece<OdDgArc2d>(pieces, 0);
  ASSERT_TRUE(arc);
  EXPECT_NEAR(arc->getStartAngle(), 0.0, 1e-9);
  EXPECT_NEAR(arc->getSweepAngle(), -OdHalfPI, 1e-9);
  // About -Z a quarter turn from +X ends at -Y.
  const OdGeEllipArc2d curve = arc->getEllipArc();
  const OdGePoint2d a = curve.evalPoint(curve.startAng()), b = curve.evalPoint(curve.endAng());
  const bool forward = a.isEqualTo(OdGePoint2d(1, 0), OdGeTol(1e-9)) && b.isEqualTo(OdGePoint2d(0, -1), OdGeTol(1e-9));
  const bool backward = b.isEqualTo(OdGePoint2d(1, 0), OdGeTol(1e-9)) && a.isEqualTo(OdGePoint2d(0, -1), OdGeTol(1e-9));
  EXPECT_TRUE(forward || backward);
  EXPECT_NEAR(curve.evalPoint(0.5 * (curve.startAng() + curve.endAng())).y, -std::sqrt(0.5), 1e-9);
}

// A font that comes from the drawing's resources is looked up by its name
// as it stands; any other font by the last part of its file name.
TEST_F(ExplodeConversion, ResourceFontsAreLookedUpByTheirName)
{
  OdDgFontTablePtr table = db->getFontTable();
  OdUInt32 numbers[2] = {0, 0};
  const char* names[2] = {"ENGINEERING", "FONTS/ENGINEERING"};
  for (int i = 0; i < 2; ++i)
  {
    OdSmartPtr<OdDgFontTableRecord> font = OdDgFontTableRecord::createObject();
    font->setName(OdString(names[i]));
    font->setType(2);
    ASSERT_FALSE(table->add(font.get()).isNull());
    numbers[i] = font->getNumber();
  }
  ASSERT_NE(numbers[0], numbers[1]);
  for (const bool resource : {true, false})
  {
    SCOPED_TRACE(resource);
    OdSmartPtr<Drawn<OdDgLine3d>> e = drawn([&](OdGiWorldDraw* wd) {
      OdGiTextStyle style;
      style.setFileName(OdString("FONTS/ENGINEERING"));
      style.setTextSize(1.0);
      if (resource)
        style.setLoadedFont(OdRxObjectImpl<ResourceFont>::createObject());
      const OdString msg("R");
      wd->geometry().text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, msg.c_str(), msg.getLength(),
                          false, &style);
    });
    db->addElement(e.get(), 0);
    OdDgObjectArray pieces = explode(*e);
    ASSERT_EQ(pieces.size(), 1u);
    const OdDgText3d* text = piece<OdDgText3d>(pieces, 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getFontEntryId(), numbers[resource ? 1 : 0]);
  }
}

// Shells: one planar quad is a shape, a warped one nothing; the area of a
// closed element with holes becomes a cell of its outer shape and then the
// holes.
TEST_F(ExplodeConversion, ShellsBecomeShapesAndClosedAreasKeepTheirHoles)
{
  const OdGePoint3d flat[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const OdGePoint3d warped[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-5}};
  const OdInt32 quad[] = {4, 0, 1, 2, 3};
  OdDgObjectArray pieces = explode(*drawn([&](OdGiWorldDraw* wd) {
    wd->geometry().shell(4, flat, 5, quad);
    wd->geometry().shell(4, warped, 5, quad);
  }));
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_TRUE(piece<OdDgShape3d>(pieces, 0));
  EXPECT_EQ(piece<OdDgShape3d>(pieces, 0)->getVerticesCount(), 4u);

  // A rectangle with two holes, drawn by a shape element nested under a
  // clip (so drawn, not copied).
  const OdGePoint3d v[12] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, {1, 1, 0}, {1, 2, 0},
                             {2, 2, 0}, {2, 1, 0}, {5, 1, 0}, {5, 2, 0}, {6, 2, 0}, {6, 1, 0}};
  const OdInt32 faces[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7, -4, 8, 9, 10, 11};
  OdSmartPtr<Drawn<OdDgShape3d>> area = drawn<OdDgShape3d>(
    [&](OdGiWorldDraw* wd) { wd->geometry().shell(12, v, OdInt32(sizeof(faces) / sizeof(faces[0])), faces); });
  area->setColorIndex(4);
  OdDgObjectArray region = explode(*drawn([&](OdGiWorldDraw* wd) {
    pushWideClip(wd);
    wd->geometry().draw(area.get());
    wd->geometry().popClipBoundary();
  }));
  ASSERT_EQ(region.size(), 1u);
  const OdDgCellHeader3d* cell = piece<OdDgCellHeader3d>(region, 0);
  ASSERT_TRUE(cell);
  std::vector<const OdDgShape3d*> shapes;
  for (const OdDgElementPtr& child : cell->members(true))
    shapes.push_back(dynamic_cast<const OdDgShape3d*>(child.get()));
  ASSERT_EQ(shapes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
  {
    ASSERT_TRUE(shapes[i]) << i;
    EXPECT_EQ(shapes[i]->getHoleFlag(), i > 0) << i;
    EXPECT_EQ(shapes[i]->getVerticesCount(), 4u) << i;
    EXPECT_EQ(shapes[i]->getColorIndex(), 4u) << "the symbology of the element that drew it";
  }
  EXPECT_TRUE(shapes[0]->getVertexAt(2).isEqualTo(OdGePoint3d(10, 5, 0)));
  EXPECT_TRUE(shapes[2]->getVertexAt(0).isEqualTo(OdGePoint3d(5, 1, 0)));

  // The same shell drawn by an element that is no area: one mesh whose
  // faces are triangles over the area between the holes, the edges that
  // cutting added hidden.
  OdSmartPtr<Drawn<OdDgLine3d>> open = drawn(
    [&](OdGiWorldDraw* wd) { wd->geometry().shell(12, v, OdInt32(sizeof(faces) / sizeof(faces[0])), faces); });
  OdDgObjectArray meshes = explode(*open);
  ASSERT_EQ(meshes.size(), 1u);
  const OdDgMeshFaceLoops* mesh = piece<OdDgMeshFaceLoops>(meshes, 0);
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->getPointsCount(), 12u);
  double covered = 0.0;
  std::size_t visible = 0;
  for (OdUInt32 f = 0; f < mesh->getFacesCount(); ++f)
  {
    std::vector<OdDgMeshVertexData> loop;
    mesh->getFace(f, loop);
    ASSERT_EQ(loop.size(), 3u) << f;
    const OdGePoint3d a = mesh->getPoint(loop[0].pointIndex), b = mesh->getPoint(loop[1].pointIndex),
                      c = mesh->getPoint(loop[2].pointIndex);
    const double z = (b - a).crossProduct(c - a).z;
    EXPECT_GT(z, 0.0) << "every triangle turns as the outline does";
    covered += 0.5 * z;
    for (int k = 0; k < 3; ++k)
    {
      if (!loop[k].edgeVisible)
        continue;
      ++visible;
      // A visible edge is one of the loops' own: both ends on one loop,
      // next to each other.
      const OdInt32 p = loop[k].pointIndex, q = loop[(k + 1) % 3].pointIndex;
      EXPECT_EQ(p / 4, q / 4) << p << " " << q;
      EXPECT_TRUE((p + 1) % 4 == q % 4 || (q + 1) % 4 == p % 4) << p << " " << q;
    }
  }
  EXPECT_NEAR(covered, 48.0, 1e-9);
  EXPECT_EQ(visible, 12u) << "each edge of the three loops once";
}

// A face with data of its own is a mesh however small; the mesh takes the
// colours of the edges, else of the vertices, and the vertices' normals.
TEST_F(ExplodeConversion, MeshFacesTakeEdgeAndVertexColoursAndNormals)
{
  const OdGePoint3d v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const OdInt32 tri[] = {3, 0, 1, 2};
  const OdUInt16 faceColors[1] = {7};
  const OdUInt16 edgeColors[3] = {1, 2, 3};
  const OdUInt8 edgeVisibility[3] = {1, 0, 1};
  OdCmEntityColor vertexColors[3];
  vertexColors[0].setRGB(255, 0, 0);
  vertexColors[1].setRGB(0, 255, 0);
  vertexColors[2].setRGB(0, 0, 51);
  const OdGeVector3d normals[3] = {OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis};
  OdGiFaceData faceData;
  faceData.setColors(faceColors);
  OdGiEdgeData edgeData;
  edgeData.setColors(edgeColors);
  edgeData.setVisibility(edgeVisibility);
  OdGiVertexData vertexData;
  vertexData.setTrueColors(vertexColors);
  vertexData.setNormals(normals);
  for (int variant = 0; variant < 2; ++variant)
  {
    SCOPED_TRACE(variant);
    OdDgObjectArray pieces = explode(*drawn([&](OdGiWorldDraw* wd) {
      if (variant == 0)
        wd->geometry().shell(3, v, 4, tri, nullptr, &faceData);
      else
        wd->geometry().shell(3, v, 4, tri, &edgeData, nullptr, &vertexData);
    }));
    ASSERT_EQ(pieces.size(), 1u);
    const OdDgMeshFaceLoops* mesh = piece<OdDgMeshFaceLoops>(pieces, 0);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getFacesCount(), 1u);
    std::vector<OdDgMeshVertexData> loop;
    mesh->getFace(0, loop);
    ASSERT_EQ(loop.size(), 3u);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(loop[k].pointIndex, k);
    if (variant == 0)
    {
      EXPECT_FALSE(mesh->getUseColorIndices());
      EXPECT_FALSE(mesh->getUseNormals());
      for (const OdDgMeshVertexData& r : loop)
        EXPECT_TRUE(r.edgeVisible);
      continue;
    }
    EXPECT_TRUE(mesh->getUseColorIndices());
    EXPECT_TRUE(mesh->getUseNormals());
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_EQ(loop[k].colorIndex, OdInt32(edgeColors[k])) << k;
      EXPECT_EQ(loop[k].edgeVisible, edgeVisibility[k] != 0) << k;
      EXPECT_TRUE(loop[k].normal.isEqualTo(normals[k])) << k;
    }
  }
  // Without edge colours the vertices give theirs, as fractions of 255 (two
  // faces: a single one without edge or face data is a shape).
  // The mesh's own colour is resolved through the drawing's database.
  const OdInt32 two[] = {3, 0, 1, 2, 3, 2, 1, 0};
  OdSmartPtr<Drawn<OdDgLine3d>> coloured =
    drawn([&](OdGiWorldDraw* wd) { wd->geometry().shell(3, v, 8, two, nullptr, nullptr, &vertexData); });
  db->addElement(coloured.get(), 0);
  OdDgObjectArray pieces = explode(*coloured);
  ASSERT_EQ(pieces.size(), 1u);
  const OdDgMeshFaceLoops* mesh = piece<OdDgMeshFaceLoops>(pieces, 0);
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(mesh->getUseDoubleColors());
  std::vector<OdDgMeshVertexData> loop;
  mesh->getFace(0, loop);
  ASSERT_EQ(loop.size(), 3u);
  EXPECT_NEAR(loop[0].color[0], 1.0, 1e-12);
  EXPECT_NEAR(loop[1].color[1], 1.0, 1e-12);
  EXPECT_NEAR(loop[2].color[2], 0.2, 1e-12);
  EXPECT_NEAR(loop[2].color[0], 0.0, 1e-12);
}

// Shells beyond what one mesh holds become several meshes of whole faces;
// one with holes gives nothing.
TEST_F(ExplodeConversion, ShellsBeyondTheMeshLimitAreSplitIntoMeshes)
{
  const OdInt32 triangles = 13334;
  std::vector<OdGePoint3d> v;
  std::vector<OdInt32> faces;
  for (OdInt32 t = 0; t < triangles; ++t)
  {
    const double x = 2.0 * t;
    faces.push_back(3);
    for (const OdGePoint3d& p : {OdGePoint3d(x, 0, 0), OdGePoint3d(x + 1, 0, 0), OdGePoint3d(x, 1, 0)})
    {
      faces.push_back(OdInt32(v.size()));
      v.push_back(p);
    }
  }
  ASSERT_GT(v.size(), 40000u);
  OdDgObjectArray pieces = explode(*drawn(
    [&](OdGiWorldDraw* wd) { wd->geometry().shell(OdInt32(v.size()), v.data(), OdInt32(faces.size()), faces.data()); }));
  ASSERT_GE(pieces.size(), 2u);
  OdUInt32 total = 0;
  for (const OdRxObjectPtr& p : pieces)
  {
    const OdDgMeshFaceLoops* mesh = dynamic_cast<const OdDgMeshFaceLoops*>(p.get());
    ASSERT_TRUE(mesh);
    EXPECT_LE(mesh->getPointsCount(), 32766u);
    OdUInt32 references = 0;
    for (OdUInt32 f = 0; f < mesh->getFacesCount(); ++f)
    {
      std::vector<OdDgMeshVertexData> loop;
      mesh->getFace(f, loop);
      references += OdUInt32(loop.size());
    }
    EXPECT_LE(references, 32766u);
    total += mesh->getFacesCount();
  }
  EXPECT_EQ(total, OdUInt32(triangles));
  // The last triangle keeps its place in the last mesh.
  const OdDgMeshFaceLoops* last = dynamic_cast<const OdDgMeshFaceLoops*>(pieces.back().get());
  EXPECT_TRUE(last->getPoint(last->getPointsCount() - 1).isEqualTo(v.back()));

  faces[0 + 4] = -3;
  EXPECT_TRUE(explode(*drawn([&](OdGiWorldDraw* wd) {
                wd->geometry().shell(OdInt32(v.size()), v.data(), OdInt32(faces.size()), faces.data());
              })).empty());
}

// A string drawn in the plain form (size, width factor, slant) keeps no
// font and slants only beyond the angle tolerance; a styled one slants at
// any angle other than zero.
TEST_F(ExplodeConversion, PlainStringsSlantBeyondTheToleranceAndNameNoFont)
{
  // An entry named like the file the vectorizer falls back on: the plain
  // form must not take it.
  OdDgFontTablePtr table = db->getFontTable();
  OdSmartPtr<OdDgFontTableRecord> font = OdDgFontTableRecord::createObject();
  OdString fallback = odgiFallbackFont();
  fallback.makeUpper();
  font->setName(fallback);
  font->setType(4);
  ASSERT_FALSE(table->add(font.get()).isNull());
  ASSERT_NE(font->getNumber(), 0u);
  const struct
  {
    bool plain;
    double oblique;
    bool slanted;
  } cases[] = {{true, 1e-11, false}, {true, 0.3, true}, {true, 0.0, false}, {false, 1e-11, true}, {false, 0.0, false}};
  for (const auto& c : cases)
    for (const bool threeD : {true, false})
    {
      SCOPED_TRACE(::testing::Message() << c.plain << " " << c.oblique << " " << threeD);
      const auto draw = [&](OdGiWorldDraw* wd) {
        const OdString msg("Ab");
        if (c.plain)
          wd->geometry().text(OdGePoint3d(1, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0, 1.0, c.oblique,
                              msg);
        else
        {
          OdGiTextStyle style;
          style.setTextSize(2.0);
          style.setObliquingAngle(c.oblique);
          wd->geometry().text(OdGePoint3d(1, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, msg.c_str(),
                              msg.getLength(), false, &style);
        }
      };
      OdDgElementPtr e;
      if (threeD)
        e = drawn<OdDgLine3d>(draw).get();
      else
        e = drawn<OdDgLine2d>(draw).get();
      db->addElement(e.get(), 0);
      const OdDgObjectArray pieces = explode(*e);
      ASSERT_EQ(pieces.size(), 1u);
      const OdDgTextElement* t = piece<OdDgTextElement>(pieces, 0);
      ASSERT_TRUE(t);
      EXPECT_EQ(t->getText(), OdString("Ab"));
      EXPECT_NEAR(t->getCharacterHeight(), 2.0, 1e-9);
      EXPECT_EQ(t->getSlantFlag(), c.slanted);
      if (c.slanted)
        EXPECT_NEAR(t->getSlantAngle(), c.oblique, 1e-9);
      if (c.plain)
        EXPECT_EQ(t->getFontEntryId(), 0u);
    }
}

// A style naming a resource font whose font object was never loaded is no
// resource font to the look-up: only the font table's own entries match.
TEST_F(ExplodeConversion, AStyleNamingAResourceFontItDoesNotHoldFindsNoEntry)
{
  OdString name;
  for (OdUInt32 n = 1; n < OdDgRscFontMap::kFontSlots && name.isEmpty(); ++n)
    name = OdDgRscFontMap::getFontName(n);
  if (name.isEmpty())
    GTEST_SKIP() << "no resource font is known to this process";
  OdSmartPtr<Drawn<OdDgLine3d>> e = drawn([&](OdGiWorldDraw* wd) {
    OdGiTextStyle style;
    style.setFileName(name);
    style.setTextSize(1.0);
    const OdString msg("R");
    wd->geometry().text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, msg.c_str(), msg.getLength(),
                        false, &style);
  });
  db->addElement(e.get(), 0);
  const OdDgObjectArray pieces = explode(*e);
  ASSERT_EQ(pieces.size(), 1u);
  const OdDgText3d* text = piece<OdDgText3d>(pieces, 0);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->getFontEntryId(), 0u);
}

// Unbounded lines are left to the vectorizer: nothing of them is kept
// unless a clip cuts them, and then the piece inside the clip.
TEST_F(ExplodeConversion, UnboundedLinesGiveOnlyWhatAClipKeeps)
{
  for (const bool clipped : {false, true})
    for (const bool ray : {false, true})
    {
      SCOPED_TRACE(::testing::Message() << clipped << " " << ray);
      OdSmartPtr<Drawn<OdDgLine3d>> e = drawn([&](OdGiWorldDraw* wd) {
        if (clipped)
          pushWideClip(wd);
        if (ray)
          wd->geometry().ray(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
        else
          wd->geometry().xline(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
        if (clipped)
          wd->geometry().popClipBoundary();
      });
      const OdDgObjectArray pieces = explode(*e);
      if (!clipped)
      {
        EXPECT_TRUE(pieces.empty());
        continue;
      }
      ASSERT_EQ(pieces.size(), 1u);
      const OdDgLine3d* l = piece<OdDgLine3d>(pieces, 0);
      ASSERT_TRUE(l);
      // The clip runs from -100 to 100: the piece reaches its edges.
      const double lo = std::min(l->getStartPoint().x, l->getEndPoint().x);
      const double hi = std::max(l->getStartPoint().x, l->getEndPoint().x);
      EXPECT_NEAR(hi, 100.0, 1e-6);
      EXPECT_NEAR(lo, ray ? 0.0 : -100.0, 1e-6);
    }
}

// A flat drawing's B-spline curve comes back as the chords of the curve at
// the deviation, however large the curve: no chord strays from it further.
TEST_F(ExplodeConversion, TwoDimensionalCurvesComeAsChordsWithinTheDeviation)
{
  const double radius = 10000.0;
  const OdGeNurbCurve3d curve(OdGeEllipArc3d(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                             radius, radius, 0.0, OdPI));
  OdSmartPtr<Drawn<OdDgLine2d>> e = drawn<OdDgLine2d>([&](OdGiWorldDraw* wd) { wd->geometry().nurbs(curve); });
  const OdDgObjectArray pieces = explode(*e);
  ASSERT_EQ(pieces.size(), 1u);
  const OdDgLineString2d* s = piece<OdDgLineString2d>(pieces, 0);
  ASSERT_TRUE(s);
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  const double deviation = collector.OdGiGeometrySimplifier::deviation(kOdGiMaxDevForCurve, OdGePoint3d(radius, 0, 0));
  ASSERT_GT(deviation, 0.0);
  ASSERT_GT(s->getVerticesCount(), 2u);
  for (OdUInt32 i = 0; i < s->getVerticesCount(); ++i)
  {
    const OdGePoint2d p = s->getVertexAt(i);
    EXPECT_NEAR(p.asVector().length(), radius, 1e-5) << i;
    if (i == 0)
      continue;
    const OdGePoint2d mid = p + (s->getVertexAt(i - 1) - p) * 0.5;
    EXPECT_LE(radius - mid.asVector().length(), deviation * 1.0001) << i;
  }
}

// Every piece is made through its run-time class: while the class of a
// piece is not registered the explode fails and appends nothing.
TEST_F(ExplodeConversion, PiecesAreMadeThroughTheirRegisteredClasses)
{
  const OdGePoint3d tri[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  OdSmartPtr<Drawn<OdDgLine3d>> e = drawn([&](OdGiWorldDraw* wd) { wd->geometry().polygon(3, tri); });
  OdDgShape3d::rxUninit();
  ASSERT_EQ(OdDgShape3d::desc(), nullptr);
  OdDgObjectArray pieces;
  OdResult result = eOk;
  {
    OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
    result = collector.explodeElement(*e, pieces);
  }
  OdDgShape3d::rxInit();
  EXPECT_EQ(result, eCannotExplodeEntity);
  EXPECT_TRUE(pieces.empty());
  // Registered again, the same drawing gives its shape.
  pieces = explode(*e);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(piece<OdDgShape3d>(pieces, 0));
}

// The plain form's width is the text's length as given, not a factor of
// its height; without a width the length is the height.
TEST_F(ExplodeConversion, PlainStringsTakeTheirWidthAsTheirLength)
{
  const struct
  {
    double height, width, length;
  } cases[] = {{2.0, 3.0, 3.0}, {2.0, 0.5, 0.5}, {4.0, 1.0, 1.0}, {2.0, 0.0, 2.0}};
  for (const auto& c : cases)
    for (const bool threeD : {true, false})
    {
      SCOPED_TRACE(::testing::Message() << c.height << " " << c.width << " " << threeD);
      const auto draw = [&](OdGiWorldDraw* wd) {
        wd->geometry().text(OdGePoint3d(1, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, c.height, c.width, 0.0,
                            OdString("Ab"));
      };
      OdDgElementPtr e;
      if (threeD)
        e = drawn<OdDgLine3d>(draw).get();
      else
        e = drawn<OdDgLine2d>(draw).get();
      db->addElement(e.get(), 0);
      const OdDgObjectArray pieces = explode(*e);
      ASSERT_EQ(pieces.size(), 1u);
      const OdDgTextElement* t = piece<OdDgTextElement>(pieces, 0);
      ASSERT_TRUE(t);
      EXPECT_NEAR(t->getCharacterHeight(), c.height, 1e-9);
      EXPECT_NEAR(t->getCharacterWidth(), c.length, 1e-9);
    }
}

namespace
{
// A collector whose drawing of the first string draws another plain
// string first, as a kit drawing one string through another would.
class NestingCollector : public OdGiDrawDgnElementForExplodeGeometry
{
public:
  bool nested = false;
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                OdInt32 length, bool raw, const OdGiTextStyle* pStyle, const OdGeVector3d* pExtrusion) override
  {
    if (!nested)
    {
      nested = true;
      text(OdGePoint3d(5, 5, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 7.0, 0.25, 0.0, OdString("in"));
    }
    OdGiDrawDgnElementForExplodeGeometry::textProc(position, u, v, msg, length, raw, pStyle, pExtrusion);
  }
};
} // namespace

// A plain string drawn inside another's drawing keeps its own sizes, and
// the outer one is still a plain string of its own sizes afterwards.
TEST_F(ExplodeConversion, APlainStringDrawnInsideAnotherLeavesTheOuterOnesSizes)
{
  OdSmartPtr<Drawn<OdDgLine3d>> e = drawn([&](OdGiWorldDraw* wd) {
    wd->geometry().text(OdGePoint3d(1, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0, 3.0, 0.0,
                        OdString("Ab"));
  });
  db->addElement(e.get(), 0);
  OdDgObjectArray exploded;
  OdStaticRxObject<NestingCollector> collector;
  ASSERT_EQ(collector.explodeElement(*e, exploded), eOk);
  ASSERT_EQ(exploded.size(), 2u);
  const struct
  {
    double height, length;
  } expected[] = {{7.0, 0.25}, {2.0, 3.0}};
  for (std::size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const OdDgTextElement* t = dynamic_cast<const OdDgTextElement*>(exploded[i].get());
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->getCharacterHeight(), expected[i].height, 1e-9);
    EXPECT_NEAR(t->getCharacterWidth(), expected[i].length, 1e-9);
    EXPECT_EQ(t->getFontEntryId(), 0u);
  }
}
