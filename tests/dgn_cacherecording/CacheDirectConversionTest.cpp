// DGN elements converted directly into graphics cache actions: the actions
// each kind gives, their way back into elements, the roll-back of a
// conversion that fails, regions with holes, and surfaces and solids as
// swept brackets around their profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/BodyChildren.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "cacherecording/DgCacheRecording.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgPolygonLoops.h"
#include "cells/DgSmartSolid.h"
#include "OdMemoryStream.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "extensions/DgGeometryCacheConvert.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgHatchPatternKinds.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeKnotVector.h"
#include "OdRxObjectImpl.h"
#include "record/DgElementRecord.h"
#include "text/DgTextElements.h"

namespace
{
using dgntest::addLineRule;
using dgntest::addShapeChild;

// OdStaticRxObject lets the reference-counted recorder live on the stack, so a test can declare
// one per case and it ends with its scope, although smart pointers may refer to it in between.
typedef OdStaticRxObject<OdGiDrawDgnElementToCreateCache> Recorder;

// The smart pointer that create() returns dies at the end of the expression, so the result has to
// hold a reference of its own. The element belongs to no database until add() or an owning element
// takes it.
template <class T> OdSmartPtr<T> make() { return OdSmartPtr<T>(T::desc()->create().get()); }

// The actions of the conversion itself: symbology comparisons (traits
// without a fill flag or face, by-level data without a gradient statement,
// level sections) are left out, being the traits tracking's to test.
std::vector<OdDgGeometryCacheActionPtr> conversionActions(const Recorder& r, std::size_t from = 0)
{
  std::vector<OdDgGeometryCacheActionPtr> out;
  const std::vector<OdDgGeometryCacheActionPtr>& all = r.recordedActions();
  // A test that calls initTraitsFromElement() first passes the number of actions recorded by then
  // as `from`, so that only what the conversion itself recorded is returned and indexes start at
  // its first action.
  for (std::size_t i = from; i < all.size(); ++i)
  {
    const OdDgGeometryCacheAction* a = all[i].get();
    // What passes here is a traits action that switches a fill on or off, or one that names a face
    // of a smart solid. A traits action that only sets a colour is dropped, so a test about
    // colours has to read recordedActions() itself.
    if (const auto* t = dynamic_cast<const OdDgSetTraitsDataGeometryCacheAction*>(a))
      if (!t->hasFillType() && !t->hasExtraValue())
        continue;
    // Both the opening and the closing gradient action have a fill item and are kept;
    // AGradientShapeOpensAndEndsItsGradientAndHasNoOutline finds them at positions 0 and 3.
    if (const auto* b = dynamic_cast<const OdDgByLevelOrGradientDataGeometryCacheAction*>(a))
      if (!b->hasFillItem())
        continue;
    if (a->getType() == 41 || a->getType() == 44)
      continue;
    out.push_back(all[i]);
  }
  return out;
}

// Reduces the actions to their type numbers in recording order, so that one comparison checks
// kinds, count and order together. Once such an assertion has held, indexing the list up to that
// count stays in range.
std::vector<OdUInt32> typesOf(const std::vector<OdDgGeometryCacheActionPtr>& actions)
{
  std::vector<OdUInt32> t;
  for (const OdDgGeometryCacheActionPtr& a : actions)
    t.push_back(a->getType());
  return t;
}

template <class T> const T& as(const OdDgGeometryCacheActionPtr& a)
{
  const T* t = dynamic_cast<const T*>(a.get());
  // Throwing rather than returning null turns a wrong action class into a failed test instead of a
  // null access. The reference returned points into the action, so the vector that holds the
  // action must outlive it.
  if (!t)
    throw OdError(eNotThatKindOfClass);
  return *t;
}

// A whole record of `type` with a display block, then `fields`.
void loadRecord(OdDgElement& e, OdInt16 type, const std::vector<OdUInt8>& fields)
{
  // The first 108 bytes, 36 and the 72 of the display block, start as zeros, so `fields` begins at
  // offset 108 and whatever is not written below reads as zero.
  std::vector<OdUInt8> bytes(36 + 72, 0);
  bytes.insert(bytes.end(), fields.begin(), fields.end());
  // The sizes below are counted in 16-bit words, so an odd number of bytes is padded with one
  // zero.
  if (bytes.size() % 2)
    bytes.push_back(0);
  // The first four bytes are not counted. With the 16 field bytes of surfaceOrSolid() the record
  // has 124 bytes and the count is (124 - 4) / 2 = 60; with no fields it is (108 - 4) / 2 = 52.
  const OdUInt32 words = static_cast<OdUInt32>((bytes.size() - 4) / 2);
  const OdUInt16 flags = 0x1000;
  const OdUInt32 level = 64;
  std::memcpy(bytes.data() + 4, &type, 2);
  std::memcpy(bytes.data() + 6, &flags, 2);
  std::memcpy(bytes.data() + 8, &words, 4);
  std::memcpy(bytes.data() + 12, &words, 4);
  std::memcpy(bytes.data() + 16, &level, 4);
  OdDgRecordKey key;
  // The key is read from the same finished bytes that the element then reads, so both see the type
  // written at offset 4. That type need not suit the class of `e`: the mismatch tests load a
  // surface object with type 6 or type 3.
  key.read(bytes.data(), bytes.size(), 0);
  e.readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
}

// Shared fixture: a fresh database for each test and small builders for elements. A typical test
// builds an element, converts it with a Recorder, compares the filtered action types, looks into
// single actions and then turns the whole recording back into elements.
class CacheDirectConversion : public ::testing::Test
{
protected:
  // The order of these three members matters: they are built from top to bottom and destroyed from
  // bottom to top, so the database goes before the services that created it, and both go while the
  // module scope still exists.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // Hands back the pointer it was given, so that calls can be nested, as in add(line(a, b)). The
  // element may still be changed afterwards; several tests set colours and fills only after
  // adding.
  template <class T> OdSmartPtr<T> add(const OdSmartPtr<T>& e)
  {
    db->addElement(e.get(), 0);
    return e;
  }
  // Gives a line that is in no database yet. The caller passes it to add(), to a cell or to the
  // accessor, depending on who is to own it.
  OdSmartPtr<OdDgLine3d> line(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  }
  OdSmartPtr<OdDgShape3d> shape(const std::vector<OdGePoint3d>& points)
  {
    // The points are taken over as given and no closing vertex is appended, so a list that should
    // be closed has to repeat its first point, as square() does.
    OdSmartPtr<OdDgShape3d> s = make<OdDgShape3d>();
    for (const OdGePoint3d& p : points)
      s->addVertex(p);
    return s;
  }
  static std::vector<OdGePoint3d> square(double x0, double y0, double size, double z = 0.0)
  {
    // Five points, anticlockwise from the lower left corner, the last equal to the first. For
    // example square(2, 0, 1) gives (2,0), (3,0), (3,1), (2,1), (2,0). Tests rely on this order,
    // such as index 2 being the corner opposite the start, and on the count of five.
    return {OdGePoint3d(x0, y0, z), OdGePoint3d(x0 + size, y0, z), OdGePoint3d(x0 + size, y0 + size, z),
            OdGePoint3d(x0, y0 + size, z), OdGePoint3d(x0, y0, z)};
  }
  // The members of the cell the cache's actions become.
  std::vector<OdDgElementPtr> backToElements(const OdDgElementPtr& source,
                                             const std::vector<OdDgGeometryCacheActionPtr>& actions)
  {
    // Callers pass the unfiltered recordedActions(), not the result of conversionActions(), so the
    // tool also gets the symbology and level actions that the type comparisons leave out.
    OdDgConvertDgnCacheToDgElementsTool tool;
    tool.setSourceElement(source, 0x100, actions, OdDgElementId());
    OdSmartPtr<OdDgCellHeader3d> cell = tool.createCell();
    // A null cell becomes an empty list, so the caller's check of the member count fails cleanly
    // and nothing is dereferenced.
    return cell.isNull() ? std::vector<OdDgElementPtr>() : cell->members(false);
  }
  // A surface (18) or solid (19) record holding, after its child count,
  // the number of elements per profile less one (32 bits) and the body type.
  OdDgElementPtr surfaceOrSolid(OdInt16 type, OdUInt8 kind, OdUInt8 perProfile)
  {
    // Any type other than 18 gives a solid object, and loadRecord() then writes `type` into the
    // record, so callers should pass 18 or 19 only.
    OdDgElementPtr e = type == 18 ? OdDgElementPtr(make<OdDgSurface>().get()) : OdDgElementPtr(make<OdDgSolid>().get());
    // Two elements per profile are stored as 1. A `perProfile` of 0 would wrap to 255 in the cast,
    // so it must be at least 1. The tests use kind 0 for projected bodies and kind 1 for the one
    // of revolution. The child count stays 0 here, since the children are attached afterwards.
    loadRecord(*e, type, {0, 0, 0, 0, static_cast<OdUInt8>(perProfile - 1), 0, 0, 0, kind, 0, 0, 0, 0, 0, 0, 0});
    db->addElement(e.get(), 0);
    return e;
  }
};
} // namespace

// ---------------------------------------------------------------------------
// Simple kinds, there and back.

