// The recording vectorizer: kit primitives recorded as cache actions, the
// symbology written only where it changes, shells and meshes through face
// loops, and caches that the cache conversion turns back into elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cacherecording/DgCacheRecording.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "module/DgModule.h"
#include "OdGeEllipArc3d.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"

namespace
{
// The static object wrapper lets a test keep the recorder on the stack; it lives to the end of its
// scope, whatever smart pointers do to its reference count.
typedef OdStaticRxObject<OdGiDrawDgnElementToCreateCache> Recorder;
// A right triangle in the XY plane. The tests also pass shorter counts with it, so its first one
// or two points serve as degenerate or open input.
const std::vector<OdGePoint3d> kTriangle = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(0, 3, 0)};

// Code 28 is the traits action that the fill test reads. The recorder may write these codes ahead
// of a primitive, so most tests leave them out and compare geometry alone.
bool isSymbology(OdUInt32 type) { return type == 28 || type == 40 || type == 41 || type == 44; }

// The type codes of the recorded actions; without symbology when `all` is
// false.
std::vector<OdUInt32> typesOf(const OdGiDrawDgnElementToCreateCache& v, bool all = false)
{
  // Order is kept, so the tests can compare the whole sequence. With `all` set, positions in the
  // result equal positions in recordedActions(); without it they do not.
  std::vector<OdUInt32> out;
  for (const OdDgGeometryCacheActionPtr& a : v.recordedActions())
    if (all || !isSymbology(a->getType()))
      out.push_back(a->getType());
  return out;
}

// `skip` counts matching actions only: the && evaluates skip-- just when the type code agrees. For
// the types 1, 28, 1 a skip of 1 gives the third action. The result is null when too few actions
// match or when the action is not a T, so callers check it before use. The code and T have to be
// given as a matching pair.
template <class T> OdSmartPtr<T> firstOf(const OdGiDrawDgnElementToCreateCache& v, OdUInt32 type, std::size_t skip = 0)
{
  for (const OdDgGeometryCacheActionPtr& a : v.recordedActions())
    if (a->getType() == type && skip-- == 0)
      return T::cast(a.get());
  return OdSmartPtr<T>();
}

// The fixture holds the module for the whole test and gives the tests a way from recorded actions
// back to elements.
class CacheRecording : public ::testing::Test
{
protected:
  // The elements the extended-graphics conversion makes of the actions.
  std::vector<OdDgElementPtr> convert(const std::vector<OdDgGeometryCacheActionPtr>& actions)
  {
    // The actions are not handed over as objects: they are written to bytes and attached to a
    // fresh element, so the tests that call this also cover how each action is written and read.
    OdSmartPtr<OdDgGeometryCacheXAttribute> cache = OdDgGeometryCacheXAttribute::createObject();
    cache->setHeaderWord(0x0100);
    for (const OdDgGeometryCacheActionPtr& a : actions)
      cache->addAction(a);
    std::vector<OdUInt8> raw;
    cache->writeData(raw);
    // The new element replaces the one from an earlier call. Being a member, it outlives this
    // method, and with it what it built.
    element = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
    element->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, raw);
    element->buildGeometryCacheElements(element.get());
    // Without a cell, or with an element of another kind, the cast gives null and the result is an
    // empty list. The caller then fails on its size check instead of reading through null.
    const OdDgCellHeaderElement* cell =
      dynamic_cast<const OdDgCellHeaderElement*>(element->getGeometryCacheCell().get());
    return cell ? cell->members(false) : std::vector<OdDgElementPtr>();
  }

  // Declared before `element` on purpose: members are destroyed in reverse order, so the element
  // is released while the module is still in place.
  OdDgModuleScope module;
  OdDgElementPtr element;
};
} // namespace