TEST_F(CacheDirectConversion, EachSimpleKindGivesItsActionAndComesBackAsItself)
{
  // One row per kind of element. The element is made by a function so that it is created when its
  // row runs. The two checks return void because the ASSERT macros need that; a failed ASSERT
  // leaves only the check it stands in, and the loop goes on.
  struct Case
  {
    const char* name;
    std::function<OdDgElementPtr()> element;
    OdUInt32 actionType;
    std::function<void(const OdDgGeometryCacheAction&)> checkAction;
    std::function<void(const OdDgElement&)> checkBack;
  };
  // The factories capture the fixture by reference in order to reach add(), line() and shape().
  // The checks capture nothing and repeat the expected values as literals, which have to be kept
  // in step with the factory of the same row.
  const std::vector<Case> cases = {
    {"3D line",
     [&] { return OdDgElementPtr(add(line(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6))).get()); }, 1,
     [](const OdDgGeometryCacheAction& a) {
       // A cast to a reference throws std::bad_cast when the action has the right type number but
       // another class, so no separate null check is needed here or in the rows below.
       const auto& p = dynamic_cast<const OdDgPolyline3dGeometryCacheAction&>(a);
       ASSERT_EQ(p.getVertexCount(), 2u);
       EXPECT_EQ(p.getVertexAt(0), OdGePoint3d(1, 2, 3));
       EXPECT_EQ(p.getVertexAt(1), OdGePoint3d(4, 5, 6));
     },
     [](const OdDgElement& e) {
       // Only the curve base class and the two end points are demanded, which leaves open which
       // curve class the line comes back as.
       const OdDgCurveElement3d* c = dynamic_cast<const OdDgCurveElement3d*>(&e);
       ASSERT_NE(c, nullptr);
       OdGePoint3d s, t;
       ASSERT_EQ(c->getStartPoint(s), eOk);
       ASSERT_EQ(c->getEndPoint(t), eOk);
       EXPECT_TRUE(s.isEqualTo(OdGePoint3d(1, 2, 3)));
       EXPECT_TRUE(t.isEqualTo(OdGePoint3d(4, 5, 6)));
     }},
    {"2D line string",
     [&] {
       OdSmartPtr<OdDgLineString2d> ls = make<OdDgLineString2d>();
       for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(3, 0), OdGePoint2d(3, 4)})
         ls->addVertex(p);
       return OdDgElementPtr(add(ls).get());
     },
     2,
     [](const OdDgGeometryCacheAction& a) {
       const auto& p = dynamic_cast<const OdDgPolyline2dGeometryCacheAction&>(a);
       ASSERT_EQ(p.getVertexCount(), 3u);
       EXPECT_EQ(p.getVertexAt(2), OdGePoint2d(3, 4));
     },
     [](const OdDgElement& e) {
       // The 2D line string is looked for as a 3D multi-vertex element, so the planar points are
       // expected again with z 0: (3, 0) returns as (3, 0, 0).
       const OdDgMultiVertex3d* m = dynamic_cast<const OdDgMultiVertex3d*>(&e);
       ASSERT_NE(m, nullptr);
       ASSERT_EQ(m->getVerticesCount(), 3u);
       EXPECT_TRUE(m->getVertexAt(1).isEqualTo(OdGePoint3d(3, 0, 0)));
     }},
    {"3D shape",
     [&] { return OdDgElementPtr(add(shape(square(0, 0, 2))).get()); }, 9,
     [](const OdDgGeometryCacheAction& a) {
       const auto& p = dynamic_cast<const OdDgPolygon3dGeometryCacheAction&>(a);
       // The closing vertex stays as stored.
       ASSERT_EQ(p.getVertexCount(), 5u);
       EXPECT_EQ(p.getVertexAt(4), OdGePoint3d(0, 0, 0));
     },
     [](const OdDgElement& e) {
       const OdDgShape3d* s = dynamic_cast<const OdDgShape3d*>(&e);
       ASSERT_NE(s, nullptr);
       // At least four rather than exactly five vertices, so the check holds whether or not the
       // closing vertex survives the way back. Index 2, the far corner, is the same in both cases.
       ASSERT_GE(s->getVerticesCount(), 4u);
       EXPECT_TRUE(s->getVertexAt(2).isEqualTo(OdGePoint3d(2, 2, 0)));
     }},
    {"3D ellipse",
     [&] {
       OdSmartPtr<OdDgEllipse3d> el = make<OdDgEllipse3d>();
       el->setOrigin(OdGePoint3d(5, 5, 0));
       el->setPrimaryAxis(4);
       el->setSecondaryAxis(2);
       return OdDgElementPtr(add(el).get());
     },
     7,
     [](const OdDgGeometryCacheAction& a) {
       const auto& el = dynamic_cast<const OdDgEllipse3dGeometryCacheAction&>(a);
       EXPECT_EQ(el.getCenter(), OdGePoint3d(5, 5, 0));
       // The radii are the axis values as they were set, 4 and 2, not full lengths. Values in the
       // action are compared to the last few digits, while those of the returned element are
       // allowed 1e-9 for the arithmetic on the way.
       EXPECT_DOUBLE_EQ(el.getPrimaryRadius(), 4.0);
       EXPECT_DOUBLE_EQ(el.getSecondaryRadius(), 2.0);
     },
     [](const OdDgElement& e) {
       const OdDgEllipse3d* el = dynamic_cast<const OdDgEllipse3d*>(&e);
       ASSERT_NE(el, nullptr);
       EXPECT_TRUE(el->getOrigin().isEqualTo(OdGePoint3d(5, 5, 0)));
       EXPECT_NEAR(el->getPrimaryAxis(), 4.0, 1e-9);
       EXPECT_NEAR(el->getSecondaryAxis(), 2.0, 1e-9);
     }},
    {"3D arc",
     [&] {
       // No rotation is set, so the orientation check below shows what a new arc has by default.
       // Angles are in radians: a start of 0.25 and a sweep of 1.5, the sweep being relative to
       // the start and not an end angle.
       OdSmartPtr<OdDgArc3d> arc = make<OdDgArc3d>();
       arc->setOrigin(OdGePoint3d(1, 1, 1));
       arc->setPrimaryAxis(3);
       arc->setSecondaryAxis(3);
       arc->setStartAngle(0.25);
       arc->setSweepAngle(1.5);
       return OdDgElementPtr(add(arc).get());
     },
     5,
     [](const OdDgGeometryCacheAction& a) {
       const auto& arc = dynamic_cast<const OdDgArc3dGeometryCacheAction&>(a);
       EXPECT_EQ(arc.getCenter(), OdGePoint3d(1, 1, 1));
       EXPECT_DOUBLE_EQ(arc.getStartAngle(), 0.25);
       EXPECT_DOUBLE_EQ(arc.getSweepAngle(), 1.5);
       // The quaternion (1, 0, 0, 0) is no rotation at all.
       EXPECT_TRUE(arc.getOrientation().isEqualTo(OdGeMatrix3d()));
     },
     [](const OdDgElement& e) {
       const OdDgArc3d* arc = dynamic_cast<const OdDgArc3d*>(&e);
       ASSERT_NE(arc, nullptr);
       EXPECT_TRUE(arc->getOrigin().isEqualTo(OdGePoint3d(1, 1, 1)));
       EXPECT_NEAR(arc->getPrimaryAxis(), 3.0, 1e-9);
       EXPECT_NEAR(arc->getSweepAngle(), 1.5, 1e-9);
     }},
    {"cone",
     [&] {
       OdSmartPtr<OdDgCone> cone = make<OdDgCone>();
       // The first centre and radius become the base of the action, the second ones its top:
       // radius 2 at z 0 and radius 1 at z 8. Rotation and caps are left alone, so the axis and
       // cap checks below test the defaults of a new cone.
       cone->setCenter1(OdGePoint3d(0, 0, 0));
       cone->setCenter2(OdGePoint3d(0, 0, 8));
       cone->setRadius1(2);
       cone->setRadius2(1);
       return OdDgElementPtr(add(cone).get());
     },
     11,
     [](const OdDgGeometryCacheAction& a) {
       const auto& c = dynamic_cast<const OdDgConeGeometryCacheAction&>(a);
       EXPECT_EQ(c.getTopCenter(), OdGePoint3d(0, 0, 8));
       EXPECT_DOUBLE_EQ(c.getBaseRadius(), 2.0);
       EXPECT_DOUBLE_EQ(c.getTopRadius(), 1.0);
       EXPECT_TRUE(c.getXAxis().isEqualTo(OdGeVector3d::kXAxis));
       EXPECT_TRUE(c.getYAxis().isEqualTo(OdGeVector3d::kYAxis));
       EXPECT_TRUE(c.isCapped());
     },
     [](const OdDgElement& e) {
       const OdDgCone* c = dynamic_cast<const OdDgCone*>(&e);
       ASSERT_NE(c, nullptr);
       EXPECT_TRUE(c->getCenter2().isEqualTo(OdGePoint3d(0, 0, 8)));
       EXPECT_NEAR(c->getRadius1(), 2.0, 1e-9);
     }},
    {"open B-spline curve",
     [&] {
       OdDgBSplineCurve3dPtr c = odDgCreateBSplineCurve3d();
       OdGePoint3dArray poles;
       for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 2, 0), OdGePoint3d(4, 0, 0)})
         poles.push_back(p);
       // Order 3 with four poles needs 4 + 3 = 7 knots. Each end value appears three times, so the
       // curve starts on the first pole and ends on the last one; 0.5 is the only inner knot.
       const double k[] = {0, 0, 0, 0.5, 1, 1, 1};
       OdGeKnotVector knots(7, k);
       // EXPECT instead of ASSERT, because this lambda returns a value and ASSERT would need a
       // plain return.
       EXPECT_EQ(c->setControlPoints(3, false, false, poles, knots, OdGeDoubleArray()), eOk);
       return OdDgElementPtr(add(c).get());
     },
     26,
     [](const OdDgGeometryCacheAction& a) {
       const auto& c = dynamic_cast<const OdDgBSplineCurve3dGeometryCacheAction&>(a);
       EXPECT_EQ(c.getOrder(), 3);
       EXPECT_FALSE(c.isClosed());
       EXPECT_FALSE(c.isRational());
       ASSERT_EQ(c.getPoles().size(), 4u);
       EXPECT_EQ(c.getPoles()[1], OdGePoint3d(1, 2, 0));
       EXPECT_EQ(c.getKnots().length(), 7);
       // The curve was defined with an empty weight array, and it has to stay empty instead of
       // being filled with ones, in agreement with isRational() being false.
       EXPECT_TRUE(c.getWeights().empty());
     },
     [](const OdDgElement& e) {
       const OdDgBSplineCurve3d* c = dynamic_cast<const OdDgBSplineCurve3d*>(&e);
       ASSERT_NE(c, nullptr);
       EXPECT_EQ(c->numControlPoints(), 4);
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = c.element();
    // A new recorder per row keeps the actions of earlier kinds out of the list, so the geometry
    // action is at index 0.
    Recorder r;
    ASSERT_TRUE(r.convertElement(e));
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
    // Open and unfilled: the geometry action alone.
    ASSERT_EQ(typesOf(actions), std::vector<OdUInt32>{c.actionType});
    c.checkAction(*actions[0]);
    // The element itself serves as the source of the way back, so it has to be alive still; `e`
    // holds it until the end of the round.
    const std::vector<OdDgElementPtr> back = backToElements(e, r.recordedActions());
    ASSERT_EQ(back.size(), 1u);
    c.checkBack(*back[0]);
  }
}

// A 2D arc with a different value in each field, so that two fields swapped on the way would show
// up: rotation 0.5, start 0.1, sweep 2.0, radii 5 and 2.
TEST_F(CacheDirectConversion, TwoDimensionalKindsCarryTheirPriorityAndComeBackFlat)
{
  OdSmartPtr<OdDgArc2d> arc = make<OdDgArc2d>();
  arc->setOrigin(OdGePoint2d(2, 3));
  arc->setPrimaryAxis(5);
  arc->setSecondaryAxis(2);
  arc->setRotationAngle(0.5);
  arc->setStartAngle(0.1);
  arc->setSweepAngle(2.0);
  add(arc);
  Recorder r;
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(arc.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  // Type 6 is the planar arc action; the 3D arc in the table above gives type 5.
  ASSERT_EQ(typesOf(actions), std::vector<OdUInt32>{6});
  const auto& a = as<OdDgArc2dGeometryCacheAction>(actions[0]);
  EXPECT_EQ(a.getCenter(), OdGePoint2d(2, 3));
  EXPECT_DOUBLE_EQ(a.getRotationAngle(), 0.5);
  EXPECT_DOUBLE_EQ(a.getPrimaryRadius(), 5.0);
  EXPECT_DOUBLE_EQ(a.getSecondaryRadius(), 2.0);
  EXPECT_DOUBLE_EQ(a.getStartAngle(), 0.1);
  EXPECT_DOUBLE_EQ(a.getSweepAngle(), 2.0);
  // A new element has no display priority.
  EXPECT_DOUBLE_EQ(a.getDepth(), 0.0);
  const std::vector<OdDgElementPtr> back = backToElements(OdDgElementPtr(arc.get()), r.recordedActions());
  ASSERT_EQ(back.size(), 1u);
  // The tool builds 3D elements also from planar actions, so the result is cast to the 3D class
  // and its origin is expected to lie at z 0.
  const OdDgArc3d* arcBack = dynamic_cast<const OdDgArc3d*>(back[0].get());
  ASSERT_NE(arcBack, nullptr);
  EXPECT_NEAR(arcBack->getOrigin().z, 0.0, 1e-12);
  EXPECT_NEAR(arcBack->getPrimaryAxis(), 5.0, 1e-9);
  EXPECT_NEAR(arcBack->getSweepAngle(), 2.0, 1e-9);
}

// Two 2D elements go through one recorder one after the other, which also shows that a second
// conversion appends to the actions of the first.
TEST_F(CacheDirectConversion, TwoDimensionalLinesAndEllipsesKeepTheirPlanarForm)
{
  OdSmartPtr<OdDgLine2d> l = make<OdDgLine2d>();
  l->setStartPoint(OdGePoint2d(1, 1));
  l->setEndPoint(OdGePoint2d(4, 5));
  // The value stored in the display header is the one the action later gives as its depth, 7
  // becoming 7.0. DepthIsTheDisplayPriorityOrNoneOutsideItsSpan tests the limits of that rule.
  ASSERT_EQ(l->setDisplayHeaderValue(7), eOk);
  add(l);
  OdSmartPtr<OdDgEllipse2d> el = make<OdDgEllipse2d>();
  el->setOrigin(OdGePoint2d(3, 4));
  el->setPrimaryAxis(6);
  el->setSecondaryAxis(2);
  el->setRotationAngle(0.3);
  add(el);
  Recorder r;
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(l.get())));
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(el.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  // Type 2 is also what the 2D line string gives: a line is recorded as a polyline of two
  // vertices. The ellipse follows as type 8, its planar form, in the order of the two calls.
  ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{2, 8}));
  const auto& line2d = as<OdDgPolyline2dGeometryCacheAction>(actions[0]);
  ASSERT_EQ(line2d.getVertexCount(), 2u);
  EXPECT_EQ(line2d.getVertexAt(1), OdGePoint2d(4, 5));
  EXPECT_DOUBLE_EQ(line2d.getDepth(), 7.0);
  const auto& ellipse2d = as<OdDgEllipse2dGeometryCacheAction>(actions[1]);
  EXPECT_EQ(ellipse2d.getCenter(), OdGePoint2d(3, 4));
  EXPECT_DOUBLE_EQ(ellipse2d.getPrimaryRadius(), 6.0);
  EXPECT_DOUBLE_EQ(ellipse2d.getSecondaryRadius(), 2.0);
  EXPECT_DOUBLE_EQ(ellipse2d.getRotationAngle(), 0.3);
  // Only the ellipse is named as the source, yet the whole recording is converted. The members
  // follow the order of the actions, so the line is member 0 and the ellipse member 1.
  const std::vector<OdDgElementPtr> back = backToElements(OdDgElementPtr(el.get()), r.recordedActions());
  ASSERT_EQ(back.size(), 2u);
  const OdDgEllipse3d* ellipseBack = dynamic_cast<const OdDgEllipse3d*>(back[1].get());
  ASSERT_NE(ellipseBack, nullptr);
  EXPECT_TRUE(ellipseBack->getOrigin().isEqualTo(OdGePoint3d(3, 4, 0)));
  EXPECT_NEAR(ellipseBack->getPrimaryAxis(), 6.0, 1e-9);
}

TEST_F(CacheDirectConversion, TheArcFrameIsTheTransposedRotationOfItsQuaternion)
{
  // A quarter turn about z: the primary direction becomes the y axis.
  const double h = std::sqrt(0.5);
  OdSmartPtr<OdDgArc3d> arc = make<OdDgArc3d>();
  // A quaternion holds the cosine and sine of half the angle. With h = sqrt(0.5), about 0.7071,
  // the half angle is 45 degrees and the turn is 90 degrees about z.
  arc->setRotation(OdGeQuaternion(h, 0, 0, h));
  arc->setPrimaryAxis(2);
  arc->setSecondaryAxis(2);
  arc->setSweepAngle(1.0);
  add(arc);
  Recorder r;
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(arc.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  ASSERT_EQ(actions.size(), 1u);
  const OdGeMatrix3d m = as<OdDgArc3dGeometryCacheAction>(actions[0]).getOrientation();
  // The rotation of (w, x, y, z) = (h, 0, 0, h) has the rows (0, -1, 0),
  // (1, 0, 0), (0, 0, 1); the frame is its transpose.
  const double expected[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  // Checking all nine elements tells the matrix from its transpose, which differs just in the
  // signs of the two entries off the diagonal, [0][1] and [1][0].
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(m[i][j], expected[i][j], 1e-12) << i << "," << j;
  // The way back gives the arc its rotation again.
  const std::vector<OdDgElementPtr> back = backToElements(OdDgElementPtr(arc.get()), r.recordedActions());
  ASSERT_EQ(back.size(), 1u);
  const OdDgArc3d* arcBack = dynamic_cast<const OdDgArc3d*>(back[0].get());
  ASSERT_NE(arcBack, nullptr);
  const OdGeQuaternion q = arcBack->getRotation();
  // q and -q describe the same rotation, so the sign is fixed by making w positive before the
  // components are compared.
  const double sign = q.w < 0 ? -1.0 : 1.0;
  EXPECT_NEAR(sign * q.w, h, 1e-9);
  EXPECT_NEAR(sign * q.x, 0.0, 1e-9);
  EXPECT_NEAR(sign * q.y, 0.0, 1e-9);
  EXPECT_NEAR(sign * q.z, h, 1e-9);
}

// ---------------------------------------------------------------------------
// Closed elements: fill, gradient, hatch, outline.

TEST_F(CacheDirectConversion, AFilledShapeWrapsItsPolygonInFillTraits)
{
  OdSmartPtr<OdDgShape3d> s = add(shape(square(0, 0, 4)));
  // Element colour and fill colour are both 3, which should leave the outline out.
  // AFillInAnotherColourIsOutlinedInTheElementsColour covers the case where they differ.
  s->setColorIndex(3);
  ASSERT_EQ(s->setFillColor(3), eOk);
  // Fill type 1 is a plain colour and 2 a gradient, as the gradient test shows; 0 stands for no
  // fill.
  ASSERT_EQ(s->getFillType(), 1u);
  Recorder r;
  // Gives the recorder the element's own colour and fill before the conversion, since the outline
  // depends on comparing the two recorded colours. The actions this adds are counted in `before`
  // and skipped.
  r.initTraitsFromElement(OdDgGraphicsElementPtr(s.get()));
  const std::size_t before = r.recordedActions().size();
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(s.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r, before);
  const bool outline = r.recordedFillColor() != r.recordedColor();
  // Traits that switch the fill on, the polygon, and traits that switch it off again. Without the
  // last action the fill would still be in force for whatever is recorded next.
  std::vector<OdUInt32> expected = {28, 9, 28};
  if (outline)
    expected.push_back(1);
  ASSERT_EQ(typesOf(actions), expected);
  EXPECT_EQ(as<OdDgSetTraitsDataGeometryCacheAction>(actions[0]).getFillType(), 1u);
  EXPECT_EQ(as<OdDgSetTraitsDataGeometryCacheAction>(actions[2]).getFillType(), 0u);
  EXPECT_EQ(as<OdDgPolygon3dGeometryCacheAction>(actions[1]).getVertexCount(), 5u);
  // Back as a filled shape.
  const std::vector<OdDgElementPtr> back = backToElements(OdDgElementPtr(s.get()), r.recordedActions());
  // Merely not empty, since an outline would come back as a further element after the shape. The
  // filled shape is expected first in either case.
  ASSERT_FALSE(back.empty());
  const OdDgShape3d* shapeBack = dynamic_cast<const OdDgShape3d*>(back[0].get());
  ASSERT_NE(shapeBack, nullptr);
  EXPECT_NE(shapeBack->getFillType(), 0u);
}

TEST_F(CacheDirectConversion, AFillInAnotherColourIsOutlinedInTheElementsColour)
{
  // The element's colour is 3 in both rows. Filling with 3 gives no outline, filling with 5 adds a
  // polyline in the element's own colour.
  struct Case
  {
    OdUInt32 fillColor;
    bool outline;
  };
  for (const Case& c : {Case{3, false}, Case{5, true}})
  {
    SCOPED_TRACE(c.fillColor);
    OdSmartPtr<OdDgShape3d> s = add(shape(square(0, 0, 4)));
    s->setColorIndex(3);
    ASSERT_EQ(s->setFillColor(c.fillColor), eOk);
    Recorder r;
    r.initTraitsFromElement(OdDgGraphicsElementPtr(s.get()));
    const std::size_t before = r.recordedActions().size();
    ASSERT_TRUE(r.convertElement(OdDgElementPtr(s.get())));
    // Checks the state the decision depends on, apart from its result, so that a failure tells
    // whether the recorded colours or the outline rule went wrong.
    EXPECT_EQ(r.recordedFillColor() != r.recordedColor(), c.outline);
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r, before);
    // The outline, type 1, comes after the fill has been switched off, so it is drawn as a line
    // and is not part of the filled area.
    std::vector<OdUInt32> expected = {28, 9, 28};
    if (c.outline)
      expected.push_back(1);
    ASSERT_EQ(typesOf(actions), expected);
    if (c.outline)
    {
      // The outline runs through the polygon's vertices.
      const auto& polygon = as<OdDgPolygon3dGeometryCacheAction>(actions[1]);
      const auto& outline = as<OdDgPolyline3dGeometryCacheAction>(actions[3]);
      ASSERT_EQ(outline.getVertexCount(), polygon.getVertexCount());
      for (OdUInt32 i = 0; i < outline.getVertexCount(); ++i)
        EXPECT_EQ(outline.getVertexAt(i), polygon.getVertexAt(i));
    }
  }
}

// The gradient encloses the fill: it is opened before the fill is switched on, and both are ended
// after the polygon. Unlike a plain fill in another colour, a gradient gets no polyline
// afterwards.
TEST_F(CacheDirectConversion, AGradientShapeOpensAndEndsItsGradientAndHasNoOutline)
{
  OdSmartPtr<OdDgShape3d> s = add(shape(square(0, 0, 4)));
  OdDgGradientFill gradient;
  ASSERT_TRUE(s->setGradientFill(gradient, true));
  // The element reports fill type 2, but the traits action checked below carries type 1. That the
  // fill is a gradient is said by the type 40 action in front of it alone.
  ASSERT_EQ(s->getFillType(), 2u);
  Recorder r;
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(s.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{40, 28, 9, 40, 28}));
  const auto& open = as<OdDgByLevelOrGradientDataGeometryCacheAction>(actions[0]);
  EXPECT_TRUE(open.hasFillItem());
  EXPECT_FALSE(open.isNoGradient());
  // The second action of type 40 states that there is no gradient, which ends the one opened at
  // index 0.
  EXPECT_TRUE(as<OdDgByLevelOrGradientDataGeometryCacheAction>(actions[3]).isNoGradient());
  EXPECT_EQ(as<OdDgSetTraitsDataGeometryCacheAction>(actions[1]).getFillType(), 1u);
  EXPECT_EQ(as<OdDgSetTraitsDataGeometryCacheAction>(actions[4]).getFillType(), 0u);
}

TEST_F(CacheDirectConversion, HatchPatternsCarryTheirValuesAndCopiesOfTheGeometry)
{
  // `fill` prepares the pattern before it is linked to the ellipse, and `check` looks at the hatch
  // action that comes out. The element is the same for each row, so the differences come from the
  // pattern.
  struct Case
  {
    int type;
    std::function<void(OdDgHatchPattern&)> fill;
    std::function<void(const OdDgHatchPatternGeometryCacheAction&)> check;
  };
  const std::vector<Case> cases = {
    {OdDgHatchPattern::kLinearPattern,
     [](OdDgHatchPattern& p) {
       p.setSpacing(0, 2.5);
       p.setAngle(0, 0.75);
       // A line colour, like the line weight in the next row, is an optional value with a bit of
       // its own. Setting the colour raises bit 9 and the checks want bits 7 and 8 to stay clear.
       odDgPatternValues(&p)->setColor(4);
     },
     [](const OdDgHatchPatternGeometryCacheAction& h) {
       EXPECT_DOUBLE_EQ(h.getFirstSpacing(), 2.5);
       EXPECT_DOUBLE_EQ(h.getFirstAngle(), 0.75);
       EXPECT_TRUE(h.isBit9());
       EXPECT_EQ(h.getLineColor(), 4);
       EXPECT_FALSE(h.isBit7());
       EXPECT_FALSE(h.isBit8());
       // A linear pattern has one set of lines, so the bit is clear that a cross pattern raises
       // for its second set.
       EXPECT_FALSE(h.isBit2());
     }},
    {OdDgHatchPattern::kCrossPattern,
     [](OdDgHatchPattern& p) {
       p.setSpacing(0, 1.0);
       p.setAngle(0, 0.0);
       p.setSpacing(1, 3.0);
       p.setAngle(1, 1.5);
       // Setting the line weight raises bit 8. Index 1 above is the second set of lines, which the
       // action gives as second spacing and second angle.
       odDgPatternValues(&p)->setLineWeight(2);
     },
     [](const OdDgHatchPatternGeometryCacheAction& h) {
       EXPECT_DOUBLE_EQ(h.getSecondSpacing(), 3.0);
       EXPECT_DOUBLE_EQ(h.getSecondAngle(), 1.5);
       EXPECT_TRUE(h.isBit8());
       EXPECT_EQ(h.getLineWeight(), 2);
     }},
    // A pattern whose lines were never set still gives its spacings and
    // angles: they are its lines, not optional values.
    {OdDgHatchPattern::kCrossPattern, [](OdDgHatchPattern&) {},
     [](const OdDgHatchPatternGeometryCacheAction& h) {
       // Bits 0 to 3 are set for a cross pattern even though nobody assigned a value. The linear
       // row below has just bits 0 and 1, so the pairs stand for the first and the second set of
       // lines.
       for (int bit = 0; bit < 4; ++bit)
         EXPECT_TRUE(h.isBit(bit)) << bit;
       // A new pattern's own values.
       const OdSmartPtr<OdDgHatchPattern> fresh = createHatchPattern(OdDgHatchPattern::kCrossPattern);
       // The expected values are read from a new pattern of the same kind instead of being written
       // as numbers, so the test does not depend on what the defaults are.
       EXPECT_DOUBLE_EQ(h.getFirstSpacing(), fresh->getSpacing(0));
       EXPECT_DOUBLE_EQ(h.getSecondAngle(), fresh->getAngle(1));
       EXPECT_FALSE(h.isBit7() || h.isBit8() || h.isBit9());
     }},
    {OdDgHatchPattern::kLinearPattern, [](OdDgHatchPattern&) {},
     [](const OdDgHatchPatternGeometryCacheAction& h) {
       EXPECT_TRUE(h.isBit(0) && h.isBit(1));
       EXPECT_FALSE(h.isBit(2) || h.isBit(3));
     }},
    {OdDgHatchPattern::kDWGPattern,
     [](OdDgHatchPattern& p) {
       // Two lines that differ only in their angle, 0.5 and 1.0, are enough to see that the list
       // arrives complete and in order. Bit 14 is expected together with such a list.
       DWGHatchLine l1, l2;
       l1.angle = 0.5;
       l2.angle = 1.0;
       p.setDwgHatchLines({l1, l2});
     },
     [](const OdDgHatchPatternGeometryCacheAction& h) {
       ASSERT_EQ(h.getHatchLineCount(), 2u);
       EXPECT_DOUBLE_EQ(h.getHatchLine(1).angle, 1.0);
       EXPECT_TRUE(h.isBit14());
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    // An ellipse is closed and gives a single action of type 7, so the copied boundary inside the
    // hatch consists of exactly one action.
    OdSmartPtr<OdDgEllipse3d> el = make<OdDgEllipse3d>();
    el->setPrimaryAxis(3);
    el->setSecondaryAxis(1);
    add(el);
    OdDgHatchPatternEntry entry;
    // The pattern constant is cast to the type of the entry, so the two enumerations have to
    // number their kinds alike. The rows use the linear, cross and DWG kinds.
    entry.type = static_cast<OdDgHatchPatternEntry::Type>(c.type);
    OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(c.type);
    ASSERT_FALSE(pattern.isNull());
    c.fill(*pattern);
    entry.pattern = pattern.get();
    // The pattern has to be complete and stored in the entry before this call, as it is what links
    // the pattern to the ellipse.
    ASSERT_TRUE(el->setClosedElementLinkage(&entry));
    Recorder r;
    ASSERT_TRUE(r.convertElement(OdDgElementPtr(el.get())));
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
    // No fill is set, so the geometry stands without traits around it, and the hatch follows the
    // geometry that bounds it.
    ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{7, 49}));
    const auto& hatch = as<OdDgHatchPatternGeometryCacheAction>(actions[1]);
    c.check(hatch);
    // The boundary is a copy, not the ellipse action itself.
    ASSERT_EQ(hatch.getNestedActionCount(), 1u);
    const OdDgGeometryCacheActionPtr boundary = hatch.getNestedAction(0);
    EXPECT_NE(boundary.get(), actions[0].get());
    EXPECT_EQ(boundary->getType(), 7u);
    EXPECT_EQ(boundary->getData(), actions[0]->getData());
  }
}