// Each kit primitive gives its action, and the cache conversion turns the
// recording back into the element of that kind.
TEST_F(CacheRecording, PrimitivesRoundTripThroughTheCacheConversion)
{
  // Degree 2 with three poles needs 3 + 2 + 1 = 6 knots; the triple values at both ends make the
  // curve start and end on its outer poles.
  OdGeKnotVector knots;
  for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(k);
  OdGePoint3dArray poles;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 0, 0)})
    poles.append(p);
  const OdGeNurbCurve3d nurbs(2, knots, poles, false);
  // One case: what to draw, the geometry action codes expected, and the class name of the element
  // that the conversion should make.
  struct Row
  {
    const char* name;
    std::function<void(OdGiDrawDgnElementToCreateCache&)> draw;
    std::vector<OdUInt32> types;
    const char* elementClass;
  };
  // Both polygon overloads must give the same action, with or without a normal. A full circle
  // gives 7 where a circular arc gives 5, and the two come back as different element classes.
  const std::vector<Row> rows = {
    {"polyline", [](OdGiDrawDgnElementToCreateCache& v) { v.polyline(3, kTriangle.data()); }, {1}, "OdDgLineString3d"},
    {"polygon", [](OdGiDrawDgnElementToCreateCache& v) { v.polygon(3, kTriangle.data()); }, {9}, "OdDgShape3d"},
    {"polygon with its normal",
     [](OdGiDrawDgnElementToCreateCache& v) { v.polygon(3, kTriangle.data(), &OdGeVector3d::kZAxis); }, {9},
     "OdDgShape3d"},
    {"circle", [](OdGiDrawDgnElementToCreateCache& v) { v.circle(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis); },
     {7}, "OdDgEllipse3d"},
    {"arc",
     [](OdGiDrawDgnElementToCreateCache& v) {
       v.circularArc(OdGePoint3d(0, 0, 0), 2.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.5);
     },
     {5}, "OdDgArc3d"},
    {"text",
     [](OdGiDrawDgnElementToCreateCache& v) {
       v.text(OdGePoint3d(1, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0, 1.0, 0.0, OdString("AB  "));
     },
     {37}, "OdDgText3d"},
    {"nurbs", [&](OdGiDrawDgnElementToCreateCache& v) { v.nurbs(nurbs); }, {26}, "OdDgBSplineCurve3d"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // A new recorder for each row, so that neither actions nor symbology carried over from the row
    // before can count.
    Recorder v;
    row.draw(v);
    EXPECT_EQ(typesOf(v), row.types);
    // The full recording goes in, symbology included, while the comparison above left it out. One
    // element is still expected, so symbology actions must not turn into elements of their own.
    const std::vector<OdDgElementPtr> made = convert(v.recordedActions());
    // Fatal, because the next line indexes the first element.
    ASSERT_EQ(made.size(), 1u);
    // The class name is compared, not the result of a cast, so a derived class would not pass for
    // the expected one.
    EXPECT_TRUE(made[0]->isA()->name() == OdString(row.elementClass)) << row.elementClass;
  }
}

TEST_F(CacheRecording, PrimitiveValuesAreKept)
{
  Recorder v;
  // The start vector is the Y axis, chosen to differ from the default X direction so that a lost
  // orientation shows.
  v.circularArc(OdGePoint3d(1, 2, 3), 2.0, OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 1.25);
  OdSmartPtr<OdDgArc3dGeometryCacheAction> arc = firstOf<OdDgArc3dGeometryCacheAction>(v, 5);
  ASSERT_FALSE(arc.isNull());
  EXPECT_EQ(arc->getCenter(), OdGePoint3d(1, 2, 3));
  EXPECT_DOUBLE_EQ(arc->getPrimaryRadius(), 2.0);
  // The start direction goes into the orientation's x axis, which is why the start angle is zero
  // and the sweep is the angle as passed in.
  EXPECT_DOUBLE_EQ(arc->getStartAngle(), 0.0);
  EXPECT_DOUBLE_EQ(arc->getSweepAngle(), 1.25);
  EXPECT_TRUE(arc->getOrientation().getCsXAxis().isEqualTo(OdGeVector3d::kYAxis));

  Recorder texts;
  // Three blanks: once trailing white space is cut nothing remains, and no text action may be
  // written.
  texts.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0, OdString("   "));
  EXPECT_TRUE(typesOf(texts).empty());
  // The same recorder goes on after the blank text. The blank and the tab at the end are dropped,
  // leaving "ab", and the oblique angle of 0.3 comes back as the slant.
  texts.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.3, OdString("ab \t"));
  OdSmartPtr<OdDgTextGeometryCacheAction> text = firstOf<OdDgTextGeometryCacheAction>(texts, 37);
  ASSERT_FALSE(text.isNull());
  EXPECT_TRUE(text->getText() == OdString("ab"));
  EXPECT_TRUE(text->hasSlantAngle());
  EXPECT_DOUBLE_EQ(text->getSlantAngle(), 0.3);

  // A backward style turns the text's x axis against the direction.
  Recorder styled;
  OdGiTextStyle backward;
  backward.setTextSize(2.0);
  // With the size of 2.0 this gives a width of 0.75 * 2.0 = 1.5, while the height stays 2.0.
  backward.setXScale(0.75);
  backward.setBackward(true);
  // A named string, since the calls below take a bare character pointer into it.
  const OdString word("xy");
  styled.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, word.c_str(), -1, false, &backward);
  OdSmartPtr<OdDgTextGeometryCacheAction> back = firstOf<OdDgTextGeometryCacheAction>(styled, 37);
  ASSERT_FALSE(back.isNull());
  EXPECT_DOUBLE_EQ(back->getHeight(), 2.0);
  EXPECT_NEAR(back->getRotation().getMatrix().getCsXAxis().x, -1.0, 1e-12);
  // The width is the style's x scale of its size.
  EXPECT_DOUBLE_EQ(back->getWidth(), 1.5);
  // Upside down turns the normal over, the direction stays.
  Recorder flipped;
  OdGiTextStyle upsideDown;
  upsideDown.setTextSize(1.0);
  upsideDown.setUpsideDown(true);
  // The length of 1 takes only the first character of "xy", so the recorded text is "x". This also
  // shows that the length is honoured and not the terminator.
  flipped.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, word.c_str(), 1, false, &upsideDown);
  OdSmartPtr<OdDgTextGeometryCacheAction> down = firstOf<OdDgTextGeometryCacheAction>(flipped, 37);
  ASSERT_FALSE(down.isNull());
  EXPECT_TRUE(down->getText() == OdString("x"));
  EXPECT_NEAR(down->getRotation().getMatrix().getCsXAxis().x, 1.0, 1e-12);
  // With x kept and z reversed, a right-handed rotation must reverse y as well, which is what puts
  // the text upside down.
  EXPECT_NEAR(down->getRotation().getMatrix().getCsZAxis().z, -1.0, 1e-12);

  // Degenerate input records nothing.
  Recorder none;
  // One point makes no line and two points make no polygon. The full action list is checked
  // afterwards, so not even symbology may be written for them.
  none.polyline(1, kTriangle.data());
  none.polygon(2, kTriangle.data());
  EXPECT_TRUE(none.recordedActions().empty());
}

TEST_F(CacheRecording, EllipticalArcsAndFilledClosedPrimitives)
{
  Recorder v;
  // Without angles the arc is a whole ellipse and gives code 7; the next one ends at 3.14159 and
  // so gives the arc code 5, although the radii are the same.
  v.ellipArc(OdGeEllipArc3d(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 3.0, 1.0));
  v.ellipArc(OdGeEllipArc3d(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 3.0, 1.0, 0.0, 3.14159));
  EXPECT_EQ(typesOf(v), (std::vector<OdUInt32>{7, 5}));
  OdSmartPtr<OdDgEllipse3dGeometryCacheAction> whole = firstOf<OdDgEllipse3dGeometryCacheAction>(v, 7);
  ASSERT_FALSE(whole.isNull());
  EXPECT_DOUBLE_EQ(whole->getPrimaryRadius(), 3.0);
  EXPECT_DOUBLE_EQ(whole->getSecondaryRadius(), 1.0);
  EXPECT_TRUE(whole->getRotation().getMatrix().getCsXAxis().isEqualTo(OdGeVector3d::kXAxis, OdGeTol(1e-12)));
  OdSmartPtr<OdDgArc3dGeometryCacheAction> half = firstOf<OdDgArc3dGeometryCacheAction>(v, 5);
  ASSERT_FALSE(half.isNull());
  EXPECT_DOUBLE_EQ(half->getStartAngle(), 0.0);
  // The sweep is the end angle less the start angle, here 3.14159 - 0.
  EXPECT_NEAR(half->getSweepAngle(), 3.14159, 1e-12);
  EXPECT_DOUBLE_EQ(half->getSecondaryRadius(), 1.0);

  // Filled with the fill colour its own: fill on, the circle, fill off;
  // with another fill colour an outline copy follows.
  for (bool otherFill : {false, true})
  {
    SCOPED_TRACE(otherFill);
    Recorder f;
    // Colour, fill flag and fill colour are set before the drawing call, as the recorder works
    // from the traits in force when a primitive arrives.
    f.setTrueColor(OdCmEntityColor(10, 20, 30));
    f.setDrawFlags(OdGiSubEntityTraits::kDrawContourFill);
    f.setSecondaryTrueColor(otherFill ? OdCmEntityColor(1, 2, 3) : OdCmEntityColor(10, 20, 30));
    f.circle(OdGePoint3d(), 1.0, OdGeVector3d::kZAxis);
    // Symbology is included here because the fill switches are themselves traits actions, and
    // because the index `on` below is used on recordedActions(), which holds all of them.
    std::vector<OdUInt32> types = typesOf(f, true);
    // Past the first traits comparison: fill on, ellipse, fill off.
    ASSERT_GE(types.size(), 3u);
    // Only the end of the list is compared, as other traits actions may come first. The tail is
    // three long, or four with the outline copy.
    std::vector<OdUInt32> tail(types.end() - (otherFill ? 4 : 3), types.end());
    EXPECT_EQ(tail, otherFill ? (std::vector<OdUInt32>{28, 7, 28, 7}) : (std::vector<OdUInt32>{28, 7, 28}));
    // Position of the fill-on action. With five actions and another fill colour it is 1: fill on
    // at 1, ellipse at 2, fill off at 3, outline at 4. Fill off is therefore at on + 2 in both
    // cases.
    const std::size_t on = types.size() - (otherFill ? 4 : 3);
    OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> fillOn =
      OdDgSetTraitsDataGeometryCacheAction::cast(f.recordedActions()[on].get());
    OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> fillOff =
      OdDgSetTraitsDataGeometryCacheAction::cast(f.recordedActions()[on + 2].get());
    EXPECT_EQ(fillOn->getFillType(), 1u);
    // The fill has to be switched off again, or primitives recorded later would be filled too.
    EXPECT_EQ(fillOff->getFillType(), 0u);
  }
}

TEST_F(CacheRecording, PlanarShellsAreRecordedAsPolygons)
{
  // One face: a polygon in vertex-list order whatever order the face gives.
  Recorder one;
  // The face starts at vertex 2, yet the polygon is expected to start at vertex 0: for a single
  // face the vertex list gives the order, not the face list.
  const OdInt32 face[] = {3, 2, 0, 1};
  one.shell(3, kTriangle.data(), 4, face);
  // Fatal, since the polygon found next is read without a null check.
  ASSERT_EQ(typesOf(one), (std::vector<OdUInt32>{9}));
  OdSmartPtr<OdDgPolygon3dGeometryCacheAction> polygon = firstOf<OdDgPolygon3dGeometryCacheAction>(one, 9);
  EXPECT_EQ(polygon->getVertexAt(0), kTriangle[0]);
  EXPECT_EQ(polygon->getVertexAt(2), kTriangle[2]);

  // An outer loop with two holes.
  const std::vector<OdGePoint3d> pts = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                                        OdGePoint3d(1, 1, 0),  OdGePoint3d(2, 1, 0),  OdGePoint3d(2, 2, 0),
                                        OdGePoint3d(5, 5, 0),  OdGePoint3d(6, 5, 0),  OdGePoint3d(6, 6, 0)};
  // A negative count marks a hole in the face before it: 3 opens the outer loop and each -3 adds a
  // hole. The list has three loops of four entries, hence the length of 12.
  const OdInt32 holes[] = {3, 0, 1, 2, -3, 3, 4, 5, -3, 6, 7, 8};
  Recorder v;
  v.shell(9, pts.data(), 12, holes);
  // Code 21 opens the group and 22 closes it, with 23 between one loop and the next. All three
  // loops are plain polygons of code 9, the outer one first.
  EXPECT_EQ(typesOf(v), (std::vector<OdUInt32>{21, 9, 23, 9, 23, 9, 22}));
  const std::vector<OdDgElementPtr> made = convert(v.recordedActions());
  EXPECT_FALSE(made.empty());
}