// A symbol pattern is no reason to refuse the element. The hatch builder returns null, and the
// conversion still succeeds with the polygon alone.
TEST_F(CacheDirectConversion, SymbolPatternsGiveNoHatchAction)
{
  OdSmartPtr<OdDgShape3d> s = add(shape(square(0, 0, 2)));
  OdDgHatchPatternEntry entry;
  entry.type = OdDgHatchPatternEntry::kSymbol;
  OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(OdDgHatchPattern::kSymbolPattern);
  entry.pattern = pattern.get();
  ASSERT_TRUE(s->setClosedElementLinkage(&entry));
  Recorder r;
  // Asks the builder directly first, so that a missing hatch in the full conversion below is known
  // to come from it. The result is null and no exception.
  EXPECT_TRUE(r.createHatchPatternAction(*s).isNull());
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(s.get())));
  EXPECT_EQ(typesOf(conversionActions(r)), std::vector<OdUInt32>{9});
}

// Closed curves fill, end their fill and outline as shapes do; open ones
// give their curve alone whatever fill they carry.
TEST_F(CacheDirectConversion, OnlyClosedBSplineCurvesTakeTheClosedElementTreatment)
{
  struct Case
  {
    const char* name;
    bool closed;
    OdUInt32 fill; // 0 none, 1 fill colour 3, 2 fill colour 6, 3 gradient
    std::vector<OdUInt32> expected;
  };
  // The outline of a closed curve is a second curve action, 26, where a shape gets a polyline, 1.
  // The last row has the same fill as the third and differs in being open, which alone removes
  // traits and outline.
  const std::vector<Case> cases = {
    {"closed, no fill", true, 0, {26}},
    {"closed, fill in its own colour", true, 1, {28, 26, 28}},
    {"closed, fill in another colour", true, 2, {28, 26, 28, 26}},
    {"closed, gradient", true, 3, {40, 28, 26, 40, 28}},
    {"open, fill in another colour", false, 2, {26}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgBSplineCurve3dPtr curve = odDgCreateBSplineCurve3d();
    OdGePoint3dArray poles;
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0), OdGePoint3d(0, 4, 0)})
      poles.push_back(p);
    const double k[] = {0, 0, 0, 0.5, 1, 1, 1};
    ASSERT_EQ(curve->setControlPoints(3, false, false, poles, OdGeKnotVector(7, k), OdGeDoubleArray()), eOk);
    if (c.closed)
    {
      // The flag is what decides. The knots tie the ends of the curve to its first and last pole,
      // (0,0,0) and (0,4,0), so the points do not meet and closedness cannot come from the
      // geometry.
      ASSERT_EQ(curve->setClosedFlag(true), eOk);
    }
    add(curve);
    curve->setColorIndex(3);
    if (c.fill == 1)
    {
      ASSERT_EQ(curve->setFillColor(3), eOk);
    }
    if (c.fill == 2)
    {
      ASSERT_EQ(curve->setFillColor(6), eOk);
    }
    if (c.fill == 3)
    {
      ASSERT_TRUE(curve->setGradientFill(OdDgGradientFill(), true));
    }
    // The fill must really be on the element, also in the open row; otherwise that row would pass
    // simply because there was nothing to leave out.
    ASSERT_EQ(curve->getFillType(), c.fill == 0 ? 0u : (c.fill == 3 ? 2u : 1u));
    Recorder r;
    // Needed for the rows with colours, because the outline is decided by comparing recorded
    // colour and recorded fill colour.
    r.initTraitsFromElement(OdDgGraphicsElementPtr(curve.get()));
    const std::size_t before = r.recordedActions().size();
    ASSERT_TRUE(r.convertElement(OdDgElementPtr(curve.get())));
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r, before);
    ASSERT_EQ(typesOf(actions), c.expected);
    // Position of the first curve action: 0 without a fill, 1 behind the traits of a plain fill, 2
    // behind the gradient and the traits.
    const std::size_t curveAt =
      static_cast<std::size_t>(std::find(c.expected.begin(), c.expected.end(), 26u) - c.expected.begin());
    const auto& spline = as<OdDgBSplineCurve3dGeometryCacheAction>(actions[curveAt]);
    EXPECT_EQ(spline.isClosed(), c.closed);
    // The gradient row is left out here, since its action 0 is of type 40 and the cast in as()
    // would throw.
    if (c.closed && (c.fill == 1 || c.fill == 2))
    {
      EXPECT_EQ(as<OdDgSetTraitsDataGeometryCacheAction>(actions[0]).getFillType(), 1u);
      EXPECT_EQ(as<OdDgSetTraitsDataGeometryCacheAction>(actions[2]).getFillType(), 0u);
    }
    // The outline is a copy of the curve, not the curve action again.
    if (c.expected.size() == 4)
    {
      EXPECT_NE(actions[3].get(), actions[1].get());
      EXPECT_EQ(actions[3]->getData(), actions[1]->getData());
    }
  }
}

// A curve given by points to interpolate has no action of its own and is recorded as a B-spline
// curve. The test checks the ends of the result against the geometry the element computes for
// itself, not against its vertex list.
TEST_F(CacheDirectConversion, ACurveBecomesOneBSplineCurveAction)
{
  OdSmartPtr<OdDgCurve3d> curve = make<OdDgCurve3d>();
  for (const OdGePoint3d& p : {OdGePoint3d(-1, 0, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0),
                               OdGePoint3d(2, 0, 0), OdGePoint3d(3, 1, 0), OdGePoint3d(4, 1, 0)})
    curve->addVertex(p);
  add(curve);
  OdGeNurbCurve3d expected;
  ASSERT_TRUE(curve->getCurveGeometry(expected));
  Recorder r;
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(curve.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  ASSERT_EQ(typesOf(actions), std::vector<OdUInt32>{26});
  const auto& spline = as<OdDgBSplineCurve3dGeometryCacheAction>(actions[0]);
  EXPECT_FALSE(spline.getPoles().empty());
  // The stand-in curve goes through the curve's interpolated points.
  const std::vector<OdDgElementPtr> back = backToElements(OdDgElementPtr(curve.get()), r.recordedActions());
  ASSERT_EQ(back.size(), 1u);
  const OdDgBSplineCurve3d* c = dynamic_cast<const OdDgBSplineCurve3d*>(back[0].get());
  ASSERT_NE(c, nullptr);
  OdGePoint3d start, end;
  ASSERT_EQ(c->getStartPoint(start), eOk);
  ASSERT_EQ(c->getEndPoint(end), eOk);
  OdGeInterval range;
  expected.getInterval(range);
  // The ends are found by evaluating the expected curve at the limits of its own parameter range.
  // The tolerance is 1e-6, wider than where set values are merely handed on.
  EXPECT_TRUE(start.isEqualTo(expected.evalPoint(range.lowerBound()), OdGeTol(1e-6)));
  EXPECT_TRUE(end.isEqualTo(expected.evalPoint(range.upperBound()), OdGeTol(1e-6)));
  EXPECT_FALSE(r.isNestedRecording());
}

TEST_F(CacheDirectConversion, ABSplineSurfaceGivesItsWholeDefinition)
{
  OdSmartPtr<OdDgBSplineSurface> surface = add(make<OdDgBSplineSurface>());
  OdGePoint3dArray poles;
  // Poles are listed with u running fastest, so the pole (u, v) is at index v * 3 + u. The last
  // one, u 2 and v 1, is at index 5 with the coordinates (2, 1, 2). The z value u * v makes a
  // mix-up of the directions visible.
  for (int v = 0; v < 2; ++v)
    for (int u = 0; u < 3; ++u)
      poles.push_back(OdGePoint3d(u, v, u * v));
  // Order 3 with three poles in u needs 6 knots, order 2 with two poles in v needs 4.
  const double ku[] = {0, 0, 0, 1, 1, 1};
  const double kv[] = {0, 0, 1, 1};
  ASSERT_EQ(surface->setBSplineSurfaceData(3, 2, false, false, false, 3, 2, poles, OdGeDoubleArray(),
                                           OdGeKnotVector(6, ku), OdGeKnotVector(4, kv)),
            eOk);
  ASSERT_EQ(surface->setNumberOfRuleLinesU(4), eOk);
  // A trimming boundary in parameter space. Its first point is repeated at the end, so four points
  // describe a triangle, and the count of four is checked further down.
  ASSERT_EQ(surface->addBoundary({OdGePoint2d(0.1, 0.1), OdGePoint2d(0.9, 0.1), OdGePoint2d(0.5, 0.9),
                                  OdGePoint2d(0.1, 0.1)}),
            eOk);
  Recorder r;
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(surface.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  ASSERT_EQ(typesOf(actions), std::vector<OdUInt32>{27});
  const auto& a = as<OdDgBSplineSurfaceGeometryCacheAction>(actions[0]);
  OdUInt8 orderU = 0, orderV = 0;
  // Starts as true because false is expected, so a call that failed to write it would be noticed.
  // The orders and counts start at 0 for the same reason.
  bool rational = true, closedU = true, closedV = true;
  OdInt32 nU = 0, nV = 0;
  OdGePoint3dArray p;
  OdGeDoubleArray w;
  OdGeKnotVector knotsU, knotsV;
  ASSERT_EQ(a.getNurbsData(orderU, orderV, rational, closedU, closedV, nU, nV, p, w, knotsU, knotsV), eOk);
  EXPECT_EQ(orderU, 3);
  EXPECT_EQ(orderV, 2);
  EXPECT_FALSE(rational);
  EXPECT_EQ(nU, 3);
  EXPECT_EQ(nV, 2);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[5], OdGePoint3d(2, 1, 2));
  EXPECT_EQ(a.getNumberOfRuleLinesU(), 4);
  // Compared with what the element says instead of a fixed value, so the test holds whichever way
  // a new surface has this flag.
  EXPECT_EQ(a.getPropertyBit15Flag(), surface->getPropertyBit15());
  ASSERT_EQ(a.getBoundaryCount(), 1u);
  OdGePoint2dArray boundary;
  a.getBoundary(0, boundary);
  ASSERT_EQ(boundary.size(), 4u);
  EXPECT_EQ(boundary[2], OdGePoint2d(0.5, 0.9));
  const std::vector<OdDgElementPtr> back = backToElements(OdDgElementPtr(surface.get()), r.recordedActions());
  ASSERT_EQ(back.size(), 1u);
  const OdDgBSplineSurface* surfaceBack = dynamic_cast<const OdDgBSplineSurface*>(back[0].get());
  ASSERT_NE(surfaceBack, nullptr);
  OdInt32 backU = 0, backV = 0;
  ASSERT_EQ(surfaceBack->numControlPointsInU(backU), eOk);
  ASSERT_EQ(surfaceBack->numControlPointsInV(backV), eOk);
  EXPECT_EQ(backU, 3);
  EXPECT_EQ(backV, 2);
  EXPECT_EQ(surfaceBack->getBoundariesCount(), 1u);
}

TEST_F(CacheDirectConversion, BSplineDefinitionsThatDoNotReadAreNotRecorded)
{
  // Neither has poles to give: both draw themselves, nothing stays.
  OdSmartPtr<OdDgBSplineSurface> surface = add(make<OdDgBSplineSurface>());
  // The curve is created but gets no control points, just as the surface gets no data. Both
  // classes have a converter, so the refusal comes from the definition and not from the kind of
  // element.
  OdDgBSplineCurve3dPtr curve = odDgCreateBSplineCurve3d();
  add(curve);
  for (const OdDgElementPtr& e : {OdDgElementPtr(surface.get()), OdDgElementPtr(curve.get())})
  {
    SCOPED_TRACE(e->getElementType());
    Recorder r;
    EXPECT_FALSE(r.convertElement(e));
    // The unfiltered list is empty, so traits and level actions recorded before the definition was
    // read have been taken back as well.
    EXPECT_TRUE(r.recordedActions().empty());
  }
}

// Two ways to refuse: a kind without a converter and a null element just return false, and a
// record whose type does not fit its class throws. The recording stays empty in both.
TEST_F(CacheDirectConversion, KindsWithoutAConverterAndMismatchedClassesAreRefused)
{
  OdSmartPtr<OdDgText3d> text = make<OdDgText3d>();
  text->setText(OdString("A"));
  add(text);
  Recorder r;
  EXPECT_FALSE(r.convertElement(OdDgElementPtr(text.get())));
  EXPECT_TRUE(r.recordedActions().empty());
  // A null element counts as not converted; the recorder neither records nor throws.
  EXPECT_FALSE(r.convertElement(OdDgElementPtr()));
  // A type-6 record that is no shape class ends the element's drawing.
  OdSmartPtr<OdDgSurface> notAShape = make<OdDgSurface>();
  // The converter is chosen by the type in the record, here 6 as for shapes, while the object is a
  // surface. The empty field list is enough, since the class check comes before anything is read
  // from the shape.
  loadRecord(*notAShape, 6, {});
  EXPECT_THROW(
    {
      try
      {
        // The exception is caught to look at its code and thrown again, because EXPECT_THROW has
        // to see it leave the block.
        r.convertElement(OdDgElementPtr(notAShape.get()));
      }
      catch (const OdError& e)
      {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
        throw;
      }
    },
    OdError);
  EXPECT_TRUE(r.recordedActions().empty());
}

// ---------------------------------------------------------------------------
// Composites.

TEST_F(CacheDirectConversion, AComplexStringOfTwoLinesIsOneBracket)
{
  OdSmartPtr<OdDgComplexString> chain = add(make<OdDgComplexString>());
  // The line is first added to the database and then put into the string. Its end point (5, 0, 0)
  // is the start of the second line.
  chain->add(add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0))).get());
  chain->add(add(line(OdGePoint3d(5, 0, 0), OdGePoint3d(5, 5, 0))).get());
  Recorder r;
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(chain.get())));
  // While the members are recorded the recorder is in nested recording; once the closing action 22
  // is written, the flag has to be off again.
  EXPECT_FALSE(r.isNestedRecording());
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  // A complex string opens with 20 where a complex shape opens with 21; both close with 22. The
  // members keep their own line actions in between.
  ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{20, 1, 1, 22}));
  const std::vector<OdDgElementPtr> back = backToElements(OdDgElementPtr(chain.get()), r.recordedActions());
  ASSERT_EQ(back.size(), 1u);
  const OdDgComplexString* chainBack = dynamic_cast<const OdDgComplexString*>(back[0].get());
  ASSERT_NE(chainBack, nullptr);
  EXPECT_EQ(chainBack->getMembers().size(), 2u);
}