// A shell with vertex data goes to a mesh: a quad face is cut into two
// triangles whose diagonal is not an edge.
TEST_F(CacheRecording, ShellsBecomeMeshesWithTheirEdges)
{
  const std::vector<OdGePoint3d> quad = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                         OdGePoint3d(0, 1, 0)};
  // The same planar quad without normals could be recorded as a polygon; the vertex data is what
  // sends it to a mesh.
  const std::vector<OdGeVector3d> normals(4, OdGeVector3d::kZAxis);
  OdGiVertexData vd;
  vd.setNormals(normals.data());
  // One colour per edge in face-list order. As the face lists 0, 1, 2, 3, edge k starts at vertex
  // k, so a vertex index also finds the colour of the edge leaving it.
  const OdUInt16 colors[] = {5, 6, 7, 8};
  OdGiEdgeData ed;
  ed.setColors(colors);
  const OdInt32 faces[] = {4, 0, 1, 2, 3};
  Recorder v;
  v.shell(4, quad.data(), 5, faces, &ed, nullptr, &vd);
  ASSERT_EQ(typesOf(v), (std::vector<OdUInt32>{25}));
  OdSmartPtr<OdDgMeshGeometryCacheAction> mesh = firstOf<OdDgMeshGeometryCacheAction>(v, 25);
  ASSERT_EQ(mesh->getPointCount(), 4u);
  ASSERT_EQ(mesh->getFaceCount(), 2u);
  EXPECT_TRUE(mesh->getUseNormals());
  int visible = 0, invisible = 0;
  // Visibility and colour sit on a triangle's vertex but describe the side from it to the next
  // vertex, so each side is looked at through its starting vertex.
  for (OdUInt32 f = 0; f < 2; ++f)
  {
    const OdDgGeometryCacheMeshFace face = mesh->getFace(f);
    ASSERT_EQ(face.getVertexCount(), 3u);
    for (OdUInt32 k = 0; k < 3; ++k)
    {
      const OdDgMeshVertexData r = face.getVertex(k);
      const OdInt32 next = face.getVertex((k + 1) % 3).pointIndex;
      // Sides of the quad join neighbours, whose index sums are odd: 0+1, 1+2, 2+3, 3+0. The
      // diagonals 0+2 and 1+3 are even. Either cut is accepted.
      const bool diagonal = (r.pointIndex + next) % 2 == 0;  // 0-2 or 1-3
      EXPECT_EQ(r.edgeVisible, !diagonal) << r.pointIndex << "-" << next;
      (r.edgeVisible ? visible : invisible)++;
      // The diagonal is no edge of the shell and has no colour of its own to compare.
      if (!diagonal)
        EXPECT_EQ(r.colorIndex, colors[r.pointIndex]);
    }
  }
  // Two triangles have six sides: the four edges of the quad once each, and the diagonal twice,
  // once from each triangle.
  EXPECT_EQ(visible, 4);
  EXPECT_EQ(invisible, 2);
}

TEST_F(CacheRecording, MeshesGiveFourVertexFaces)
{
  // Two rows of three points, row by row, so point (r, c) has the index 3r + c. The height r * c
  // bends the second row out of the plane.
  std::vector<OdGePoint3d> grid;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      grid.push_back(OdGePoint3d(c, r, r * c));
  Recorder v;
  v.mesh(2, 3, grid.data());
  OdSmartPtr<OdDgMeshGeometryCacheAction> mesh = firstOf<OdDgMeshGeometryCacheAction>(v, 25);
  ASSERT_FALSE(mesh.isNull());
  EXPECT_EQ(mesh->getPointCount(), 6u);
  ASSERT_EQ(mesh->getFaceCount(), 2u);
  // The second cell lies between columns 1 and 2. Going around it gives 1, 2, then 5 and 4 in the
  // next row: not 4 before 5, which would cross the face over itself.
  const OdDgGeometryCacheMeshFace face = mesh->getFace(1);
  ASSERT_EQ(face.getVertexCount(), 4u);
  EXPECT_EQ(face.getVertex(0).pointIndex, 1);
  EXPECT_EQ(face.getVertex(1).pointIndex, 2);
  EXPECT_EQ(face.getVertex(2).pointIndex, 5);
  EXPECT_EQ(face.getVertex(3).pointIndex, 4);
  const std::vector<OdDgElementPtr> made = convert(v.recordedActions());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(dynamic_cast<const OdDgMeshFaceLoops*>(made[0].get()));
}

// Face lists that do not match their vertices are refused before use.
TEST_F(CacheRecording, ShellsWithBadFaceListsAreNotRecorded)
{
  // Four points, so the valid indices are 0 to 3.
  const std::vector<OdGePoint3d> pts = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 1), OdGePoint3d(0, 1, 2),
                                        OdGePoint3d(1, 1, 5)};
  // Each list breaks one rule. In the first, the second face announces four vertices and only two
  // entries follow. In the second, index 4 equals the vertex count and is the first one out of
  // range. A negative number is wrong as an index but valid as a count, where it means a hole,
  // though only after a face.
  const std::vector<std::pair<const char*, std::vector<OdInt32>>> rows = {
    {"count past the end", {3, 0, 1, 2, 4, 1, 2}},
    {"index past the vertices", {3, 0, 1, 4}},
    {"negative index", {3, 0, -1, 2}},
    {"zero count", {0, 3, 0, 1, 2}},
    {"hole before any face", {-3, 0, 1, 2}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.first);
    // First through the public drawing call, where the kit gets to see the list before the
    // recorder does.
    Recorder kit;
    kit.shell(4, pts.data(), OdInt32(row.second.size()), row.second.data());
    EXPECT_TRUE(kit.recordedActions().empty());
    // What reaches the recorder itself is checked there as well.
    Recorder v;
    // Called directly, without the kit in front, so the recorder has to refuse the list by itself
    // and leave a warning saying so.
    v.recordShell(4, pts.data(), OdInt32(row.second.size()), row.second.data(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(v.recordedActions().empty());
    EXPECT_FALSE(v.warnings().empty());
  }
}

// Above the vertex limit a shell is split into whole faces; a face with a
// hole stays in one mesh with its hole.
TEST_F(CacheRecording, LargeShellsAreSplitKeepingHoles)
{
  std::vector<OdGePoint3d> pts;
  std::vector<OdInt32> faces;
  // Each triangle brings three vertices of its own: 39990, and 39998 with the square, which is
  // more than one mesh of at most 32766 points can take.
  const int triangles = 13330;
  for (int t = 0; t < triangles; ++t)
  {
    // 10920 triangles use 32760 vertices. The square's eight would make 32768, over the limit of
    // 32766, so a split that ignored holes could part the outer loop from its hole here. The
    // triangle for this t is still added after the square.
    if (t == 10920)
    {
      // A square with a square hole, across where the first mesh ends.
      const OdInt32 base = OdInt32(pts.size());
      for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 7), OdGePoint3d(8, 0, 7), OdGePoint3d(8, 8, 7),
                                   OdGePoint3d(0, 8, 7), OdGePoint3d(2, 2, 7), OdGePoint3d(2, 6, 7),
                                   OdGePoint3d(6, 6, 7), OdGePoint3d(6, 2, 7)})
        pts.push_back(p);
      faces.insert(faces.end(), {4, base, base + 1, base + 2, base + 3, -4, base + 4, base + 5, base + 6, base + 7});
    }
    const OdInt32 base = OdInt32(pts.size());
    // The heights vary with t, so the shell is not planar and cannot be taken for polygons. They
    // stay at 6 or below, which leaves the height 7 to the square alone and lets its corners be
    // found again below.
    pts.push_back(OdGePoint3d(t, 0, t % 7));
    pts.push_back(OdGePoint3d(t + 1, 0, t % 5));
    pts.push_back(OdGePoint3d(t, 1, t % 3));
    faces.insert(faces.end(), {3, base, base + 1, base + 2});
  }
  Recorder v;
  v.shell(OdInt32(pts.size()), pts.data(), OdInt32(faces.size()), faces.data());
  std::vector<OdSmartPtr<OdDgMeshGeometryCacheAction>> meshes;
  for (const OdDgGeometryCacheActionPtr& a : v.recordedActions())
    if (a->getType() == 25)
      meshes.push_back(OdDgMeshGeometryCacheAction::cast(a.get()));
  ASSERT_GE(meshes.size(), 2u);
  OdUInt32 points = 0, faceCount = 0;
  int withHole = 0;
  for (const auto& mesh : meshes)
  {
    EXPECT_LE(mesh->getPointCount(), 32766u);
    // No vertex is shared between faces, so the sums over all meshes must come to the totals of
    // the shell: nothing lost at a split and nothing doubled.
    points += mesh->getPointCount();
    faceCount += mesh->getFaceCount();
    for (OdUInt32 i = 0; i < mesh->getPointCount(); ++i)
      if (mesh->getPoint(i) == OdGePoint3d(2, 2, 7))
      {
        // The hole corner is found; the outer corner at (8, 8, 7) must then be in the same mesh.
        // The count is checked at the end, so the hole may not turn up in a second mesh either.
        ++withHole;
        bool outer = false;
        for (OdUInt32 k = 0; k < mesh->getPointCount(); ++k)
          outer = outer || mesh->getPoint(k) == OdGePoint3d(8, 8, 7);
        EXPECT_TRUE(outer);
      }
  }
  EXPECT_EQ(points, OdUInt32(pts.size()));
  // The holed square is eight triangles around its hole.
  EXPECT_EQ(faceCount, OdUInt32(triangles + 8));
  EXPECT_EQ(withHole, 1);
}

TEST_F(CacheRecording, NurbsCurvesCarryWeightsOnlyWhenRational)
{
  OdGeKnotVector knots;
  for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(k);
  OdGePoint3dArray poles;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 0, 0)})
    poles.append(p);
  OdGeDoubleArray weights;
  // The middle weight differs from the others, so the curve is truly rational and a dropped weight
  // would show.
  for (double w : {1.0, 0.5, 1.0})
    weights.append(w);
  Recorder plain;
  plain.nurbs(OdGeNurbCurve3d(2, knots, poles, false));
  OdSmartPtr<OdDgBSplineCurve3dGeometryCacheAction> a = firstOf<OdDgBSplineCurve3dGeometryCacheAction>(plain, 26);
  ASSERT_FALSE(a.isNull());
  EXPECT_FALSE(a->isRational());
  // The order is the degree plus one: degree 2 gives 3.
  EXPECT_EQ(a->getOrder(), 3);
  EXPECT_EQ(a->getPoles().size(), 3u);
  // A curve without weights must keep the list empty instead of filling it with ones.
  EXPECT_TRUE(a->getWeights().empty());

  Recorder rational;
  rational.nurbs(OdGeNurbCurve3d(2, knots, poles, weights, false));
  OdSmartPtr<OdDgBSplineCurve3dGeometryCacheAction> r =
    firstOf<OdDgBSplineCurve3dGeometryCacheAction>(rational, 26);
  ASSERT_FALSE(r.isNull());
  EXPECT_TRUE(r->isRational());
  ASSERT_EQ(r->getWeights().size(), 3u);
  EXPECT_DOUBLE_EQ(r->getWeights()[1], 0.5);
}

TEST_F(CacheRecording, ModelTransformsAreRecordedNotApplied)
{
  Recorder v;
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0));
  // Push and pop frame the drawing call, and the recording has to show the same frame: 13 before
  // the line, 14 after it.
  v.pushModelTransform(move);
  v.polyline(3, kTriangle.data());
  v.popModelTransform();
  EXPECT_EQ(typesOf(v), (std::vector<OdUInt32>{13, 1, 14}));
  // The vertex is still (4, 0, 0) and not (9, 0, 0). Moving it here as well would apply the
  // transform twice when the cache is drawn.
  EXPECT_EQ(firstOf<OdDgPolyline3dGeometryCacheAction>(v, 1)->getVertexAt(1), kTriangle[1]);
  EXPECT_EQ(firstOf<OdDgPushTransformGeometryCacheAction>(v, 13)->getTransform(), move);
}