// A composite is converted completely or not at all. The line converts, the text after it does
// not, so the opening action, the line and the announced colour all have to be taken back.
TEST_F(CacheDirectConversion, AFailingMemberRollsBackActionsAndRecordedTraits)
{
  OdSmartPtr<OdDgComplexShape> chain = add(make<OdDgComplexShape>());
  // The colour is there so that the recorder has a change to announce and to undo. Without it the
  // comparison of recordedColor() further down might hold without any roll-back.
  chain->setColorIndex(5);
  chain->add(add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0))).get());
  // Text has no converter, as KindsWithoutAConverterAndMismatchedClassesAreRefused shows, so it
  // makes the conversion return false without an exception.
  OdSmartPtr<OdDgText3d> text = make<OdDgText3d>();
  text->setText(OdString("x"));
  chain->add(add(text).get());
  Recorder r;
  // The state before the call is kept for comparison, because emptying the action list alone would
  // not be enough: a recorder that still believed colour 5 to be announced would leave it out for
  // the next element.
  const OdCmEntityColor colorBefore = r.recordedColor();
  const bool levelSectionBefore = r.isExtraDataSectionOpen();
  EXPECT_FALSE(r.convertElement(OdDgElementPtr(chain.get())));
  // Nothing of the shape stays: neither its actions nor the traits they
  // announced.
  EXPECT_TRUE(r.recordedActions().empty());
  EXPECT_EQ(r.recordedColor(), colorBefore);
  EXPECT_EQ(r.isExtraDataSectionOpen(), levelSectionBefore);
  EXPECT_FALSE(r.isNestedRecording());
}

// The same roll-back when the failure is an exception. The error reaches the caller, but actions
// and nested recording are restored on its way out.
TEST_F(CacheDirectConversion, AMemberOfTheWrongClassEndsTheDrawingWithNothingLeftBehind)
{
  OdSmartPtr<OdDgComplexString> chain = add(make<OdDgComplexString>());
  chain->add(add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0))).get());
  // A line record held by a class that is no line.
  OdSmartPtr<OdDgSurface> notALine = make<OdDgSurface>();
  // Type 3 sends the object to the line converter, which finds a surface. The first member has
  // been recorded by then, so there is something to undo.
  loadRecord(*notALine, 3, {});
  chain->add(add(notALine).get());
  Recorder r;
  // Starts as eOk, so a conversion that did not throw at all fails the comparison below.
  OdResult code = eOk;
  try
  {
    r.convertElement(OdDgElementPtr(chain.get()));
  }
  catch (const OdError& e)
  {
    code = e.code();
  }
  EXPECT_EQ(code, eNotThatKindOfClass);
  EXPECT_TRUE(r.recordedActions().empty());
  EXPECT_FALSE(r.isNestedRecording());
}

TEST_F(CacheDirectConversion, AComplexShapeInsideACellJoinsTheCellsBracket)
{
  OdSmartPtr<OdDgCellHeader3d> cell = add(make<OdDgCellHeader3d>());
  OdSmartPtr<OdDgComplexShape> chain = make<OdDgComplexShape>();
  // The shape becomes a member of the cell before its own lines are added to it.
  cell->add(chain.get());
  chain->add(add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0))).get());
  chain->add(add(line(OdGePoint3d(4, 0, 0), OdGePoint3d(0, 4, 0))).get());
  chain->add(add(line(OdGePoint3d(0, 4, 0), OdGePoint3d(0, 0, 0))).get());
  Recorder r;
  // Calls the converter of the shape directly, once outside and once inside nested recording, to
  // separate its own behaviour from that of the cell around it.
  ASSERT_TRUE(r.convertComplexShape(OdDgElementPtr(chain.get())));
  ASSERT_EQ(typesOf(conversionActions(r)), (std::vector<OdUInt32>{21, 1, 1, 1, 22}));
  // Nested, the shape adds only its members.
  Recorder nested;
  // Stands for an enclosing composite that has already opened a bracket. The shape then leaves out
  // 21 and 22, and the flag stays on afterwards since the outer composite is not finished.
  nested.setNestedRecording(true);
  ASSERT_TRUE(nested.convertComplexShape(OdDgElementPtr(chain.get())));
  EXPECT_EQ(typesOf(conversionActions(nested)), (std::vector<OdUInt32>{1, 1, 1}));
  EXPECT_TRUE(nested.isNestedRecording());
}

TEST_F(CacheDirectConversion, AGroupedHoleCellIsARegionWithHoles)
{
  OdSmartPtr<OdDgCellHeader3d> cell = add(make<OdDgCellHeader3d>());
  // The outer boundary goes in first and without a hole flag; the members behind it are marked as
  // holes. The shapes are handed to the cell directly, without add().
  cell->add(shape(square(0, 0, 10)).get());
  // Holes of size 2 at x 2 and x 6 cover 2 to 4 and 6 to 8, so they lie inside the square of size
  // 10 and do not touch each other.
  for (double x : {2.0, 6.0})
  {
    OdSmartPtr<OdDgShape3d> hole = shape(square(x, 2, 2));
    hole->setHoleFlag(true);
    cell->add(hole.get());
  }
  Recorder r;
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(cell.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  // An action of type 23 stands before each hole polygon and marks what follows it as a hole. The
  // outer boundary at index 1 has none, which puts the holes at indexes 3 and 5.
  ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{21, 9, 23, 9, 23, 9, 22}));
  EXPECT_TRUE(as<OdDgBeginComplexGeometryCacheAction>(actions[0]).getComplexFlag());
  EXPECT_EQ(as<OdDgPolygon3dGeometryCacheAction>(actions[3]).getVertexAt(0), OdGePoint3d(2, 2, 0));
  EXPECT_EQ(as<OdDgPolygon3dGeometryCacheAction>(actions[5]).getVertexAt(0), OdGePoint3d(6, 2, 0));
  // Back as a region: one solid boundary and two holes.
  const std::vector<OdDgElementPtr> back = backToElements(OdDgElementPtr(cell.get()), r.recordedActions());
  ASSERT_EQ(back.size(), 1u);
  const OdDgCellHeaderElement* region = dynamic_cast<const OdDgCellHeaderElement*>(back[0].get());
  ASSERT_NE(region, nullptr);
  const std::vector<OdDgElementPtr> loops = region->members(false);
  ASSERT_EQ(loops.size(), 3u);
  int holes = 0;
  // The hole flags are counted over the returned loops without relying on their order; with three
  // loops and two flags, one boundary is left.
  for (const OdDgElementPtr& loop : loops)
    if (const OdDgShape3d* s = dynamic_cast<const OdDgShape3d*>(loop.get()))
      holes += s->getHoleFlag() ? 1 : 0;
  EXPECT_EQ(holes, 2);
}

TEST_F(CacheDirectConversion, AFilledHatchedComplexShapeBoundsItsHatchByTheBracketAndOutlinesItsMembers)
{
  OdSmartPtr<OdDgComplexShape> chain = add(make<OdDgComplexShape>());
  chain->add(add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0))).get());
  chain->add(add(line(OdGePoint3d(4, 0, 0), OdGePoint3d(0, 4, 0))).get());
  chain->add(add(line(OdGePoint3d(0, 4, 0), OdGePoint3d(0, 0, 0))).get());
  // Colour 2 and fill colour 6 differ on purpose, so that the shape gets an outline as well as a
  // fill and a hatch.
  chain->setColorIndex(2);
  ASSERT_EQ(chain->setFillColor(6), eOk);
  OdDgHatchPatternEntry entry;
  entry.type = OdDgHatchPatternEntry::kLinear;
  OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(OdDgHatchPattern::kLinearPattern);
  pattern->setSpacing(0, 1.0);
  pattern->setAngle(0, 0.0);
  entry.pattern = pattern.get();
  ASSERT_TRUE(chain->setClosedElementLinkage(&entry));
  Recorder r;
  r.initTraitsFromElement(OdDgGraphicsElementPtr(chain.get()));
  const std::size_t before = r.recordedActions().size();
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(chain.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r, before);
  // In order: fill on, the bracket with its three lines, fill off, the hatch, and then the
  // outline. The outline repeats just the three member lines, without an opening and a closing
  // action.
  ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{28, 21, 1, 1, 1, 22, 28, 49, 1, 1, 1}));
  const auto& hatch = as<OdDgHatchPatternGeometryCacheAction>(actions[7]);
  // The hatch needs the closed area and not loose lines, so its boundary is the bracket as a
  // whole: the opening action, three lines and the closing one make five.
  ASSERT_EQ(hatch.getNestedActionCount(), 5u);
  EXPECT_EQ(hatch.getNestedAction(0)->getType(), 21u);
  EXPECT_EQ(hatch.getNestedAction(4)->getType(), 22u);
  // The outline lines at 8, 9 and 10 have the same data as the members at 2, 3 and 4.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(actions[8 + i]->getData(), actions[2 + i]->getData());
}

TEST_F(CacheDirectConversion, ARegionCellFillsFromItselfOrItsFirstMember)
{
  // The fill of the cell itself comes first; the fill of its first member is used when the cell
  // has none. The row "cell gradient" tests that order, as its member has a plain colour that must
  // not show.
  struct Case
  {
    const char* name;
    OdUInt32 cellFill;   // 0 none, 1 colour, 2 gradient
    OdUInt32 memberFill;
    std::vector<OdUInt32> expected;
  };
  const std::vector<OdUInt32> region = {21, 9, 23, 9, 22};
  // Puts the actions that start and end a fill around the same region sequence, so each row names
  // only what the fill adds.
  auto around = [&](std::vector<OdUInt32> head, std::vector<OdUInt32> tail) {
    head.insert(head.end(), region.begin(), region.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::vector<Case> cases = {
    {"no fill", 0, 0, region},
    {"cell colour", 1, 0, around({28}, {28})},
    {"member gradient", 0, 2, around({40, 28}, {40, 28})},
    {"cell gradient", 2, 1, around({40, 28}, {40, 28})},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgCellHeader2d> cell = add(make<OdDgCellHeader2d>());
    OdSmartPtr<OdDgShape2d> outer = make<OdDgShape2d>();
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(8, 0), OdGePoint2d(8, 8), OdGePoint2d(0, 8), OdGePoint2d(0, 0)})
      outer->addVertex(p);
    OdSmartPtr<OdDgShape2d> hole = make<OdDgShape2d>();
    for (const OdGePoint2d& p : {OdGePoint2d(2, 2), OdGePoint2d(4, 2), OdGePoint2d(4, 4), OdGePoint2d(2, 4), OdGePoint2d(2, 2)})
      hole->addVertex(p);
    // Marks the second shape as a hole, which gives the 23 in the middle of the region sequence.
    hole->setHoleFlag(true);
    if (c.memberFill == 1)
    {
      ASSERT_EQ(outer->setFillColor(4), eOk);
    }
    if (c.memberFill == 2)
    {
      ASSERT_TRUE(outer->setGradientFill(OdDgGradientFill(), true));
    }
    cell->add(outer.get());
    cell->add(hole.get());
    if (c.cellFill == 1)
    {
      ASSERT_EQ(cell->setFillColor(4), eOk);
    }
    if (c.cellFill == 2)
    {
      ASSERT_TRUE(cell->setGradientFill(OdDgGradientFill(), true));
    }
    Recorder r;
    ASSERT_TRUE(r.convertElement(OdDgElementPtr(cell.get())));
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
    // A plain fill in another colour than the element's is outlined by
    // the region's members, hole marks included.
    std::vector<OdUInt32> expected = c.expected;
    // The recorder was not given the traits of the cell beforehand, so the list is complete from
    // index 0. Gradients get no outline, which leaves this as the one row that needs more actions.
    if (c.cellFill == 1)
    {
      // Colour 0, fill colour 4.
      EXPECT_NE(r.recordedFillColor(), r.recordedColor());
      // The outline consists of the boundary, the hole mark and the hole, without 21 and 22.
      // Together with the filled region, this row expects 28, 21, 9, 23, 9, 22, 28, 9, 23, 9.
      expected.insert(expected.end(), {9, 23, 9});
    }
    ASSERT_EQ(typesOf(actions), expected);
    // 2D members come as 3D polygons at z 0.
    for (const OdDgGeometryCacheActionPtr& a : actions)
      if (a->getType() == 9)
      {
        EXPECT_EQ(as<OdDgPolygon3dGeometryCacheAction>(a).getVertexAt(0).z, 0.0);
      }
  }
}

// A cell with a single open line is no region. The conversion returns false and records nothing,
// and that is a normal answer here, not an error.
TEST_F(CacheDirectConversion, ACellThatBoundsNoAreaDrawsItself)
{
  OdSmartPtr<OdDgCellHeader3d> cell = add(make<OdDgCellHeader3d>());
  cell->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)).get());
  Recorder r;
  EXPECT_FALSE(r.convertElement(OdDgElementPtr(cell.get())));
  EXPECT_TRUE(r.recordedActions().empty());
}

TEST_F(CacheDirectConversion, SurfacesAndSolidsBecomeSweptBrackets)
{
  // A projected solid: two squares joined by four rules of length 10.
  {
    OdDgElementPtr solid = surfaceOrSolid(19, 0, 1);
    addShapeChild(solid, square(0, 0, 2, 0));
    addShapeChild(solid, square(0, 0, 2, 10));
    // Each corner is joined to the same corner ten units higher. The rules share one vector, and
    // this makes the body an extrusion instead of a ruled one.
    for (const OdGePoint3d& corner : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0)})
      addLineRule(solid, corner, corner + OdGeVector3d(0, 0, 10));
    Recorder r;
    ASSERT_TRUE(r.convertElement(solid));
    EXPECT_FALSE(r.isNestedRecording());
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
    // Just the first profile is recorded. The second one follows from it and the extrusion vector,
    // so it has no polygon of its own.
    ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{17, 9, 19}));
    const auto& begin = as<OdDgBeginExtrusionSolidGeometryCacheAction>(actions[0]);
    EXPECT_TRUE(begin.getExtrusionVector().isEqualTo(OdGeVector3d(0, 0, 10)));
    EXPECT_TRUE(begin.isCapped());
    EXPECT_EQ(as<OdDgPolygon3dGeometryCacheAction>(actions[1]).getVertexAt(2), OdGePoint3d(2, 2, 0));
  }
  // A solid of revolution: the rule arc gives the sweep.
  {
    OdDgElementPtr solid = surfaceOrSolid(19, 1, 1);
    // The profile spans x 2 to 3 and y 0 to 1 at z 0. The second profile below stands in the plane
    // x 0, but the sweep is taken from the rule arc and not from the angle between the profiles.
    addShapeChild(solid, square(2, 0, 1, 0));
    addShapeChild(solid, {OdGePoint3d(0, 2, 0), OdGePoint3d(0, 3, 0), OdGePoint3d(0, 3, 1), OdGePoint3d(0, 2, 1),
                          OdGePoint3d(0, 2, 0)});
    // The 4 is the element class of a rule, whereas parts of profiles are made with 0. The
    // conversion tells rules and profiles apart by it.
    OdSmartPtr<OdDgArc3d> rule = dgntest::newChild<OdDgArc3d>(solid, 4);
    rule->setPrimaryAxis(2);
    rule->setSecondaryAxis(2);
    rule->setStartAngle(0.0);
    // The sweep of 1.25 is neither a quarter nor a half turn, so the value found in the action can
    // only come from this arc.
    rule->setSweepAngle(1.25);
    Recorder r;
    ASSERT_TRUE(r.convertElement(solid));
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
    ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{18, 9, 19}));
    const auto& begin = as<OdDgBeginRevolutionSolidGeometryCacheAction>(actions[0]);
    EXPECT_DOUBLE_EQ(begin.getFirstParameter(), 1.0);
    EXPECT_DOUBLE_EQ(begin.getSecondParameter(), 1.0);
    EXPECT_NEAR(begin.getSweepAngle(), 1.25, 1e-12);
    // The arc's in-plane axes are X and Z; Y = X x Z is its normal, the
    // axis the conversion turns about.
    EXPECT_TRUE(begin.getXAxis().isEqualTo(OdGeVector3d::kXAxis));
    EXPECT_TRUE(begin.getZAxis().isEqualTo(OdGeVector3d::kYAxis));
    EXPECT_TRUE(begin.getYAxis().isEqualTo(begin.getXAxis().crossProduct(begin.getZAxis())));
    EXPECT_TRUE(begin.getYAxis().isEqualTo(OdGeVector3d::kZAxis));
    EXPECT_TRUE(begin.isCapped());
    // Converted back, the profile turns about the arc's own axis: its copy
    // is the square turned by the sweep about z through the centre.
    const std::vector<OdDgElementPtr> back = backToElements(solid, r.recordedActions());
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(back[0]->isKindOf(OdDgSolid::desc()));
    const std::vector<OdDgElementPtr> parts = back[0]->heldChildren();
    // At least the profile and its turned copy. Whatever follows from index 2 on has to be a rule
    // arc, which the last loop of this block checks.
    ASSERT_GE(parts.size(), 2u);
    const OdDgMultiVertex3d* from = dynamic_cast<const OdDgMultiVertex3d*>(parts[0].get());
    const OdDgMultiVertex3d* to = dynamic_cast<const OdDgMultiVertex3d*>(parts[1].get());
    ASSERT_TRUE(from && to);
    ASSERT_EQ(from->getVerticesCount(), to->getVerticesCount());
    // The expected turn is built independently of the conversion: 1.25 about z through the origin,
    // where the rule arc has its centre.
    const OdGeMatrix3d turn = OdGeMatrix3d::rotation(1.25, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin);
    for (OdUInt32 i = 0; i < from->getVerticesCount(); ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_TRUE(to->getVertexAt(i).isEqualTo(turn * from->getVertexAt(i), OdGeTol(1e-9)));
      // A turn about z leaves heights unchanged. Had another axis been used, the copy would leave
      // the height of its profile.
      EXPECT_NEAR(to->getVertexAt(i).z, from->getVertexAt(i).z, 1e-9);
    }
    for (std::size_t i = 2; i < parts.size(); ++i)
    {
      const OdDgArc3d* arc = dynamic_cast<const OdDgArc3d*>(parts[i].get());
      ASSERT_TRUE(arc) << i;
      OdGePoint3dArray stroke;
      // The arc is broken into points so that its plane can be checked without looking at its
      // rotation: when each point has the z of the first, the plane is square to z.
      arc->getStrokePoints(stroke, 1e-3);
      for (const OdGePoint3d& q : stroke)
        EXPECT_NEAR(q.z, stroke[0].z, 1e-9) << "a rule arc lies square to the axis";
    }
  }
  // A surface of three profiles with rules of different lengths: two
  // ruled groups, profiles 0-1 and 1-2, open (no caps).
  {
    OdDgElementPtr surface = surfaceOrSolid(18, 0, 1);
    // The profiles have different sizes, 2, 3 and 1, at z 0, 5 and 9. The rules are added after
    // the profile they lead to, so each pair of rules belongs to the profile just before it.
    addShapeChild(surface, square(0, 0, 2, 0));
    addShapeChild(surface, square(0, 0, 3, 5));
    addLineRule(surface, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5));
    // This rule is sqrt(27), about 5.196, long, against 5 for the one before. With unequal rules
    // no single extrusion vector fits, and the group is recorded as ruled, type 16.
    addLineRule(surface, OdGePoint3d(2, 2, 0), OdGePoint3d(3, 3, 5));
    addShapeChild(surface, square(0, 0, 1, 9));
    addLineRule(surface, OdGePoint3d(0, 0, 5), OdGePoint3d(0, 0, 9));
    addLineRule(surface, OdGePoint3d(3, 3, 5), OdGePoint3d(1, 1, 9));
    Recorder r;
    ASSERT_TRUE(r.convertElement(surface));
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
    // A ruled group holds both of its profiles, each in a bracket of its own: 16, then 21, 9, 22
    // twice, then 19, which makes eight actions.
    const std::vector<OdUInt32> group = {16, 21, 9, 22, 21, 9, 22, 19};
    std::vector<OdUInt32> expected = group;
    expected.insert(expected.end(), group.begin(), group.end());
    ASSERT_EQ(typesOf(actions), expected);
    EXPECT_FALSE(as<OdDgBeginSolidGeometryCacheAction>(actions[0]).isSolid());
    // The flag of the bracket tells the two profiles apart: false for the starting one, true for
    // the one the rules lead to.
    EXPECT_FALSE(as<OdDgBeginComplexGeometryCacheAction>(actions[1]).getComplexFlag());
    EXPECT_TRUE(as<OdDgBeginComplexGeometryCacheAction>(actions[4]).getComplexFlag());
    // The second group starts from the middle profile.
    EXPECT_EQ(as<OdDgPolygon3dGeometryCacheAction>(actions[10]).getVertexAt(0), OdGePoint3d(0, 0, 5));
  }
  // Profiles of two elements each (a line and an arc), and a solid kept
  // among the components, which follows as its own bracket.
  {
    // Two elements make one profile here. The four profile parts added by the loop are therefore
    // read as two profiles, cut by number and order of the children, so each profile must list its
    // line and its arc together.
    OdDgElementPtr solid = surfaceOrSolid(19, 0, 2);
    for (double z : {0.0, 6.0})
    {
      OdSmartPtr<OdDgLine3d> l = dgntest::newChild<OdDgLine3d>(solid, 0);
      l->setStartPoint(OdGePoint3d(-1, 0, z));
      l->setEndPoint(OdGePoint3d(1, 0, z));
      OdSmartPtr<OdDgArc3d> a = dgntest::newChild<OdDgArc3d>(solid, 0);
      a->setOrigin(OdGePoint3d(0, 0, z));
      a->setPrimaryAxis(1);
      a->setSecondaryAxis(1);
      // Close to half a turn with radius 1, so the arc and the line from (-1, 0) to (1, 0)
      // together enclose a half disc.
      a->setSweepAngle(3.14159);
    }
    addLineRule(solid, OdGePoint3d(-1, 0, 0), OdGePoint3d(-1, 0, 6));
    addLineRule(solid, OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 6));
    // It has the class of a profile part, but being a solid it is not counted into the profiles.
    // It is converted on its own after the outer body.
    OdSmartPtr<OdDgSolid> inner = dgntest::newChild<OdDgSolid>(solid, 0);
    addShapeChild(OdDgElementPtr(inner.get()), square(5, 5, 1, 0));
    addShapeChild(OdDgElementPtr(inner.get()), square(5, 5, 1, 2));
    for (const OdGePoint3d& corner : {OdGePoint3d(5, 5, 0), OdGePoint3d(6, 5, 0), OdGePoint3d(6, 6, 0), OdGePoint3d(5, 6, 0)})
      addLineRule(OdDgElementPtr(inner.get()), corner, corner + OdGeVector3d(0, 0, 2));
    Recorder r;
    ASSERT_TRUE(r.convertElement(solid));
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
    // The outer bracket is closed by 19 before the inner one starts at index 4, so the brackets
    // follow each other and are not nested. The line and the arc stand in the extrusion without a
    // 21 and 22 around them.
    ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{17, 1, 5, 19, 17, 9, 19}));
    EXPECT_TRUE(as<OdDgBeginExtrusionSolidGeometryCacheAction>(actions[0]).getExtrusionVector().isEqualTo(
      OdGeVector3d(0, 0, 6)));
    EXPECT_TRUE(as<OdDgBeginExtrusionSolidGeometryCacheAction>(actions[4]).getExtrusionVector().isEqualTo(
      OdGeVector3d(0, 0, 2)));
    EXPECT_FALSE(r.isNestedRecording());
  }
  // One profile alone, or a rule that is neither a line nor an arc: not
  // converted, nothing left behind.
  {
    OdDgElementPtr single = surfaceOrSolid(19, 0, 1);
    addShapeChild(single, square(0, 0, 2, 0));
    OdDgElementPtr badRule = surfaceOrSolid(19, 0, 1);
    addShapeChild(badRule, square(0, 0, 2, 0));
    addShapeChild(badRule, square(0, 0, 2, 4));
    // Made as a rule by its class, 4, but a line string cannot serve as one, although its two
    // points would describe the same vector as a line.
    OdSmartPtr<OdDgLineString3d> rule = dgntest::newChild<OdDgLineString3d>(badRule, 4);
    rule->addVertex(OdGePoint3d(0, 0, 0));
    rule->addVertex(OdGePoint3d(0, 0, 4));
    // One recorder takes both refused solids, so anything left over from the first would still be
    // seen after the second.
    Recorder r;
    EXPECT_FALSE(r.convertElement(single));
    EXPECT_FALSE(r.convertElement(badRule));
    EXPECT_TRUE(r.recordedActions().empty());
  }
}