// Under a clip boundary the kit cuts what is drawn: the recording takes the
// pieces it emits, not the primitive.
TEST_F(CacheRecording, ClippedPrimitivesAreRecordedFromTheKitsOutput)
{
  // The rectangle covers x from -10 to 0, so its right side cuts everything drawn around the
  // origin in half.
  OdGiClipBoundary boundary;
  for (const OdGePoint2d& p : {OdGePoint2d(-10, -10), OdGePoint2d(0, -10), OdGePoint2d(0, 10), OdGePoint2d(-10, 10)})
    boundary.m_Points.append(p);
  Recorder v;
  v.pushClipBoundary(&boundary);
  EXPECT_TRUE(v.isClipActive());
  v.circle(OdGePoint3d(), 5.0, OdGeVector3d::kZAxis);
  // From x = -5 to x = 5, crossing the boundary at 0. The piece that stays runs from -5 to 0 and
  // keeps the direction of the line.
  const OdGePoint3d across[2] = {OdGePoint3d(-5, 0, 0), OdGePoint3d(5, 0, 0)};
  v.polyline(2, across);
  v.popClipBoundary();
  EXPECT_FALSE(v.isClipActive());
  // Taken after the pop. With the clip active the circle must not appear as code 7; what is left
  // of it arrives as polylines.
  const std::vector<OdUInt32> types = typesOf(v);
  ASSERT_FALSE(types.empty());
  for (OdUInt32 t : types)
    EXPECT_EQ(t, 1u);
  // The clipped line keeps its half inside the boundary.
  OdSmartPtr<OdDgPolyline3dGeometryCacheAction> last;
  // Runs on to the last polyline, because the pieces of the circle come first and the line was
  // drawn after it.
  for (const OdDgGeometryCacheActionPtr& a : v.recordedActions())
    if (a->getType() == 1)
      last = OdDgPolyline3dGeometryCacheAction::cast(a.get());
  ASSERT_EQ(last->getVertexCount(), 2u);
  EXPECT_NEAR(last->getVertexAt(1).x, 0.0, 1e-9);
  // Unclipped again, a circle is a circle.
  v.circle(OdGePoint3d(), 5.0, OdGeVector3d::kZAxis);
  EXPECT_EQ(typesOf(v).back(), 7u);
}

TEST_F(CacheRecording, ArcsThroughThreePointsTakeTheCentreForm)
{
  Recorder v;
  // Start, a point between and end, all on the unit circle: the centre is the origin, the radius 1
  // and the arc a half turn.
  v.circularArc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
  OdSmartPtr<OdDgArc3dGeometryCacheAction> arc = firstOf<OdDgArc3dGeometryCacheAction>(v, 5);
  ASSERT_FALSE(arc.isNull());
  EXPECT_TRUE(arc->getCenter().isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9)));
  EXPECT_NEAR(arc->getPrimaryRadius(), 1.0, 1e-9);
  // The absolute value, as the sign of the sweep depends on which way the normal is taken.
  EXPECT_NEAR(std::fabs(arc->getSweepAngle()), 3.14159265358979, 1e-9);
  // The x axis points from the centre to the first of the three points, so that the sweep is
  // counted from there.
  EXPECT_TRUE(arc->getOrientation().getCsXAxis().isEqualTo(OdGeVector3d::kXAxis, OdGeTol(1e-9)));
}

// A loop that repeats its first vertex at its end keeps its real closing
// edge, from the first vertex to the one before the repeat.
TEST_F(CacheRecording, ARepeatedClosingVertexKeepsTheRealClosingEdge)
{
  // The last point has the place of the first but an index of its own, 3. Taken as it stands, the
  // loop would close with an edge of no length from 3 to 0.
  const std::vector<OdGePoint3d> pts = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(1, 2, 0),
                                        OdGePoint3d(0, 0, 0)};
  // The normals send this planar face to a mesh, where edge visibility is kept and can be checked.
  const std::vector<OdGeVector3d> normals(4, OdGeVector3d::kZAxis);
  OdGiVertexData vd;
  vd.setNormals(normals.data());
  const OdInt32 faces[] = {4, 0, 1, 2, 3};
  Recorder v;
  v.shell(4, pts.data(), 5, faces, nullptr, nullptr, &vd);
  OdSmartPtr<OdDgMeshGeometryCacheAction> mesh = firstOf<OdDgMeshGeometryCacheAction>(v, 25);
  ASSERT_FALSE(mesh.isNull());
  bool closingVisible = false;
  for (OdUInt32 f = 0; f < mesh->getFaceCount(); ++f)
  {
    const OdDgGeometryCacheMeshFace face = mesh->getFace(f);
    for (OdUInt32 k = 0; k < face.getVertexCount(); ++k)
    {
      const OdInt32 a = face.getVertex(k).pointIndex;
      const OdInt32 b = face.getVertex((k + 1) % face.getVertexCount()).pointIndex;
      // The edge is accepted in either direction, but only between the indices 2 and 0: an edge
      // ending at the repeated vertex 3 does not count.
      if ((a == 0 && b == 2) || (a == 2 && b == 0))
        closingVisible = closingVisible || face.getVertex(k).edgeVisible;
    }
  }
  EXPECT_TRUE(closingVisible);
}

TEST_F(CacheRecording, VertexColoursMakeAnRgbMesh)
{
  const std::vector<OdGePoint3d> pts = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 1), OdGePoint3d(0, 1, 2)};
  // 51 is chosen because 51 / 255 is 0.2: the mesh holds each colour part as a fraction of 255, so
  // 255 becomes 1.0.
  const std::vector<OdCmEntityColor> colors(3, OdCmEntityColor(255, 0, 51));
  OdGiVertexData vd;
  vd.setTrueColors(colors.data());
  const OdInt32 faces[] = {3, 0, 1, 2};
  Recorder v;
  v.shell(3, pts.data(), 4, faces, nullptr, nullptr, &vd);
  OdSmartPtr<OdDgMeshGeometryCacheAction> mesh = firstOf<OdDgMeshGeometryCacheAction>(v, 25);
  ASSERT_FALSE(mesh.isNull());
  // The colours come per vertex and as RGB, so the mesh must use its floating-point colours and
  // not colour indices.
  EXPECT_TRUE(mesh->getUseDoubleColors());
  const OdDgMeshVertexData r = mesh->getFace(0).getVertex(0);
  EXPECT_DOUBLE_EQ(r.color[0], 1.0);
  EXPECT_DOUBLE_EQ(r.color[2], 0.2);
}

namespace
{
// A drawing that fails half-way.
class FailingRecorder : public OdGiDrawDgnElementToCreateCache
{
public:
  // One line is recorded before the throw, so at the moment of failure there is an action that has
  // to be dropped again. An exception thrown straight away would not test that.
  void drawDgnElement(const OdDgGraphicsElementPtr&) override
  {
    polyline(2, kTriangle.data());
    throw OdError(eInvalidInput);
  }
};
} // namespace