// A solid converted among the members a cell draws through the kit leaves
// nested recording as it found it: the next element's symbology is
// compared again and announced by a traits action.
TEST_F(CacheDirectConversion, AfterASolidTheNextElementIsTraitsComparedAgain)
{
  OdDgElementPtr solid = surfaceOrSolid(19, 0, 1);
  addShapeChild(solid, square(0, 0, 2, 0));
  addShapeChild(solid, square(0, 0, 2, 3));
  for (const OdGePoint3d& corner : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0)})
    addLineRule(solid, corner, corner + OdGeVector3d(0, 0, 3));
  OdSmartPtr<OdDgLine3d> next = add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(9, 0, 0)));
  next->setColorIndex(5);
  // `nestedBefore` is the state the caller has set, `compared` whether the symbology of the next
  // element is then expected to be announced.
  struct Case
  {
    const char* name;
    bool nestedBefore;
    bool compared;
  };
  for (const Case& c : {Case{"outside any composite", false, true}, Case{"inside a composite", true, false}})
  {
    SCOPED_TRACE(c.name);
    Recorder r;
    r.setNestedRecording(c.nestedBefore);
    ASSERT_TRUE(r.convertElement(solid));
    // The flag goes back to the value it had and is not simply switched off: inside a composite it
    // has to remain on.
    EXPECT_EQ(r.isNestedRecording(), c.nestedBefore);
    const std::size_t before = r.recordedActions().size();
    const OdCmEntityColor colorBefore = r.recordedColor();
    ASSERT_TRUE(r.convertElement(OdDgElementPtr(next.get())));
    std::vector<OdUInt32> types;
    OdUInt32 announcedColor = 0;
    bool announced = false;
    // Reads the recording directly, because conversionActions() would drop the very action looked
    // for, traits that carry just a colour.
    for (std::size_t i = before; i < r.recordedActions().size(); ++i)
    {
      const OdDgGeometryCacheActionPtr& a = r.recordedActions()[i];
      types.push_back(a->getType());
      if (const auto* t = dynamic_cast<const OdDgSetTraitsDataGeometryCacheAction*>(a.get()))
        if (t->hasColorIndex())
        {
          announced = true;
          announcedColor = t->getColorIndex();
        }
    }
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), 1u);
    // Outside a composite the colour 5 of the line differs from the recorded one and is announced.
    // In nested recording no comparison takes place, so the line is recorded with no colour in
    // front of it.
    EXPECT_EQ(announced, c.compared) << ::testing::PrintToString(types);
    if (c.compared)
    {
      EXPECT_EQ(announcedColor, 5u);
      EXPECT_NE(r.recordedColor(), colorBefore);
    }
    else
      EXPECT_EQ(r.recordedColor(), colorBefore);
  }
}