// A failure inside the drawing keeps its code, is logged, and leaves no
// actions behind.
TEST_F(CacheRecording, AFailedDrawingKeepsItsCode)
{
  OdStaticRxObject<FailingRecorder> v;
  OdSmartPtr<OdDgLineString3d> line = OdDgLineString3d::createObject();
  // The exception must not leave recordElement: its code becomes the return value, unchanged.
  EXPECT_EQ(v.recordElement(OdDgGraphicsElementPtr(line.get())), eInvalidInput);
  EXPECT_TRUE(v.recordedActions().empty());
  ASSERT_FALSE(v.warnings().empty());
}

// A face too long to cut into triangles in bounded time goes to the mesh
// whole; a concave one of ordinary size is cut without leaving its outline.
TEST_F(CacheRecording, LongFacesGoWholeAndConcaveFacesAreCutInside)
{
  const int n = 5000;
  std::vector<OdGePoint3d> pts;
  // The braces make a list with one entry of value n, the count that leads the face; round
  // brackets would make n zeros.
  std::vector<OdInt32> faces{n};
  for (int i = 0; i < n; ++i)
  {
    // The angle stops one step short of a full turn, so the first vertex is not repeated at the
    // end.
    const double a = 6.283185307179586 * i / n;
    pts.push_back(OdGePoint3d(std::cos(a), std::sin(a), 0));
    faces.push_back(i);
  }
  const std::vector<OdGeVector3d> normals(n, OdGeVector3d::kZAxis);
  OdGiVertexData vd;
  vd.setNormals(normals.data());
  Recorder v;
  v.shell(n, pts.data(), OdInt32(faces.size()), faces.data(), nullptr, nullptr, &vd);
  OdSmartPtr<OdDgMeshGeometryCacheAction> mesh = firstOf<OdDgMeshGeometryCacheAction>(v, 25);
  ASSERT_FALSE(mesh.isNull());
  // Cutting the face would have given 5000 - 2 = 4998 triangles; one face with all its vertices
  // shows it was passed on uncut.
  ASSERT_EQ(mesh->getFaceCount(), 1u);
  EXPECT_EQ(mesh->getFace(0).getVertexCount(), OdUInt32(n));

  // An L: six vertices, four triangles, none with its centre outside.
  const std::vector<OdGePoint3d> l = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 1, 0),
                                      OdGePoint3d(1, 1, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(0, 2, 0)};
  const std::vector<OdGeVector3d> up(6, OdGeVector3d::kZAxis);
  OdGiVertexData ud;
  ud.setNormals(up.data());
  // Vertex 3 at (1, 1) is the inward corner. Six vertices without a hole give 6 - 2 = 4 triangles.
  const OdInt32 lFace[] = {6, 0, 1, 2, 3, 4, 5};
  Recorder cut;
  cut.shell(6, l.data(), 7, lFace, nullptr, nullptr, &ud);
  OdSmartPtr<OdDgMeshGeometryCacheAction> lMesh = firstOf<OdDgMeshGeometryCacheAction>(cut, 25);
  ASSERT_FALSE(lMesh.isNull());
  ASSERT_EQ(lMesh->getFaceCount(), 4u);
  for (OdUInt32 f = 0; f < 4; ++f)
  {
    const OdDgGeometryCacheMeshFace face = lMesh->getFace(f);
    ASSERT_EQ(face.getVertexCount(), 3u);
    // The centre of a triangle is the mean of its corners, summed here a third at a time.
    double x = 0, y = 0;
    for (OdUInt32 k = 0; k < 3; ++k)
    {
      x += l[face.getVertex(k).pointIndex].x / 3;
      y += l[face.getVertex(k).pointIndex].y / 3;
    }
    // The notch of the L is where x and y are both above 1. A wrong triangle over it, from
    // vertices 2, 3 and 4, has its centre at about (1.33, 1.33) and would be caught.
    EXPECT_FALSE(x > 1.0 && y > 1.0) << x << "," << y;
  }
}

// Above the vertex limit the last face joins the chunk being built where
// the chunk's vertices still fit a mesh; where they would not, it is a mesh
// of its own and the faces before it are kept.
TEST_F(CacheRecording, TheLastFaceOfASplitShellJoinsItsChunkWhereItFits)
{
  struct Row
  {
    const char* name;
    bool lastFaceReusesVertices;
    std::vector<OdUInt32> pointsPerMesh;
  };
  // The triangles alone use 32763 vertices. Four new ones make 32767, one more than a mesh may
  // hold, so the quad gets its own mesh. On vertices already in the chunk the count stays at 32763
  // and one mesh is enough.
  const std::vector<Row> rows = {
    {"last face of new vertices", false, {32763, 4}},
    {"last face on vertices already used", true, {32763}},
  };
  const int triangles = 10921;  // 32763 references
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::vector<OdGePoint3d> pts;
    std::vector<OdInt32> faces;
    for (int t = 0; t < triangles; ++t)
    {
      const OdInt32 base = OdInt32(pts.size());
      pts.push_back(OdGePoint3d(t, 0, t % 7));
      pts.push_back(OdGePoint3d(t + 1, 0, t % 5));
      pts.push_back(OdGePoint3d(t, 1, t % 3));
      faces.insert(faces.end(), {3, base, base + 1, base + 2});
    }
    // Four more vertices: the shell is above the limit either way, and the
    // last quad passes the limit of references.
    const OdInt32 extra = OdInt32(pts.size());
    // Not planar: a mesh, not a polygon.
    for (const OdGePoint3d& p : {OdGePoint3d(0, 5, 0), OdGePoint3d(1, 5, 0), OdGePoint3d(1, 6, 1), OdGePoint3d(0, 6, 0)})
      pts.push_back(p);
    // Both rows have the four extra vertices in the list; here no face uses them, and they must
    // not appear in the mesh. The quad takes 0, 1 and 2 from the first triangle and 5 from the
    // second, which lies at (1, 1, 1), so it is not planar either.
    if (row.lastFaceReusesVertices)
      faces.insert(faces.end(), {4, 0, 1, 5, 2});
    else
      faces.insert(faces.end(), {4, extra, extra + 1, extra + 2, extra + 3});
    Recorder v;
    v.shell(OdInt32(pts.size()), pts.data(), OdInt32(faces.size()), faces.data());
    std::vector<OdUInt32> pointsPerMesh;
    OdUInt32 faceCount = 0;
    for (const OdDgGeometryCacheActionPtr& a : v.recordedActions())
      if (a->getType() == 25)
      {
        OdSmartPtr<OdDgMeshGeometryCacheAction> mesh = OdDgMeshGeometryCacheAction::cast(a.get());
        pointsPerMesh.push_back(mesh->getPointCount());
        faceCount += mesh->getFaceCount();
      }
    // Comparing the lists checks the number of meshes and their order as well as their sizes.
    EXPECT_EQ(pointsPerMesh, row.pointsPerMesh);
    // Every triangle is kept, and the quad as its two halves.
    EXPECT_EQ(faceCount, OdUInt32(triangles + 2));
  }
}