// Components added through the accessor take the classes of their role,
// are collected back as profiles and rules and convert as a swept solid.
TEST_F(CacheDirectConversion, TheAccessorAddsProfilesAndRulesInTheirClasses)
{
  struct Case
  {
    bool rule;
    OdUInt32 given;
    OdUInt32 taken;
  };
  // A profile part keeps class 2 and otherwise becomes 0. A rule becomes 6 when given as 2 or 6
  // and otherwise 4. So 2 means something else for each role: it stays 2 for a profile but turns
  // into 6 for a rule.
  const std::vector<Case> cases = {
    {false, 0, 0}, {false, 2, 2}, {false, 4, 0}, {false, 6, 0}, {false, 1, 0},
    {true, 2, 6},  {true, 4, 4},  {true, 6, 6},  {true, 0, 4},  {true, 1, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << (c.rule ? "rule " : "profile ") << c.given);
    // Each row has a fresh solid, so the checks below can expect exactly one child.
    OdDgElementPtr solid = surfaceOrSolid(19, 0, 1);
    OdDgSurfaceSolidAccessor accessor(solid);
    OdDgElementPtr e = c.rule ? OdDgElementPtr(line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1)).get())
                              : OdDgElementPtr(shape(square(0, 0, 1)).get());
    e->setElementClass(c.given);
    ASSERT_EQ(e->getElementClass(), c.given);
    if (c.rule)
      accessor.addRuleElement(e);
    else
      accessor.addBoundaryElement(e);
    EXPECT_EQ(e->getElementClass(), c.taken);
    // The element was in no database before; the accessor has to make it a child of the solid,
    // visible from both sides: the owner of the element and the child list of the solid.
    EXPECT_EQ(e->ownerId(), solid->elementId());
    ASSERT_EQ(solid->childIds().size(), 1u);
    EXPECT_EQ(solid->childIds()[0], e->elementId());
  }

  // Two profiles and four rules of length 3: an extrusion along z.
  OdDgElementPtr solid = surfaceOrSolid(19, 0, 1);
  OdDgSurfaceSolidAccessor accessor(solid);
  accessor.addBoundaryElement(OdDgElementPtr(shape(square(0, 0, 2, 0)).get()));
  accessor.addBoundaryElement(OdDgElementPtr(shape(square(0, 0, 2, 3)).get()));
  for (const OdGePoint3d& corner : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0)})
    accessor.addRuleElement(OdDgElementPtr(line(corner, corner + OdGeVector3d(0, 0, 3)).get()));
  OdDgProfileElementPairArray profiles;
  accessor.collectProfiles(profiles);
  // Rules are collected with the profile they lead to. The first profile has none, and the four
  // added after the second profile belong to that one.
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0].boundaryElements.size(), 1u);
  EXPECT_TRUE(profiles[0].ruleElements.empty());
  EXPECT_EQ(profiles[1].boundaryElements.size(), 1u);
  EXPECT_EQ(profiles[1].ruleElements.size(), 4u);
  Recorder r;
  // Shows that a body built through the accessor converts like the one put together from children
  // in SurfacesAndSolidsBecomeSweptBrackets.
  ASSERT_TRUE(r.convertElement(solid));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{17, 9, 19}));
  EXPECT_TRUE(as<OdDgBeginExtrusionSolidGeometryCacheAction>(actions[0]).getExtrusionVector().isEqualTo(
    OdGeVector3d(0, 0, 3)));

  // Refusals: nothing, the solid itself, a component twice, an element
  // of another database.
  auto codeOf = [](const std::function<void()>& f) {
    // Turns an exception into its code, and a normal return into eOk, so accepted and refused
    // calls can be compared in the same way.
    try
    {
      f();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  EXPECT_EQ(codeOf([&] { accessor.addBoundaryElement(OdDgElementPtr()); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { accessor.addRuleElement(solid); }), eInvalidInput);
  // Opens the first profile again by its id, in order to offer a component that already belongs to
  // this solid.
  const OdDgElementId firstProfile = solid->childIds()[0];
  EXPECT_EQ(codeOf([&] { accessor.addBoundaryElement(firstProfile.openObject()); }), eInvalidInput);
  // A second database from the same services, so the refusal below rests on the database alone.
  OdDgDatabasePtr otherDb = services->createDatabase();
  OdSmartPtr<OdDgShape3d> foreign = shape(square(0, 0, 1));
  otherDb->addElement(foreign.get(), 0);
  EXPECT_EQ(codeOf([&] { accessor.addBoundaryElement(OdDgElementPtr(foreign.get())); }), eWrongDatabase);
  OdDgElementPtr loose = OdDgElementPtr(make<OdDgSolid>().get());
  OdDgSurfaceSolidAccessor looseAccessor(loose);
  // A body in no database holds the profile until it joins one.
  EXPECT_EQ(codeOf([&] { looseAccessor.addBoundaryElement(OdDgElementPtr(shape(square(0, 0, 1)).get())); }), eOk);
  EXPECT_EQ(loose->getSecondListCount(), 1u);
  // Two profiles and four rules as before: the refused calls must not have left anything in the
  // child list.
  EXPECT_EQ(solid->childIds().size(), 6u);
}

// Solids kept among the components of solids, each level a projection of
// its own: a few levels convert, a nesting deeper than the kit lets
// drawables go is not converted (and leaves nothing) instead of running out of stack.
TEST_F(CacheDirectConversion, SolidsNestedWithoutEndAreNotConverted)
{
  struct Case
  {
    int depth;
    bool converted;
  };
  // The profiles of the innermost solid are one level deeper than it.
  const int deepest = OdGiBaseVectorizer::kMaxNesting - 1;
  // The rows at `deepest` and one above it fix the limit from both sides. The row with 5000 levels
  // makes sure that the depth is checked on the way down and not after the recursion.
  for (const Case& c : {Case{1, true}, Case{3, true}, Case{deepest, true}, Case{deepest + 1, false}, Case{5000, false}})
  {
    SCOPED_TRACE(c.depth);
    OdDgElementPtr top = surfaceOrSolid(19, 0, 1);
    OdDgElementPtr at = top;
    for (int i = 0; i < c.depth; ++i)
    {
      // Each level gets the same two squares, at z 0 and z 3. The levels need not lie inside each
      // other, since only the nesting of the elements counts.
      addShapeChild(at, square(0, 0, 2, 0));
      addShapeChild(at, square(0, 0, 2, 3));
      // Rules of two lengths: a ruled body at every level.
      addLineRule(at, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 3));
      // The vector (0.5, 0.5, 3) is about 3.08 long against 3 for the other rule, so the body is
      // ruled and gives eight actions.
      addLineRule(at, OdGePoint3d(2, 2, 0), OdGePoint3d(2.5, 2.5, 3));
      // The last round adds no further solid, so `depth` is the number of solids including the
      // outermost: with a depth of 1 there is just `top`.
      if (i + 1 < c.depth)
        at = OdDgElementPtr(dgntest::newChild<OdDgSolid>(at, 0).get());
    }
    Recorder r;
    EXPECT_EQ(r.convertElement(top), c.converted);
    EXPECT_FALSE(r.isNestedRecording());
    if (!c.converted)
    {
      EXPECT_TRUE(r.recordedActions().empty());
      continue;
    }
    // One ruled bracket per level, the outermost first.
    const std::vector<OdUInt32> types = typesOf(conversionActions(r));
    // Each level gives the eight actions of a ruled group, so a depth of 3 makes 24. Counting the
    // 16s as well confirms that there is one group per level.
    ASSERT_EQ(types.size(), 8u * static_cast<std::size_t>(c.depth));
    EXPECT_EQ(std::count(types.begin(), types.end(), 16u), c.depth);
    EXPECT_EQ(types.front(), 16u);
    EXPECT_EQ(types.back(), 19u);
  }
}

TEST_F(CacheDirectConversion, ASmartSolidIsItsBodyWithItsPlacementAndFaceMaterials)
{
  // Done before modelAt(0) is asked for; the cell is then added with that model as its owner and
  // entered in the model's list of graphic elements.
  db->initialize();
  OdDgModel* model = db->modelAt(0);
  ASSERT_NE(model, nullptr);
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0, model->elementId());
  model->graphicElementIds().push_back(cell->elementId());
  // Any bytes will do, since the conversion hands the body on as data. Zero and 0xFF are among
  // them, so a copy that stopped at a zero byte would be noticed.
  const std::vector<OdUInt8> body = {5, 4, 3, 2, 1, 0, 0xFF, 0x7F, 9};
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create(2048);
  stream->putBytes(body.data(), body.size());
  odDgStoreSmartSolidBRep(cell.get(), stream.get(), true, false, 0.5);
  // Set after the body has been stored, so the placement in the action has to be taken from the
  // cell at the time of conversion.
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(1, 2, 3)), eOk);
  // Pairs of a material handle and zero-based faces: 0x55 on faces 0 and 2, and handle 0 on face
  // 1.
  cell->setFaceMaterialList({{0x55, {0, 2}}, {0, {1}}});
  Recorder r;
  ASSERT_TRUE(r.convertElement(OdDgElementPtr(cell.get())));
  const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
  // The body comes first, followed by one traits action for each of the three faces.
  // conversionActions() keeps these because they carry an extra value, the face number.
  ASSERT_EQ(typesOf(actions), (std::vector<OdUInt32>{24, 28, 28, 28}));
  const auto& brep = as<OdDgBrepGeometryCacheAction>(actions[0]);
  EXPECT_EQ(brep.getBrepData(), body);
  EXPECT_TRUE(brep.isSolid());
  EXPECT_DOUBLE_EQ(brep.getTrailingValue(), 1.0);
  // The transformation of the cell applies first and the shift to its origin second; swapping the
  // factors would turn the shift too whenever the transformation rotates.
  const OdGeMatrix3d placement = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)) * cell->getTransformation();
  EXPECT_TRUE(brep.getTransformation().isEqualTo(placement));
  // One traits action per face, one-based; the first face of a material
  // names it, a material handle of 0 as -1.
  const OdUInt32 faces[3] = {1, 3, 2};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(as<OdDgSetTraitsDataGeometryCacheAction>(actions[1 + i]).getExtraValue(), faces[i]);
  EXPECT_EQ(as<OdDgSetTraitsDataGeometryCacheAction>(actions[1]).getMaterial(), 0x55u);
  // Face 3 names no material because it shares that of the action before it. This makes the order
  // of the traits actions part of their meaning.
  EXPECT_FALSE(as<OdDgSetTraitsDataGeometryCacheAction>(actions[2]).hasMaterial());
  EXPECT_EQ(as<OdDgSetTraitsDataGeometryCacheAction>(actions[3]).getMaterial(), ~OdUInt64(0));
  // Back as a smart solid cell with the same face materials.
  const std::vector<OdDgElementPtr> back = backToElements(OdDgElementPtr(cell.get()), r.recordedActions());
  ASSERT_EQ(back.size(), 1u);
  const OdDgCellHeader3d* solid = dynamic_cast<const OdDgCellHeader3d*>(back[0].get());
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(std::wstring(solid->getName().c_str()), L"Smart Solid");
  const std::vector<OdDgCellHeader3d::FaceMaterial> list = solid->getFaceMaterialList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].first, 0x55u);
  // The grouping is rebuilt from the single faces: one-based numbers are zero-based again, the
  // face without a material joins the one before it, and -1 has become handle 0.
  EXPECT_EQ(list[0].second, (std::vector<OdUInt32>{0, 2}));
  EXPECT_EQ(list[1].first, 0u);
  EXPECT_EQ(list[1].second, (std::vector<OdUInt32>{1}));
}

// ---------------------------------------------------------------------------
// A real drawing: the table cache of ReadTableDetails_Test.dgn.

TEST_F(CacheDirectConversion, TheTableCacheConvertsAndIsRecordedAgainFromItsCell)
{
  std::string file;
  // Compares the last 26 characters, the file name with its leading slash, so a longer name that
  // merely ends alike does not match. The size test in front keeps f.size() - 26 from wrapping for
  // short paths.
  for (const std::string& f : dgntest::v8TestFiles())
    if (f.size() >= 26 && f.compare(f.size() - 26, 26, "/ReadTableDetails_Test.dgn") == 0)
      file = f;
  // The drawing belongs to separate test data, so its absence skips the test instead of failing
  // it.
  if (file.empty())
    GTEST_SKIP() << "no ReadTableDetails_Test.dgn in the V8 test data";
  db->readFile(OdString(file.c_str()));
  int caches = 0;
  // An ASSERT inside this lambda only leaves the call for the current element; the walk goes on,
  // and the test still counts as failed.
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || !e->hasGeometryCache())
      return;
    for (const OdSmartPtr<OdDgXAttribute>& x : e->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId))
    {
      const OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(x.get());
      ASSERT_FALSE(cache.isNull());
      // Just the caches with this header word are looked at, since the counts below belong to that
      // one. Others are passed over without being counted in `caches`.
      if (cache->getHeaderWord() != 0x0D02)
        continue;
      ++caches;
      std::vector<OdDgGeometryCacheActionPtr> actions;
      int polygons = 0, texts = 0, pushes = 0, pops = 0;
      for (OdUInt32 i = 0; i < cache->getActionCount(); ++i)
      {
        actions.push_back(cache->getAction(i));
        const OdUInt32 t = actions.back()->getType();
        // Each comparison adds 0 or 1, so the four counters are filled in one pass. Polygons count
        // in both forms, 9 for 3D and 10 for the other.
        polygons += t == 9 || t == 10;
        texts += t == 37;
        pushes += t == 13;
        pops += t == 14;
      }
      EXPECT_EQ(polygons, 11);
      EXPECT_EQ(texts, 22);
      // Pushes and pops have to be equal in number, 121 each, so nothing pushed is still in force
      // at the end of the cache.
      EXPECT_EQ(pushes, 121);
      EXPECT_EQ(pops, 121);
      // The cache becomes a cell of 11 shapes and 22 texts.
      OdDgConvertDgnCacheToDgElementsTool tool;
      // Passes the header word of the cache itself, whereas backToElements() uses a fixed one for
      // recordings made in the tests.
      tool.setSourceElement(e, cache->getHeaderWord(), actions, OdDgElementId());
      OdSmartPtr<OdDgCellHeader3d> cell = tool.createCell();
      ASSERT_FALSE(cell.isNull());
      int shapes = 0, cellTexts = 0;
      // A std::function, because the lambda calls itself to reach members of nested cells. It adds
      // to the outer counters, so they have to be set to zero before it is used on another cell.
      std::function<void(const OdDgElement&)> count = [&](const OdDgElement& c) {
        const OdDgCellHeaderElement* h = dynamic_cast<const OdDgCellHeaderElement*>(&c);
        if (!h)
          return;
        for (const OdDgElementPtr& m : h->members(false))
        {
          shapes += m->getElementType() == 6;
          cellTexts += m->getElementType() == 17;
          count(*m);
        }
      };
      count(*cell);
      EXPECT_EQ(shapes, 11);
      EXPECT_EQ(cellTexts, 22);
      // Recorded from that cell, the cache converts to the same again. The
      // cell joins the drawing beside its source, and a move in place gives
      // it and its members the ranges they draw (a range never computed
      // shows nothing).
      ASSERT_FALSE(db->addElement(cell.get(), 0, e->ownerId()).isNull());
      ASSERT_EQ(cell->transformBy(OdGeMatrix3d()), eOk);
      OdDgCreateGraphicsCacheTool recorder;
      OdSmartPtr<OdDgXAttribute> again =
        recorder.createGraphicsCache(OdDgGraphicsElementPtr(cell.get()), 2, cache->getHeaderWord());
      ASSERT_FALSE(again.isNull());
      const OdDgGeometryCacheXAttributePtr recorded = OdDgGeometryCacheXAttribute::cast(again.get());
      ASSERT_FALSE(recorded.isNull());
      std::vector<OdDgGeometryCacheActionPtr> recordedActions;
      // The actions recorded from the cell are not compared one by one with those read from the
      // file. They are turned into a cell once more, and its shapes and texts are counted.
      for (OdUInt32 i = 0; i < recorded->getActionCount(); ++i)
        recordedActions.push_back(recorded->getAction(i));
      OdDgConvertDgnCacheToDgElementsTool back;
      back.setSourceElement(e, recorded->getHeaderWord(), recordedActions, OdDgElementId());
      OdSmartPtr<OdDgCellHeader3d> cellAgain = back.createCell();
      ASSERT_FALSE(cellAgain.isNull());
      shapes = cellTexts = 0;
      count(*cellAgain);
      EXPECT_EQ(shapes, 11);
      EXPECT_EQ(cellTexts, 22);
    }
  });
  // Without this the test would pass when no element had a matching cache, since none of the
  // checks in the lambda would have run.
  EXPECT_GT(caches, 0);
}

TEST_F(CacheDirectConversion, DepthIsTheDisplayPriorityOrNoneOutsideItsSpan)
{
  // Stored value and expected depth. The limits are inclusive: 10000000 is still taken over, while
  // 10000001 and -10000001 give a depth of 0 instead of the nearest limit.
  const struct
  {
    OdInt32 stored;
    double depth;
  } cases[] = {{0, 0.0}, {-3, -3.0}, {10000000, 10000000.0}, {10000001, 0.0}, {-10000001, 0.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.stored);
    OdSmartPtr<OdDgLine2d> l = make<OdDgLine2d>();
    l->setStartPoint(OdGePoint2d(0, 0));
    l->setEndPoint(OdGePoint2d(1, 1));
    // The header accepts values beyond the span too and returns eOk, so the limit is applied when
    // the line is converted and not when the value is stored.
    ASSERT_EQ(l->setDisplayHeaderValue(c.stored), eOk);
    add(l);
    Recorder r;
    ASSERT_TRUE(r.convertElement(OdDgElementPtr(l.get())));
    const std::vector<OdDgGeometryCacheActionPtr> actions = conversionActions(r);
    ASSERT_EQ(typesOf(actions), std::vector<OdUInt32>{2});
    EXPECT_DOUBLE_EQ(as<OdDgPolyline2dGeometryCacheAction>(actions[0]).getDepth(), c.depth);
  }
}