// Closed primitives cut by a clip boundary stay closed: the kit's closed
// output is recorded as polygons inside the boundary.
TEST_F(CacheRecording, ClippedClosedPrimitivesAreRecordedAsPolygons)
{
  // Again only x up to 0 is kept, so a closed figure has to gain a new side along the boundary.
  OdGiClipBoundary boundary;
  for (const OdGePoint2d& p : {OdGePoint2d(-10, -10), OdGePoint2d(0, -10), OdGePoint2d(0, 10), OdGePoint2d(-10, 10)})
    boundary.m_Points.append(p);
  // Reaches from x = -4 to x = 4; the half that stays has x from -4 to 0.
  const OdGePoint3d square[4] = {OdGePoint3d(-4, -4, 0), OdGePoint3d(4, -4, 0), OdGePoint3d(4, 4, 0),
                                 OdGePoint3d(-4, 4, 0)};
  struct Row
  {
    const char* name;
    std::function<void(OdGiDrawDgnElementToCreateCache&)> draw;
  };
  const std::vector<Row> rows = {
    {"polygon", [&](OdGiDrawDgnElementToCreateCache& v) { v.polygon(4, square); }},
    {"polygon with its normal", [&](OdGiDrawDgnElementToCreateCache& v) { v.polygon(4, square, &OdGeVector3d::kZAxis); }},
    {"sector",
     [](OdGiDrawDgnElementToCreateCache& v) {
       // Starts at +Y and turns by half a circle about +Z, through -X to -Y. The sector therefore
       // covers the kept side and has the same x range as the cut square, which lets all rows
       // share the checks below.
       v.circularArc(OdGePoint3d(), 4.0, OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 3.14159265358979, kOdGiArcSector);
     }},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    Recorder v;
    v.pushClipBoundary(&boundary);
    row.draw(v);
    v.popClipBoundary();
    OdSmartPtr<OdDgPolygon3dGeometryCacheAction> polygon = firstOf<OdDgPolygon3dGeometryCacheAction>(v, 9);
    // On failure the recorded codes are printed, so that an outline recorded as open lines can be
    // told from nothing recorded at all.
    ASSERT_FALSE(polygon.isNull()) << ::testing::PrintToString(typesOf(v));
    ASSERT_GE(polygon->getVertexCount(), 3u);
    // Start values far outside the drawing, so the first vertex replaces both.
    double minX = 1e9, maxX = -1e9;
    for (OdUInt32 i = 0; i < polygon->getVertexCount(); ++i)
    {
      minX = std::min(minX, polygon->getVertexAt(i).x);
      maxX = std::max(maxX, polygon->getVertexAt(i).x);
    }
    // The right end must lie on the boundary and the left end must still reach -4, which shows
    // that the figure was cut there and not dropped or shrunk.
    EXPECT_NEAR(maxX, 0.0, 1e-9);
    EXPECT_NEAR(minX, -4.0, 1e-6);
  }
}

// A mesh beyond the dimension limit records nothing; a single row records
// its points and no faces.
TEST_F(CacheRecording, MeshDimensionsBoundWhatIsRecorded)
{
  struct Row
  {
    OdInt32 rows, columns;
    bool recorded;
    OdUInt32 faces;
  };
  // The limit holds for rows and columns separately, so both orders are tried. The face count is
  // (rows - 1) * (columns - 1): 2 * 2 = 4 for three by three, and 0 for a single row or column.
  const std::vector<Row> table = {{32767, 2, false, 0}, {2, 32767, false, 0}, {1, 3, true, 0}, {3, 1, true, 0},
                                  {3, 3, true, 4}};
  for (const Row& row : table)
  {
    SCOPED_TRACE(::testing::Message() << row.rows << " x " << row.columns);
    // Both factors are widened before the multiplication, so the product is formed in the size
    // type.
    std::vector<OdGePoint3d> grid(std::size_t(row.rows) * std::size_t(row.columns));
    // Points go row by row: the remainder is the column and the quotient the row. With three
    // columns, i = 5 gives (2, 1).
    for (std::size_t i = 0; i < grid.size(); ++i)
      grid[i] = OdGePoint3d(double(i % std::size_t(row.columns)), double(i / std::size_t(row.columns)), 0);
    Recorder v;
    v.mesh(row.rows, row.columns, grid.data());
    OdSmartPtr<OdDgMeshGeometryCacheAction> mesh = firstOf<OdDgMeshGeometryCacheAction>(v, 25);
    ASSERT_EQ(!mesh.isNull(), row.recorded);
    if (!row.recorded)
    {
      // No other geometry may stand in for the refused mesh. The loop then goes on, as there is no
      // mesh to read.
      EXPECT_TRUE(typesOf(v).empty());
      continue;
    }
    // A single row still keeps all its points, though they form no face.
    EXPECT_EQ(mesh->getPointCount(), OdUInt32(grid.size()));
    EXPECT_EQ(mesh->getFaceCount(), row.faces);
  }
}
